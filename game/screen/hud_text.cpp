/*
 * Runs the start countdown and draws the title plate. ReadySetGo is driven by Update: a call steps
 * the wobble, then either uses up one unit of hold or enters the next stage, which takes its
 * wobble, hold and sound from kStages. TuzzleTextDisplay has no clock: SetPlate or a load gives
 * its numbers, and Draw lays the pieces out from them. Both fall back on the application's
 * pictures where none are set, and both check a loaded record in locals before changing a member.
 */
#include "game/screen/hud_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/text/kr_font.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/hud_sounds.h"
#include "game/screen/score_counter.h"

namespace {

struct StageLook {
    int wobble;
    int hold;
    Hud::Sound sound;
};
// Indexed by stage - kReady. The first hold is also the longest, and Serialize uses it as the
// upper bound of a loaded hold.
constexpr std::array<StageLook, 3> kStages = {StageLook{30, 80, Hud::Sound::kReady},
                                              StageLook{40, 70, Hud::Sound::kSet},
                                              StageLook{60, 60, Hud::Sound::kGo}};
// 4 + 80 + 70 + 60 = 214; the header's constant must change together with these holds.
static_assert(ReadySetGo::kRunUpdates == 4 + kStages[0].hold + kStages[1].hold + kStages[2].hold);

}  // namespace

// ---- ReadySetGo.

ReadySetGo::ReadySetGo() : KrOverlay(kBackLayer), picture(kBackLayer) {}

// Changes neither stage, hold nor sound, so Serialize can call it to rebuild the picture without
// replaying the stage's start.
bool ReadySetGo::ShowStagePicture() {
    if (stage < kReady || stage > kGo) return false;
    const auto index = static_cast<std::size_t>(stage - kReady);
    const KrOverlay* source = pictures_[index];
    if (source == nullptr) {
        if (Overlays* bank = Pieces::Bank()) source = &bank->Timer.Bonus[index];
    }
    if (source == nullptr) return false;
    Hud::WobbleStart(picture, kCentreX, kCentreY, kScale, *source);
    return true;
}

void ReadySetGo::Update() {
    Hud::WobbleStep(picture);
    // The update that uses up the last unit still returns here, so a hold of 80 keeps READY for 81
    // updates: the one that enters it and 80 more.
    if (hold != 0) {
        --hold;
        return;
    }
    if (stage >= kFinished) return;
    // Leaving GO must return before the table is read: kFinished - kReady is 3, one past its end.
    if (++stage == kFinished) return;
    ShowStagePicture();
    Hud::SetWobbleTicks(picture, 0);
    const StageLook& look = kStages[static_cast<std::size_t>(stage - kReady)];
    Hud::SetWobbleCountdown(picture, look.wobble);
    hold = look.hold;
    Hud::Request(look.sound, Hud::SoundAction::kPlayOnce);
}

void ReadySetGo::Draw(Pyxa::Graphics& g) {
    if (stage >= kReady && stage <= kGo) picture.Draw(g);
}

