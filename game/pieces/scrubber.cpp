/*
 * Runs the drips that fall through a column, scrub the pieces on their way and end in the tube. A
 * DownScrubber goes cell by cell; a tuzzle of size 2 makes it split and send a SideScrubber each
 * way, and at the bottom a slider carries colour and slot on to the tube sink. The scrubbers share
 * ScrubItem, where the piece's Kill decides whether the piece or the scrubber goes. The slot
 * passed from object to object ties the points to one scrub, and -1 means none. Objects end by
 * setting dead.
 */
#include "game/pieces/scrubber.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/overlays/engine_host.h"
#include "engine/text/kr_font.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/files/save_stream.h"
#include "foundation/text/kr_string.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/balloon.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/tuzzle.h"
#include "game/pieces/tuzzle_effects.h"
#include "sound/sound_handle.h"

namespace Scrubbers {
namespace {
std::function<void(int, int)>& Sink() {
    static std::function<void(int, int)> sink;
    return sink;
}
}  // namespace
void SetTubeDropSink(std::function<void(int, int)> sink) { Sink() = std::move(sink); }
void HandToTube(int colour, int slot) {
    if (Sink()) Sink()(colour, slot);
}
}  // namespace Scrubbers

namespace {

using Pieces::GetInt32;
using Pieces::PutInt32;

using Pieces::kMaxPosition;
constexpr std::int32_t kMaxScrubCount = 1 << 20;
constexpr const char* kChainSound = "states/playing/bonus/scrubcombo1.ogg";
constexpr const char* kScrubCoinSound = "states/playing/frenzy/coin.ogg";
constexpr const char* kScrubSound = "states/playing/scrub.ogg";
constexpr const char* kFunnelSound = "states/playing/funneling.ogg";

struct Anim {
    const char* name;
    const char* frames;
    const char* offsets;
    int delay;
};

SMARTPTR<KrFrameAnimationList> MakeList(std::initializer_list<Anim> anims) {
    SMARTPTR<KrFrameAnimationList> list(new KrFrameAnimationList);
    for (const Anim& a : anims) list->Append(KrFrameAnimation::Create(a.name, nullptr, a.frames, a.offsets, a.delay));
    return list;
}

const std::array<SMARTPTR<KrFrameAnimationList>, DownScrubber::kPlayers>& DownLists() {
    // One list per player, in the order of the player indexes. The offsets must fit the jump of 80
    // pixels that Arrive makes: DOWN ends at 76, four short of the next cell's start, while
    // DOWN_TO_SPLIT stops at 32, which is -48 seen from the next cell, close to the -39 where
    // SPLITANIM begins.
    static const std::array<SMARTPTR<KrFrameAnimationList>, DownScrubber::kPlayers> lists = {
        MakeList({{"DOWN", "1*19;",
                   "(0,0);(0,4);(0,8);(0,16);(0,20);(0,24);(0,28);(0,32);(0,36);(0,40);(0,44);(0,48);(0,52);(0,56);(0,60);"
                   "(0,64);(0,68);(0,72);(0,76);",
                   1},
                  {"DOWN_TO_FUNNEL", "1*3;", "(0,0);(0,4);(0,8);", 1},
                  {"DOWN_TO_SPLIT", "1*8;", "(0,0);(0,4);(0,8);(0,16);(0,20);(0,24);(0,28);(0,32);", 1},
                  {"SPLITANIM", "1-13;x;x;x;x;x;x;x", "(0,-39)", 3}}),
        MakeList({{"SPLITANIM", "1-12", "(-75,-48)", 3}}),
        MakeList({{"SPLITANIM", "x;x;x;x;x;x;x;1;1;2;2;3;3;4;4;5;5;6;6;7;7;8;8", "(-122,-117)", 4}}),
        MakeList({{"SPLITANIM", "x;x;x;x;x;x;x;1;1;2;2;3;3;4;4;5;5;6;6;7;7;8;8", "(27,-119)", 4}}),
        MakeList({{"ARROWS", "1-15", "(-110,-6)", 3}}),
    };
    return lists;
}

const SMARTPTR<KrFrameAnimationList>& SideList() {
    static const SMARTPTR<KrFrameAnimationList> list =
        MakeList({{"SLID", "1-7;", "(-4,-17)", 4}, {"SRID", "1-7;", "(3,-20)", 4}});
    return list;
}

// Also true when there is no play state at all. Where it is false, playing is therefore known to
// be non-null, and ScrubItem relies on that when it uses the pointer unchecked.
bool InTutorial() {
    PlayingBase* playing = Pieces::Playing();
    return playing == nullptr || &Pieces::CurrentGrid() != &playing->grid;
}

Tuzzle* LiveTuzzle(GridCell cell) {
    GameItem* item = Pieces::CurrentGrid().ItemAt(cell);
    return item != nullptr && item->IsTuzzle() ? dynamic_cast<Tuzzle*>(item) : nullptr;
}

bool IsSplitter(GridCell cell) {
    Tuzzle* t = LiveTuzzle(cell);
    return t != nullptr && t->Size() == 2;
}

void PlayAt(const char* file, std::uint32_t hz) {
    SoundHandle* sound = Pieces::SoundNamed(file);
    if (sound == nullptr) return;
    if (hz != 0) sound->SetFrequency(hz);
    Pieces::PlayOnce(sound);
}

// Null comes back without an image bank or for a colour outside 0..7, so callers have to allow for
// it.
KrTiledOverlay* ColourStripOf(TileArray<8> Overlays::*member, int colour) {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr || colour < 0 || colour >= kTuzzleColours) return nullptr;
    return &(bank->*member)[static_cast<std::size_t>(colour)];
}

