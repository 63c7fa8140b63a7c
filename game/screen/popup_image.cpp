/*
 * Drives a popup from two counters in its block: Update moves one of them a tick, Place turns them
 * into scale, opacity and position, and the popup marks itself dead when the fade has run out. The
 * look does not depend on earlier ticks, so loading restores it by reading the block and calling
 * Place. The time bonus shares this course and replaces just the picture: its Reset builds a
 * private copy with the seconds drawn in, so the seconds must be set before Reset runs.
 */
#include "game/screen/popup_image.h"

#include <algorithm>
#include <string>

#include "engine/text/kr_font.h"
#include "foundation/files/save_stream.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"
#include "game/screen/saved_pointers.h"

using Pieces::GetInt32;
using Pieces::PutInt32;

namespace {

constexpr std::int32_t kPopupCoords = 1 << 20;

bool InPopupCoords(std::int32_t v) { return v > -kPopupCoords && v < kPopupCoords; }

// Where the time-bonus picture's seconds are centred, and their top.
constexpr int kSecondsCentreX = 74;
constexpr int kSecondsTop = 15;

}  // namespace

// ===================================================================== PopupImage

PopupImage::PopupImage() : GameSprite(kLayer, true) {}

// A fresh block puts the counters and the hold back to their defaults, so SetLife has a lasting
// effect only when called after Setup. The picture is kept as a pointer, not owned, because Reset
// and saving use it again.
void PopupImage::Setup(const KrOverlay* image, int x, int y) {
    block = Block{};
    block.image = image;
    block.anchorX = x;
    block.anchorY = y;
    Reset();
    Place();
}

// The life includes the 14 ticks of the pop: 80 gives a hold of 66, while 10 gives 0 and still
// pops in full.
void PopupImage::SetLife(int ticks) { block.hold = std::clamp(ticks - kPopTicks, 0, kMaxHold); }

// Rises on a square curve to 1.1 at t = 0.5, where both halves meet, then falls in a line.
// Dividing by 15 keeps t below 1: tick 7 gives about 1.074, tick 8 about 1.093 and tick 13 about
// 1.027, before the hold takes over at 1.0.
double PopupImage::PopScale(int ticks) {
    const double t = static_cast<double>(ticks) / (kPopTicks + 1);
    if (t < 0.5) return 0.9 + 0.2 * (2 * t) * (2 * t);
    return 1.1 - 0.2 * (t - 0.5);
}

double PopupImage::FadeScale(int left) { return 1.0 - 0.1 * (1.0 - static_cast<double>(left) / kFadeTicks); }

void PopupImage::Update() {
    if (dead) return;
    if (block.ticks < kPopTicks + block.hold) {
        ++block.ticks;
    } else if (block.fadeLeft > 0) {
        --block.fadeLeft;
    }
    Place();
    // Comes after Place, so the popup ends at opacity 0 rather than at the 10 of the tick before.
    if (block.fadeLeft <= 0) dead = true;
}

// Scale, opacity and place of the current tick: rising a pixel a tick while
// it pops, centred on the anchor.
void PopupImage::Place() {
    double scale = 1.0;
    int opacity = 100;
    if (block.ticks < kPopTicks) {
        scale = PopScale(block.ticks);
    } else if (block.ticks >= kPopTicks + block.hold && block.fadeLeft < kFadeTicks) {
        scale = FadeScale(block.fadeLeft);
        opacity = 10 * block.fadeLeft;
    }
    SetScale(scale, scale);
    SetOpacity(opacity);
    const int rise = std::min(block.ticks, kPopTicks);
    SetCenter(block.anchorX, block.anchorY - rise);
}

void PopupImage::Reset() {
    if (block.image == nullptr) return;
    CopyAttributes(*block.image);
    SetTiles(1, 1, 1);
}