bool ReadySetGo::Serialize(SaveStream stream) {
    std::uint8_t bytes[kSavedSize];
    if (!stream.loading) {
        Pieces::PutInt32(bytes + 0, stage);
        Pieces::PutInt32(bytes + 4, hold);
        return Kr::SerializeBytes(bytes, sizeof bytes, stream);
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("ReadySetGo: the record ends inside its block");
    const std::int32_t s = Pieces::GetInt32(bytes + 0);
    const std::int32_t h = Pieces::GetInt32(bytes + 4);
    // One bound serves for every stage. The check comes before the members are set, so a refused
    // record leaves the countdown as it was.
    if (s < kStarting || s > kFinished || h < 0 || h > kStages[0].hold)
        return Pieces::NoteLoadFailure("ReadySetGo: its stage or hold is out of range");
    stage = s;
    hold = h;
    // The picture is not in the record and is made again from the stage. A false result is no load
    // failure, since stages 0 and 4 have no picture.
    ShowStagePicture();
    return true;
}

// ---- TuzzleTextDisplay.

TuzzleTextDisplay::TuzzleTextDisplay() : KrOverlay(kBackLayer), scratch_(kBackLayer) {}

// Clamps to the same limits that Serialize checks, so a plate set here passes them when loaded.
// Five middle pieces with widths 40, 30 and 50 give 40 + 5 * 30 + 50 = 240.
void TuzzleTextDisplay::SetPlate(int pieces, int leftWidth, int centreWidth, int rightWidth) {
    middlePieces = std::clamp(pieces, 0, kMaxMiddlePieces);
    plateWidth = std::clamp(leftWidth + middlePieces * centreWidth + rightWidth, 0, kMaxPlateWidth);
}

// Returns pieces + 2 edges, the right piece's last. Two middle pieces, width 150 and widths 40 and
// 30 start at 422 - 75 = 347 and give 347, 387, 417, 447.
std::vector<int> TuzzleTextDisplay::PieceLefts(int pieces, int width, int leftWidth, int centreWidth) {
    std::vector<int> lefts;
    int x = kCentreX - width / 2;
    lefts.push_back(x);
    x += leftWidth;
    for (int i = 0; i < pieces; ++i) {
        lefts.push_back(x);
        x += centreWidth;
    }
    lefts.push_back(x);
    return lefts;
}

void TuzzleTextDisplay::Draw(Pyxa::Graphics& g) {
    KrOverlay* left = left_;
    KrOverlay* centre = centre_;
    KrOverlay* right = right_;
    if (Overlays* bank = Pieces::Bank()) {
        if (left == nullptr) left = &bank->Cauldra.Normal.TopbarLeft;
        if (centre == nullptr) centre = &bank->Cauldra.Normal.TopbarCenter;
        if (right == nullptr) right = &bank->Cauldra.Normal.TopbarRight;
    }
    // The plate is drawn whole or not at all; the text below does not depend on it.
    if (left != nullptr && centre != nullptr && right != nullptr) {
        // The start comes from the stored plateWidth but the steps from the pictures' own widths,
        // so SetPlate must be given the widths of these pictures for the plate to be centred.
        const std::vector<int> lefts =
            PieceLefts(middlePieces, plateWidth, left->GetImageWidth(), centre->GetImageWidth());
        for (std::size_t i = 0; i < lefts.size(); ++i) {
            KrOverlay* piece = i == 0 ? left : i + 1 == lefts.size() ? right : centre;
            // Positions are set on a copy, because one centre picture is drawn at several places
            // and the pictures belong to others.
            scratch_.CopyAttributes(*piece);
            scratch_.SetPos(lefts[i], kPlateY);
            scratch_.Draw(g);
        }
    }
    KrFont* font = font_;
    if (font == nullptr) {
        if (TuzzlesBase* app = TheAppOrNull()) font = &app->m_fntMono14;
    }
    if (font == nullptr || text_.empty()) return;
    KrTextOptions options;
    options.x = kCentreX;
    options.y = kTextY;
    options.alignment = KrFont::kCentre;
    font->DrawText(&g, text_, options);
}

bool TuzzleTextDisplay::Serialize(SaveStream stream) {
    std::uint8_t bytes[8];
    if (!stream.loading) {
        Pieces::PutInt32(bytes + 0, middlePieces);
        Pieces::PutInt32(bytes + 4, plateWidth);
        std::int32_t length = static_cast<std::int32_t>(text_.size());
        return Kr::SerializeBytes(bytes, sizeof bytes, stream) && Kr::SerializeValue(length, stream) &&
               (length == 0 || Kr::SerializeBytes(text_.data(), text_.size(), stream));
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("TuzzleTextDisplay: the record ends inside its block");
    const std::int32_t pieces = Pieces::GetInt32(bytes + 0);
    const std::int32_t width = Pieces::GetInt32(bytes + 4);
    if (pieces < 0 || pieces > kMaxMiddlePieces || width < 0 || width > kMaxPlateWidth)
        return Pieces::NoteLoadFailure("TuzzleTextDisplay: its piece count or width is out of range");
    std::int32_t length = 0;
    if (!Kr::SerializeValue(length, stream))
        return Pieces::NoteLoadFailure("TuzzleTextDisplay: the record ends before its text");
    // Checked before the string is made, so a damaged length cannot turn into a huge allocation.
    if (length < 0 || length > kMaxTextLength)
        return Pieces::NoteLoadFailure("TuzzleTextDisplay: its text length is out of range");
    std::string text(static_cast<std::size_t>(length), '\0');
    if (length > 0 && !Kr::SerializeBytes(text.data(), text.size(), stream))
        return Pieces::NoteLoadFailure("TuzzleTextDisplay: the record ends inside its text");
    if (text.find('\0') != std::string::npos)
        return Pieces::NoteLoadFailure("TuzzleTextDisplay: its text holds a zero byte");
    // Reached only after each check has passed; a failed load keeps the old plate and text.
    middlePieces = pieces;
    plateWidth = width;
    text_ = std::move(text);
    return true;
}