bool SerializePlayer(AnimationPlayer& player, SaveStream stream, const char* who) {
    if (!stream.loading) return player.Serialize(stream);
    // Loading goes into a copy, which already holds the player's animation list, so a damaged
    // record leaves the player as it was.
    AnimationPlayer copy = player;
    if (!copy.Serialize(stream)) return Pieces::NoteLoadFailure(std::string(who) + ": an animation is short or damaged");
    player = copy;
    return true;
}

bool ValidColour(std::int32_t c) { return c >= 0 && c < kTuzzleColours; }

}  // namespace

// --- Scrubber

void Scrubber::Block::Write(std::uint8_t (&b)[kBlockSize]) const {
    // This order is the saved format, four bytes a field: colour at 0, pause at 28, multiplier at
    // 36. Read lists the fields in the same order and must change together with it.
    const std::int32_t v[] = {colour, column, row, x, y, grown, points, pause, slot, multiplier};
    for (int i = 0; i < 10; ++i) PutInt32(b + 4 * i, v[i]);
}

void Scrubber::Block::Read(const std::uint8_t (&b)[kBlockSize]) {
    std::int32_t* v[] = {&colour, &column, &row, &x, &y, &grown, &points, &pause, &slot, &multiplier};
    for (int i = 0; i < 10; ++i) *v[i] = GetInt32(b + 4 * i);
}

const char* Scrubber::Block::Problem() const {
    if (!ValidColour(colour)) return "its colour is outside 0..7";
    if (column < 0 || column >= CauldraGrid::kColumns) return "its column is outside 0..5";
    if (row < -1 || row >= CauldraGrid::kRows) return "its row is outside -1..5";
    if (x < -kMaxPosition || x > kMaxPosition || y < -kMaxPosition || y > kMaxPosition)
        return "its position is out of range";
    if (grown < -30 || grown > 30) return "its grown count is outside -30..30";
    if (points < 0 || points > kMaxPosition) return "its points are out of range";
    if (pause < 0 || pause > kPauseTicks) return "its pause is outside 0..45";
    if (slot < -1 || slot > kMaxScrubCount) return "its scrub slot is out of range";
    if (multiplier < 0 || multiplier > kMaxScrubCount) return "its multiplier is out of range";
    return nullptr;
}

Scrubber::Scrubber() : GameSprite(1, true) {}