bool PopupImage::SerializeBody(SaveStream stream) {
    std::uint8_t b[Block::kSize] = {};
    if (!stream.loading) {
        PutInt32(b + 0, block.ticks);
        PutInt32(b + 4, block.hold);
        PutInt32(b + 8, block.anchorX);
        PutInt32(b + 12, block.anchorY);
        PutInt32(b + 16, block.fadeLeft);
        PutInt32(b + 20, 0);
        PutInt32(b + 24, SavedPointers::IdOf(block.image));
        return Kr::SerializeBytes(b, sizeof b, stream);
    }
    const std::string name = SavedClassName();
    if (!Kr::SerializeBytes(b, sizeof b, stream)) return Pieces::NoteLoadFailure(name + ": the record ends inside its block");
    Block loaded;
    loaded.ticks = GetInt32(b + 0);
    loaded.hold = GetInt32(b + 4);
    loaded.anchorX = GetInt32(b + 8);
    loaded.anchorY = GetInt32(b + 12);
    loaded.fadeLeft = GetInt32(b + 16);
    loaded.reserved = GetInt32(b + 20);
    const std::int32_t id = GetInt32(b + 24);
    // The hold is checked first because the limit for the tick count is built from it. The values
    // stay in a local block until the last check, so a bad record leaves the popup's own block as
    // it was.
    if (loaded.hold < 0 || loaded.hold > kMaxHold) return Pieces::NoteLoadFailure(name + ": its hold time is out of range");
    if (loaded.ticks < 0 || loaded.ticks > kPopTicks + loaded.hold)
        return Pieces::NoteLoadFailure(name + ": its tick count is out of range");
    if (loaded.fadeLeft < 0 || loaded.fadeLeft > kFadeTicks)
        return Pieces::NoteLoadFailure(name + ": its fade count is out of range");
    if (!InPopupCoords(loaded.anchorX) || !InPopupCoords(loaded.anchorY))
        return Pieces::NoteLoadFailure(name + ": its position is out of range");
    if (loaded.reserved != 0) return Pieces::NoteLoadFailure(name + ": a reserved word is damaged");
    if (!SavedPointers::IsValidId(id)) return Pieces::NoteLoadFailure(name + ": its picture number is not in the table");
    loaded.reserved = 0;
    loaded.image = SavedPointers::OverlayOf(id);
    block = loaded;
    return true;
}

bool PopupImage::Serialize(SaveStream stream) {
    if (!SerializeBody(stream)) return false;
    if (!GameSprite::Serialize(stream)) return false;
    if (stream.loading) Place();
    return true;
}

// ===================================================================== PopupTimeBonus

void PopupTimeBonus::Setup(int secondsAdded, int x, int y) {
    // Clamped to the range that loading accepts, so a saved bonus can be read back.
    seconds = std::clamp(secondsAdded, 0, kMaxSeconds);
    block = Block{};
    block.anchorX = x;
    block.anchorY = y;
    Reset();
    SetLife(kLife);
    SetLayer(kLayer);
    Place();
}

void PopupTimeBonus::Reset() {
    block.image = nullptr;
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr || bank->TimeBonusPopup.GetImage() == nullptr) return;
    // A new copy is taken each time, since drawing the seconds again on the old one would put
    // digits over digits.
    CopyImageFrom(bank->TimeBonusPopup);
    SetTiles(1, 1, 1);
    TuzzlesBase* app = TheAppOrNull();
    Pyxa::DDImage* image = GetImage();
    if (app == nullptr || image == nullptr) return;
    KrFont& font = app->m_fntPopupPoints;
    const std::string text = std::to_string(seconds);
    Pyxa::Graphics g(image);
    // Centred by hand with left alignment: a text 30 pixels wide starts at 74 - 15 = 59.
    font.DrawAt(kSecondsCentreX - font.TextWidth(text) / 2, kSecondsTop, &g, text, KrFont::kLeft);
}

bool PopupTimeBonus::Serialize(SaveStream stream) {
    std::uint8_t b[4] = {};
    if (!stream.loading) {
        PutInt32(b, seconds);
        if (!Kr::SerializeBytes(b, sizeof b, stream)) return false;
        return PopupImage::Serialize(stream);
    }
    if (!Kr::SerializeBytes(b, sizeof b, stream))
        return Pieces::NoteLoadFailure("PopupTimeBonus: the record ends inside its block");
    const std::int32_t s = GetInt32(b);
    if (s < 0 || s > kMaxSeconds) return Pieces::NoteLoadFailure("PopupTimeBonus: its seconds are out of range");
    seconds = s;
    // The body's picture is this sprite's own: the reset rebuilds it.
    return PopupImage::Serialize(stream);
}