bool Scrubber::Serialize(SaveStream stream) {
    std::uint8_t bytes[kBlockSize];
    if (!stream.loading) {
        m_.Write(bytes);
        const bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        return GameSprite::Serialize(stream) && ok;
    }
    const std::string who = SavedClassName();
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure(who + ": the record ends inside its scrubber block");
    Block block;
    block.Read(bytes);
    if (const char* problem = block.Problem()) return Pieces::NoteLoadFailure(who + ": " + problem);
    m_ = block;
    return GameSprite::Serialize(stream);
}

// The tests run in a fixed order, so an item that answers yes to more than one is paid by the
// first. Tuzzles pay 25, 50 or 100 for sizes 0, 1 and 2; an item that matches nothing gives 0.
int Scrubber::ItemPoints(GameItem& item) {
    if (item.IsSpecial()) return 250;
    if (item.IsRockon()) return 250;
    if (item.IsCoin()) return 25;
    if (item.IsTuzzle()) {
        if (auto* t = dynamic_cast<Tuzzle*>(&item)) {
            static constexpr int kPoints[3] = {25, 50, 100};
            if (t->Size() >= 0 && t->Size() <= 2) return kPoints[t->Size()];
        }
    }
    return 0;
}

void Scrubber::Pause() {
    Pieces::Burst("scrub_stop", m_.colour, m_.x, m_.y);
    m_.pause = kPauseTicks;
}

// Scrubs the piece in one cell. If Kill succeeds, the piece is scored and marked dead; if it
// refuses, the combo count is reset and the scrubber itself ends. An empty cell changes nothing
// here.
void Scrubber::ScrubItem(GridCell cell, int reason) {
    GameItem* item = Pieces::CurrentGrid().ItemAt(cell);
    if (item == nullptr) return;
    PlayingBase* playing = Pieces::Playing();
    if (item->Kill(reason)) {
        auto* tuzzle = item->IsTuzzle() ? dynamic_cast<Tuzzle*>(item) : nullptr;
        // Taken before the count goes up, so a tuzzle does not double its own points.
        const int grownBefore = m_.grown;
        // The tutorial scores without a slot. Elsewhere a scrubber without one still kills but
        // earns nothing, and as Score is skipped, the pause made there is skipped too.
        if (InTutorial()) {
            Score(*item, grownBefore);
            if (tuzzle != nullptr && tuzzle->Size() >= 1) ++m_.grown;
        } else if (m_.slot >= 0) {
            if (item->IsRockon()) playing->ShowRockSmasherBonus(m_.slot, 1, item->CenterX(), item->CenterY());
            Score(*item, grownBefore);
            if (tuzzle != nullptr) {
                if (tuzzle->Size() >= 1) ++m_.grown;
                playing->ShowCombo(m_.slot, tuzzle->Amount(), tuzzle->Colour());
            }
        }
        item->dead = true;
        return;
    }
    if (playing != nullptr) playing->ResetComboCount();
    // Only the falling scrubber gives the slot back; a side scrubber just ends. Setting -1 keeps
    // the slot from being freed a second time.
    if (reason == kDown && m_.slot >= 0) {
        if (playing != nullptr) playing->FreeScrubSlot(m_.slot);
        m_.slot = -1;
    }
    dead = true;
}

void Scrubber::Score(GameItem& item, int grownBefore) {
    const int base = ItemPoints(item);
    auto* tuzzle = item.IsTuzzle() ? dynamic_cast<Tuzzle*>(&item) : nullptr;
    const bool grownTuzzle = tuzzle != nullptr && tuzzle->Size() >= 1;
    double factor = 1;
    // Each grown tuzzle scrubbed before doubles the points: size 2, multiplier 2 and three earlier
    // ones give 100 * 2 * 8 = 1600. A size 0 tuzzle keeps the plain 25.
    if (grownTuzzle) factor = m_.multiplier * std::ldexp(1.0, std::clamp(grownBefore, -30, 30));
    const int points = static_cast<int>(std::trunc(base * factor));
    m_.points = points;
    const int cx = item.CenterX(), cy = item.CenterY();
    PlayingBase* playing = Pieces::Playing();
    if (item.IsRockon() || item.IsCoin()) {
        Pause();
    } else if (item.IsMiner() || item.GetType() == PieceType::ClockBonus) {
        m_.points = 0;
        Pause();
    } else if (tuzzle != nullptr) {
        tuzzle->Splat();
        if (playing != nullptr) playing->AddPoints(points, 0, tuzzle->Size() == 0, cx, cy);
        if (grownTuzzle && grownBefore > 0) Fanfare(grownBefore, cx, cy);
        // Size 0 is passed without a stop, and for size 2 the split or the side scrubber's own
        // Pause takes over, so size 1 is the one tuzzle that pauses here.
        if (tuzzle->Size() == 1) Pause();
    }
}

// count is the number of grown tuzzles before this one, so the second in a row gives 1. Five in a
// row bring 1 coin at count 3 and 5 coins at count 4, six in all; later ones bring sound and
// bursts but no coins.
void Scrubber::Fanfare(int count, int x, int y) {
    PlayingBase* playing = Pieces::Playing();
    if (count == 1 || count == 2) {
        PlayAt(kChainSound, count == 1 ? 40000 : 50000);
    } else if (count == 3) {
        if (playing != nullptr) playing->AddCoins(1, 0);
        PlayAt(kScrubCoinSound, 60000);
        Pieces::Burst("sparkle", m_.colour, x, y);
    } else {
        if (count == 4 && playing != nullptr) playing->AddCoins(5, 0);
        PlayAt(kScrubSound, 0);
        Pieces::Burst("coin", m_.colour, x, y);
        Pieces::Burst("sparkle", m_.colour, x, y);
    }
}

void Scrubber::DrawPoints(Pyxa::Graphics& g) {
    if (m_.points == 0) return;
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr) return;
    KrFont& font = app->m_fntPopupPoints;
    font.DrawAt(m_.x, m_.y - font.GetLineHeight() / 2 - 20, &g, std::to_string(m_.points), KrFont::kCentre);
}

// --- DownScrubber

DownScrubber::DownScrubber() {
    const auto& lists = DownLists();
    for (int i = 0; i < kPlayers; ++i) players_[static_cast<std::size_t>(i)].SetList(lists[static_cast<std::size_t>(i)], "<unnamed>");
}

// The row comes from the given y, not from the lowered m_.y: with a grid origin of (217, 68) and
// squares of 80, the point (400, 300) gives column 2 and row 2, while m_.y is 320. No animation is
// set, so the first Update of a new scrubber goes straight to Arrive and scrubs the starting cell.
void DownScrubber::Start(int x, int y, int colour, int slot, int multiplier) {
    const CauldraGrid& grid = Pieces::CurrentGrid();
    m_.x = x;
    m_.y = y + 20;
    if (grid.square_size > 0) {
        m_.column = std::clamp((x - grid.grid_x_origin) / grid.square_size, 0, CauldraGrid::kColumns - 1);
        m_.row = std::clamp((y - grid.grid_y_origin) / grid.square_size, 0, CauldraGrid::kRows - 1);
    }
    m_.colour = std::clamp(colour, 0, kTuzzleColours - 1);
    carried = m_.colour;
    m_.slot = slot;
    m_.multiplier = multiplier;
    m_.pause = 0;
    m_.grown = 0;
}

// Looks one cell ahead, because a size 2 tuzzle below needs the short fall that leads into the
// split. From the bottom row the way goes to the funnel, or ends here if noFunnel is set.
void DownScrubber::ChooseNext() {
    if (m_.row >= 5) {
        if (noFunnel) {
            dead = true;
            return;
        }
        Main().SetAnimation("DOWN_TO_FUNNEL", false);
    } else if (IsSplitter(GridCell{m_.column, m_.row + 1})) {
        Main().SetAnimation("DOWN_TO_SPLIT", false);
    } else {
        Main().SetAnimation("DOWN", false);
    }
}

void DownScrubber::StartSplit() {
    // Update waits for step 52 counted from here, so the step must restart together with the
    // animations.
    step = 0;
    for (int i = kMain; i <= kPiece3; ++i) players_[static_cast<std::size_t>(i)].SetAnimation("SPLITANIM", false);
    players_[kArrows].SetAnimation("ARROWS", false);
    // From here the split is drawn in the tuzzle's colour and the side scrubbers get it, while
    // m_.colour stays that of the drip. The tuzzle is hidden but stays in its cell until step 52
    // scrubs it.
    if (Tuzzle* t = LiveTuzzle(GridCell{m_.column, m_.row})) {
        carried = t->Colour();
        t->Data().visible = false;
    }
}

// Hands the scrub over to a slider, which takes the slot along, so the slot is not freed here. The
// exception is a column of a switch level whose two bits are both set: no slider is made and the
// slot is freed at once.
void DownScrubber::Finish() {
    PlayingBase* playing = Pieces::Playing();
    const bool switchLevel = playing != nullptr && playing->gameType == 3 && playing->factorySubType == 2;
    if (switchLevel) {
        const std::uint32_t bits = (playing->switchWord >> (2 * m_.column)) & 3u;
        if (bits != 3u) {
            auto slider = std::make_unique<SwitchSlider>();
            slider->Setup(m_.colour, m_.column, m_.slot);
            Pieces::AppendObject(std::move(slider));
        } else if (m_.slot >= 0) {
            playing->FreeScrubSlot(m_.slot);
            m_.slot = -1;
        }
        playing->UpdateSwitch(m_.column);
    } else {
        auto slider = std::make_unique<FunnelSlider>();
        slider->Setup(m_.colour, m_.column, m_.slot);
        Pieces::AppendObject(std::move(slider));
        PlayAt(kFunnelSound, 0);
        if (playing != nullptr && !InTutorial()) playing->HitTargets(m_.column);
    }
    dead = true;
}

// Decides by the animation that has just ended. An empty name means that the scrubber has only
// started, so it scrubs its own cell without moving. After DOWN, or after a split with no further
// size 2 tuzzle below, it first moves on by 80 pixels and one row.
void DownScrubber::Arrive() {
    const std::string last = Main().name;
    const bool played = !last.empty();
    // Serves a scrubber that started in the bottom row or has just split there; one that fell in
    // with DOWN was already ended by ChooseNext.
    if (m_.row >= 5 && noFunnel) {
        ScrubItem(GridCell{m_.column, 5}, kDown);
        dead = true;
        return;
    }
    if (last == "DOWN_TO_FUNNEL" || (last == "SPLITANIM" && m_.row >= 5)) {
        Finish();
        return;
    }
    if (last == "DOWN_TO_SPLIT" || (last == "SPLITANIM" && IsSplitter(GridCell{m_.column, m_.row + 1}))) {
        m_.y += 80;
        ++m_.row;
        StartSplit();
        return;
    }
    if (played) {
        m_.y += 80;
        ++m_.row;
    }
    Main().name.clear();
    ScrubItem(GridCell{m_.column, m_.row}, kDown);
    if (!dead) ChooseNext();
}

void DownScrubber::Update() {
    ++step;
    for (AnimationPlayer& p : players_) p.Advance(step);
    if (Splitting()) {
        // An exact match, so the tuzzle is scrubbed and the side scrubbers are made once per
        // split.
        if (step == 52) {
            const GridCell cell{m_.column, m_.row};
            ScrubItem(cell, kDown);
            const CauldraGrid& grid = Pieces::CurrentGrid();
            const KrPoint corner = grid.CellToPixel(cell);
            const int half = grid.square_size / 2;
            for (int direction : {kRight, kLeft}) {
                auto side = std::make_unique<SideScrubber>();
                side->Start(corner.x + half, corner.y + half, carried, m_.slot, m_.multiplier, direction);
                side->SetLayer(12);
                Pieces::AppendObject(std::move(side));
            }
        }
        return;
    }
    if (m_.pause > 0) {
        // The players go on advancing during the pause, so the next move is chosen afresh at its
        // end: the fall restarts from its first frame and the cell below is looked at again.
        if (--m_.pause == 0) ChooseNext();
        return;
    }
    if (!Main().current) Arrive();
}

void DownScrubber::Draw(Pyxa::Graphics& g) {
    if (m_.pause > 0) {
        DrawPoints(g);
        return;
    }
    if (!Splitting()) {
        if (KrTiledOverlay* drip = ColourStripOf(&Overlays::Drip, m_.colour)) {
            // The width swings between 0.9 and 1.1. The strip belongs to the shared bank, so its
            // scale must be put back to 1 for the next user.
            drip->SetScale(1 + 0.1 * std::cos(step / 6.0), 1);
            Main().DrawWithImage(g, m_.x, m_.y, drip);
            drip->SetScale(1, 1);
        }
        return;
    }
    players_[kPiece1].DrawWithImage(g, m_.x, m_.y, ColourStripOf(&Overlays::Split, carried));
    Main().DrawWithImage(g, m_.x, m_.y, ColourStripOf(&Overlays::SplitDrip, carried));
    players_[kPiece2].DrawWithImage(g, m_.x, m_.y, ColourStripOf(&Overlays::LeftPop, carried));
    players_[kPiece3].DrawWithImage(g, m_.x, m_.y, ColourStripOf(&Overlays::RightPop, carried));
    if (Overlays* bank = Pieces::Bank()) players_[kArrows].DrawWithImage(g, m_.x, m_.y, &bank->SplitArrows);
}

bool DownScrubber::Serialize(SaveStream stream) {
    for (AnimationPlayer& p : players_)
        if (!SerializePlayer(p, stream, "DownScrubber")) return false;
    std::uint8_t b[kOwnSize] = {};
    if (!stream.loading) {
        PutInt32(b, step);
        b[4] = noFunnel ? 1 : 0;
        PutInt32(b + 8, carried);
        const bool ok = Kr::SerializeBytes(b, sizeof b, stream);
        return Scrubber::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(b, sizeof b, stream))
        return Pieces::NoteLoadFailure("DownScrubber: the record ends inside its block");
    const std::int32_t loadedStep = GetInt32(b);
    const std::int32_t loadedCarried = GetInt32(b + 8);
    if (loadedStep < 0 || loadedStep > kMaxScrubCount) return Pieces::NoteLoadFailure("DownScrubber: its step is out of range");
    if (b[4] > 1 || b[5] != 0 || b[6] != 0 || b[7] != 0)
        return Pieces::NoteLoadFailure("DownScrubber: its no-funnel flag is damaged");
    if (!ValidColour(loadedCarried)) return Pieces::NoteLoadFailure("DownScrubber: its carried colour is outside 0..7");
    step = loadedStep;
    noFunnel = b[4] != 0;
    carried = loadedCarried;
    return Scrubber::Serialize(stream);
}

// --- SideScrubber

SideScrubber::SideScrubber() { player_.SetList(SideList(), "<unnamed>"); }

void SideScrubber::Start(int x, int y, int colour, int slot, int multiplier, int dir) {
    const CauldraGrid& grid = Pieces::CurrentGrid();
    m_.x = x;
    m_.y = y;
    if (grid.square_size > 0) {
        m_.column = std::clamp((x - grid.grid_x_origin) / grid.square_size, 0, CauldraGrid::kColumns - 1);
        m_.row = std::clamp((y - grid.grid_y_origin) / grid.square_size, 0, CauldraGrid::kRows - 1);
    }
    m_.colour = std::clamp(colour, 0, kTuzzleColours - 1);
    m_.slot = slot;
    m_.multiplier = multiplier;
    direction = dir == kLeft ? kLeft : kRight;
}

// Steps into the next cell and scrubs it at once, so the cell of the split is not scrubbed again.
// Only a size 2 tuzzle lets it go further: on the way right from column 2, with such a tuzzle in
// column 3, it pauses there, plays the slide and then takes column 4. At the edge of the grid it
// ends.
void SideScrubber::Update() {
    if (m_.pause > 0) {
        --m_.pause;
        return;
    }
    // The slot may have been freed while this scrubber was on its way; with -1, ScrubItem no
    // longer books points or combos on it.
    if (PlayingBase* playing = Pieces::Playing())
        if (std::find(playing->scrubSlots.begin(), playing->scrubSlots.end(), m_.slot) == playing->scrubSlots.end())
            m_.slot = -1;
    ++step;
    player_.Advance(step);
    if (player_.current) return;
    if (direction == kLeft && m_.column > 0) {
        m_.x -= 80;
        --m_.column;
        player_.SetAnimation("SLID", false);
    } else if (direction == kRight && m_.column <= 4) {
        m_.x += 80;
        ++m_.column;
        player_.SetAnimation("SRID", false);
    } else {
        dead = true;
        return;
    }
    const GridCell cell{m_.column, m_.row};
    // Asked before the scrub, which can take the tuzzle out of the cell.
    const bool splitter = IsSplitter(cell);
    ScrubItem(cell, direction);
    if (dead) return;
    if (splitter)
        Pause();
    else
        dead = true;
}

void SideScrubber::Draw(Pyxa::Graphics& g) {
    if (m_.pause > 0) {
        DrawPoints(g);
        return;
    }
    player_.DrawWithImage(g, m_.x, m_.y,
                          ColourStripOf(direction == kLeft ? &Overlays::LeftSplash : &Overlays::RightSplash, m_.colour));
}

bool SideScrubber::Serialize(SaveStream stream) {
    if (!SerializePlayer(player_, stream, "SideScrubber")) return false;
    std::uint8_t b[8] = {};
    if (!stream.loading) {
        PutInt32(b, step);
        PutInt32(b + 4, direction);
        const bool ok = Kr::SerializeBytes(b, sizeof b, stream);
        return Scrubber::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(b, sizeof b, stream))
        return Pieces::NoteLoadFailure("SideScrubber: the record ends inside its block");
    const std::int32_t loadedStep = GetInt32(b);
    const std::int32_t loadedDirection = GetInt32(b + 4);
    if (loadedStep < 0 || loadedStep > kMaxScrubCount) return Pieces::NoteLoadFailure("SideScrubber: its step is out of range");
    if (loadedDirection != kLeft && loadedDirection != kRight)
        return Pieces::NoteLoadFailure("SideScrubber: its direction is neither 0 nor 4");
    step = loadedStep;
    direction = loadedDirection;
    return Scrubber::Serialize(stream);
}

// --- Sliders

namespace {

// Shared by both sliders: active is null for FunnelSlider, whose block has 16 bytes, while
// SwitchSlider adds 4 for the flag. The values are assigned only after the whole block has passed
// its checks.
bool SerializeSlider(GameSprite& s, std::int32_t& frameStep, std::int32_t& tickCount, std::int32_t& colour,
                     std::int32_t& slot, bool* active, SaveStream stream) {
    const std::string who = s.SavedClassName();
    std::uint8_t b[20] = {};
    const std::size_t size = active != nullptr ? 20 : 16;
    if (!stream.loading) {
        PutInt32(b, frameStep);
        PutInt32(b + 4, tickCount);
        PutInt32(b + 8, colour);
        PutInt32(b + 12, slot);
        if (active != nullptr) PutInt32(b + 16, *active ? 1 : 0);
        const bool ok = Kr::SerializeBytes(b, size, stream);
        // The call names GameSprite outright; a virtual call would land in the slider's own
        // Serialize and come back here without end.
        return s.GameSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(b, size, stream)) return Pieces::NoteLoadFailure(who + ": the record ends inside its block");
    const std::int32_t f = GetInt32(b), t = GetInt32(b + 4), c = GetInt32(b + 8), sl = GetInt32(b + 12);
    const std::int32_t a = GetInt32(b + 16);
    if (f < 0 || f >= FunnelSlider::kTiles) return Pieces::NoteLoadFailure(who + ": its frame step is outside 0..13");
    if (t < 0 || t > kMaxScrubCount) return Pieces::NoteLoadFailure(who + ": its tick count is out of range");
    if (!ValidColour(c)) return Pieces::NoteLoadFailure(who + ": its colour is outside 0..7");
    if (sl < -1 || sl > kMaxScrubCount) return Pieces::NoteLoadFailure(who + ": its slot is out of range");
    if (active != nullptr && a != 0 && a != 1) return Pieces::NoteLoadFailure(who + ": its active flag is damaged");
    frameStep = f;
    tickCount = t;
    colour = c;
    slot = sl;
    if (active != nullptr) *active = a != 0;
    return s.GameSprite::Serialize(stream);
}

void PlaceSlider(GameSprite& s, int column) {
    const CauldraGrid& grid = Pieces::CurrentGrid();
    s.SetPos(column * grid.square_size + grid.grid_x_origin - 16, FunnelSlider::kStartY);
}

}  // namespace

FunnelSlider::FunnelSlider() : GameSprite(1, true) {}

// The colour has to be set before Reset, which picks the strip by it.
void FunnelSlider::Setup(int c, int column, int s) {
    colour = std::clamp(c, 0, kTuzzleColours - 1);
    slot = s;
    Reset();
    PlaceSlider(*this, column);
    SetLayer(12);
}

void FunnelSlider::Reset() {
    if (KrTiledOverlay* strip = ColourStripOf(&Overlays::Funnel, colour)) CopyFrom(*strip, false);
    SetTile(frameStep);
}

// A new tile comes every third tick, so a slider starting from 0 reaches tile 10 and layer 19 at
// tick 30, and the last tile, 13, at tick 39. Then it rises 12 pixels a tick; max stops it exactly
// at kTopY, so the equality below is met.
void FunnelSlider::Update() {
    ++tickCount;
    if (frameStep < kTiles - 1) {
        if (tickCount % 3 == 0) {
            ++frameStep;
            SetTile(frameStep);
            if (frameStep == 10) SetLayer(19);
        }
        return;
    }
    const int y = std::max(GetY() - 12, kTopY);
    SetPos(GetX(), y);
    if (y == kTopY) {
        Scrubbers::HandToTube(colour, slot);
        dead = true;
    }
}

bool FunnelSlider::Serialize(SaveStream stream) {
    const bool ok = SerializeSlider(*this, frameStep, tickCount, colour, slot, nullptr, stream);
    if (ok && stream.loading && (frameStep > 10 || (frameStep == 10 && (tickCount + 1) % 3 == 0))) SetLayer(19);
    return ok;
}

SwitchSlider::SwitchSlider() : GameSprite(12, true) {}

void SwitchSlider::Setup(int c, int column, int s) {
    colour = std::clamp(c, 0, kTuzzleColours - 1);
    slot = s;
    active = true;
    Reset();
    PlaceSlider(*this, column);
    SetLayer(12);
}

void SwitchSlider::Reset() {
    if (KrTiledOverlay* strip = ColourStripOf(&Overlays::Funnel, colour)) CopyFrom(*strip, false);
    SetTile(FunnelSlider::kTiles - 1);
}

// Three stages: falling 3 pixels a tick until 70 pixels below the screen, moving left 12 pixels a
// tick until x is 123 or less, then waiting for the switch queue to empty before the handover.
// From x 361 the middle stage takes 20 ticks and ends at 121.
void SwitchSlider::Update() {
    ++tickCount;
    if (active) {
        SetPos(GetX(), GetY() + 3);
        if (GetY() >= GetEngineHost().ScreenHeight() + 70) active = false;
        return;
    }
    if (GetX() > 123) {
        SetPos(GetX() - 12, GetY());
        return;
    }
    PlayingBase* playing = Pieces::Playing();
    if (playing == nullptr || playing->switchQueue.empty()) {
        Scrubbers::HandToTube(colour, slot);
        dead = true;
    }
}

bool SwitchSlider::Serialize(SaveStream stream) {
    return SerializeSlider(*this, frameStep, tickCount, colour, slot, &active, stream);
}
