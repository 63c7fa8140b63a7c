// The play pieces' saved blocks.  The first byte picks the reader, the rest
// is its input: even, a saved cauldra grid (its header, then each item's
// class name and record), loaded into an empty grid whose items are
// stand-ins of the grid's classes; odd, by (byte / 2) % 4: a merge sprite's
// record, a tuzzle's record (its animations, block, talker and balloon), or
// a record chosen by the next byte % 16: a phrase, a thought, a down
// scrubber, a side scrubber, a funnel slider, a dying grunt, a dying
// glutton, a stacking grunt, a stacking warrior, a stacking miner, a warrior
// rockon (its players and turn count, eating flags, helmet, armour, flag and
// tick blocks and talker), and the play
// screen's displays: the score panel, the game timer, a timer cover, the
// start countdown and the title plate; then (next byte % 32 from 16) an
// exploding tuzzle, a colour-blast tuzzle, a glorp mass, its sprayer, a
// clock bonus, a miner, a dying miner, a sunshine tuzzle, a sunshine
// clearer, a dying sunshine, an excess glorp ball (its physics block and
// obstacles) and a coin; when (byte / 2) % 4 is 3, a
// play-screen record chosen by the next byte % 16: a point popup, a coins
// popup, a merge burst, a row bonus, a column bonus, a rock-smasher bonus, a
// big-merge bonus, a target star, a tutorial pointer, the frenzy percent, a
// debris bit, the mystery box, the energy beam and the interference
// machine; when that next byte is 128 or more, a record of the vessel chosen
// by it % 11: a ball box of the ball chamber or of the switch chamber (its
// state block, queue and lanes of balls), the ball chamber, the switch
// chamber, the empty chamber, the sunshine gauge, the goal gauge, the switch
// look's countdowns, a floor, a milestone splash and a tube drop.  What
// loads must be whole (one item a cell, cells inside the board, a merge's
// size and colour inside the image bank's table) and must save the same
// bytes again and run a few updates without harm.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/sprites/serial_sprite.h"
#include "foundation/files/memory_file.h"
#include "foundation/files/save_stream.h"
#include "fuzz/fuzz_target.h"
#include "platform/clock.h"
#include "game/pieces/balloon.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/clock_bonus.h"
#include "game/pieces/coin.h"
#include "game/pieces/dying_rockon.h"
#include "game/pieces/glorp_mass.h"
#include "game/pieces/miner.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/stacker.h"
#include "game/pieces/glorp_merge.h"
#include "game/pieces/physical_object.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/scrubber.h"
#include "game/pieces/special_tuzzles.h"
#include "game/pieces/sunshine.h"
#include "game/pieces/tractor_beam.h"
#include "game/pieces/tuzzle.h"
#include "game/pieces/testing/recording_playing_base.h"
#include "game/pieces/testing/test_items.h"
#include "game/screen/bonus_popups.h"
#include "game/screen/ball_container.h"
#include "game/screen/cauldra_parts.h"
#include "game/screen/game_timer.h"
#include "game/screen/progress_chamber.h"
#include "game/screen/tube_drops.h"
#include "game/screen/hud_machines.h"
#include "game/screen/lil_rock.h"
#include "game/screen/hud_text.h"
#include "game/screen/score_counter.h"

namespace {

// Loads saved records of the play pieces from raw bytes and checks that what loads is sound. One
// or two selector bytes pick the type; the rest is its record. The usual path is to clear the load
// failure, load, save, load that save into a second object, compare, and then run updates on the
// first. Updates come last because they change the state being compared. Failed loads must leave a
// reason in Pieces::LoadFailure. Objects the pieces hand out are collected in Created, and seeds
// are made by the same save functions, so they follow the record format.
std::vector<std::uint8_t> Save(CauldraGrid& grid) {
    KrSprite::BeginSaveIdentities();
    FileHandle file = KrMemoryFile::Open();
    grid.Serialize(SaveStream(file, false));
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}

// MakeTestItem supplies the items named in the record. EndLoadRelinks runs whether or not the load
// worked, so a refused record does not leave the relinking open for the next load.
bool Load(CauldraGrid& grid, const std::uint8_t* data, std::size_t size) {
    KrSprite::BeginLoadRelinks();
    const bool ok = grid.Serialize(SaveStream(KrMemoryFile::Open(data, size), true), &MakeTestItem);
    KrSprite::EndLoadRelinks();
    return ok;
}

// Begins a new set of save identities for each save, so two saves of equal objects can be compared
// byte for byte. The cast is valid because the handle was just opened by KrMemoryFile::Open, and
// the bytes are in the returned vector before the handle goes away.
std::vector<std::uint8_t> SaveMerge(GlorpMerge& merge) {
    KrSprite::BeginSaveIdentities();
    FileHandle file = KrMemoryFile::Open();
    merge.Serialize(SaveStream(file, false));
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}

// Keeps the relink calls in pairs, on failure too, and returns what Serialize reported.
bool LoadMerge(GlorpMerge& merge, const std::uint8_t* data, std::size_t size) {
    KrSprite::BeginLoadRelinks();
    const bool ok = merge.Serialize(SaveStream(KrMemoryFile::Open(data, size), true));
    KrSprite::EndLoadRelinks();
    return ok;
}

// Clears the load failure first: a reason left by an earlier input would let a silent failure pass
// the check below.
void Merge(const std::uint8_t* data, std::size_t size) {
    Pieces::ClearLoadFailure();
    GlorpMerge merge;
    if (!LoadMerge(merge, data, size)) {
        fuzz::Check(!Pieces::LoadFailure().empty(), "a failed load says why");
        return;
    }
    // Checked before anything else uses the merge, since size and colour are table indexes: 0 up
    // to, but not including, kSizes and kTuzzleColours.
    fuzz::Check(merge.State().size >= 0 && merge.State().size < GlorpMerge::kSizes, "sizes stay in the table");
    fuzz::Check(merge.State().colour >= 0 && merge.State().colour < kTuzzleColours, "colours stay in the table");
    const std::vector<std::uint8_t> again = SaveMerge(merge);
    GlorpMerge copy;
    fuzz::Check(LoadMerge(copy, again.data(), again.size()), "a loaded merge saves a record that loads");
    // The comparison is between the first save and the save of its copy, not with the input, which
    // may hold the same state in another form or have extra bytes after the record.
    fuzz::Check(SaveMerge(copy) == again, "and saves the same bytes again");
    for (int tick = 0; tick < 25; ++tick) merge.Update();
}

// The counterpart of SaveMerge for types derived from GameSprite, including tuzzles, balloons and
// the timer.
std::vector<std::uint8_t> SaveSprite(GameSprite& sprite) {
    KrSprite::BeginSaveIdentities();
    FileHandle file = KrMemoryFile::Open();
    sprite.Serialize(SaveStream(file, false));
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}

// A false result means the sprite may be partly filled, so the callers do not save or update it
// after a failure.
bool LoadSprite(GameSprite& sprite, const std::uint8_t* data, std::size_t size) {
    KrSprite::BeginLoadRelinks();
    const bool ok = sprite.Serialize(SaveStream(KrMemoryFile::Open(data, size), true));
    KrSprite::EndLoadRelinks();
    return ok;
}

// The objects pieces create while one input runs (balloons a talker gets
// back), deleted after the pieces that point at them.
std::vector<std::unique_ptr<GameSprite>>& Created() {
    // Built on first use and shared by the entry and the seeds, whose object sinks both add to it.
    static std::vector<std::unique_ptr<GameSprite>> created;
    return created;
}

// Checks the size and colour, then the round trip, then runs 30 updates. The tuzzle and its copy
// live in an inner block so that both are gone before Created is emptied.
void OneTuzzle(const std::uint8_t* data, std::size_t size) {
    Pieces::ClearLoadFailure();
    {
        Tuzzle tuzzle;
        if (!LoadSprite(tuzzle, data, size)) {
            fuzz::Check(!Pieces::LoadFailure().empty(), "a failed load says why");
        } else {
            fuzz::Check(tuzzle.Size() >= 0 && tuzzle.Size() < Tuzzle::kSizes, "sizes stay in the table");
            fuzz::Check(tuzzle.Colour() >= 0 && tuzzle.Colour() < kTuzzleColours, "colours stay in the table");
            const std::vector<std::uint8_t> again = SaveSprite(tuzzle);
            Tuzzle copy;
            fuzz::Check(LoadSprite(copy, again.data(), again.size()), "a loaded tuzzle saves a record that loads");
            fuzz::Check(SaveSprite(copy) == again, "and saves the same bytes again");
            for (int tick = 0; tick < 30; ++tick) tuzzle.Update();
        }
    }
    // Must stay after the block above: a tuzzle may still point at a balloon held here, and its
    // destructor would then see a deleted object. It runs after a failed load too, which may
    // already have handed objects over.
    Created().clear();
}

// The balloon is made by its saved class name, as a loader would make it, so the name lookup is
// tried as well.
void OneBalloon(bool thought, const std::uint8_t* data, std::size_t size) {
    Pieces::ClearLoadFailure();
    std::unique_ptr<Balloon::Popup> balloon = Balloon::MakeByName(thought ? "Balloon::Thought" : "Balloon::Phrase");
    if (!LoadSprite(*balloon, data, size)) {
        fuzz::Check(!Pieces::LoadFailure().empty(), "a failed load says why");
        return;
    }
    // Phrases have no picture and skip this check. For a thought, -1 is accepted besides the
    // indexes 0 to kMaxPictures - 1.
    if (auto* t = dynamic_cast<Balloon::Thought*>(balloon.get()))
        fuzz::Check(t->Picture() >= -1 && t->Picture() < Balloon::Thought::kMaxPictures, "picture indexes are checked");
    const std::vector<std::uint8_t> again = SaveSprite(*balloon);
    // Uses the name the balloon itself reports: if SavedClassName and MakeByName disagreed, the
    // copy would be of another type or missing.
    std::unique_ptr<Balloon::Popup> copy = Balloon::MakeByName(balloon->SavedClassName());
    fuzz::Check(LoadSprite(*copy, again.data(), again.size()), "a loaded balloon saves a record that loads");
    fuzz::Check(SaveSprite(*copy) == again, "and saves the same bytes again");
    for (int tick = 0; tick < 60; ++tick) balloon->Update();
}

// The shared path for pieces with no range checks of their own. It asks that the saved record
// loads again but does not compare the bytes, a weaker promise than OneScreenSprite makes. T needs
// a constructor without arguments, Serialize, Update and dead.
template <typename T>
void OneSprite(const std::uint8_t* data, std::size_t size) {
    Pieces::ClearLoadFailure();
    {
        T sprite;
        if (!LoadSprite(sprite, data, size)) {
            fuzz::Check(!Pieces::LoadFailure().empty(), "a failed load says why");
        } else {
            const std::vector<std::uint8_t> again = SaveSprite(sprite);
            T copy;
            fuzz::Check(LoadSprite(copy, again.data(), again.size()), "a loaded sprite saves a record that loads");
            // Ends early once the sprite is dead, as a finished sprite is not updated further.
            for (int tick = 0; tick < 60 && !sprite.dead; ++tick) sprite.Update();
        }
    }
    Created().clear();
}

void Grid(const std::uint8_t* data, std::size_t size) {
    CauldraGrid grid;
    const bool loaded = Load(grid, data, size);
    fuzz::Check(loaded || !Pieces::LoadFailure().empty(), "a failed load says why");
    // Runs before the return for failed loads, so items left in the grid by a refused record must
    // have valid positions as well. Column and row -1 are accepted, and kLeavingRow is the one
    // other row allowed.
    for (const auto& item : grid.items) {
        fuzz::Check(item->column >= -1 && item->column < CauldraGrid::kColumns, "columns stay on the board");
        fuzz::Check((item->row >= -1 && item->row < CauldraGrid::kRows) || item->row == GridSprite::kLeavingRow,
                    "rows stay on the board");
    }
    if (!loaded) return;
    // RebuildCells reports whether the items fit one to a cell. Two items in the same cell must
    // have been refused during the load, not found here.
    fuzz::Check(grid.RebuildCells(), "a loaded grid has one item a cell");
    const std::vector<std::uint8_t> again = Save(grid);
    CauldraGrid copy;
    fuzz::Check(Load(copy, again.data(), again.size()), "a loaded grid saves a record that loads");
    fuzz::Check(Save(copy) == again, "and saves the same bytes again");
    // Each of the four ticks updates the grid, applies gravity and looks for merges, so later
    // ticks start from boards the earlier ones changed.
    for (int tick = 0; tick < 4; ++tick) {
        grid.Update();
        grid.ApplyGravity();
        grid.AnyMergePossible();
        for (const auto& item : grid.items) {
            CellStep step;
            // Tries a drag to a point 60 right of the item and 7 below it. The loop walks
            // grid.items directly, so UpdateDrag must not add or remove items.
            item->UpdateDrag(item->GetX() + 60, item->GetY() + 7, step);
        }
    }
}

// The play screen's displays save plain blocks, not sprites.
template <typename T>
std::vector<std::uint8_t> SaveDisplay(T& display) {
    FileHandle file = KrMemoryFile::Open();
    display.Serialize(SaveStream(file, false));
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}

// No relink calls here, unlike LoadSprite: these blocks hold no links to other sprites.
template <typename T>
bool LoadDisplay(T& display, const std::uint8_t* data, std::size_t size) {
    return display.Serialize(SaveStream(KrMemoryFile::Open(data, size), true));
}

// Adds nothing to TimerCover; it is the type OneDisplay and the cover seed create without
// arguments.
class FuzzCover : public TimerCover {};

// Step is what one tick means for the display, since these types share no update method. It is
// called 300 times on the first object, after the byte checks.
template <typename T, typename Step>
void OneDisplay(const std::uint8_t* data, std::size_t size, Step step) {
    Pieces::ClearLoadFailure();
    T display;
    if (!LoadDisplay(display, data, size)) {
        fuzz::Check(!Pieces::LoadFailure().empty(), "a failed load says why");
        return;
    }
    const std::vector<std::uint8_t> again = SaveDisplay(display);
    // Stricter than the sprite checks: the save must equal the start of the input. Bytes after the
    // record are allowed, so a 12-byte input holding a 10-byte record passes when its first 10
    // bytes match. The size test comes first because std::equal would otherwise read past the
    // input.
    fuzz::Check(again.size() <= size && std::equal(again.begin(), again.end(), data),
                "a loaded display saves the bytes it read");
    T copy;
    fuzz::Check(LoadDisplay(copy, again.data(), again.size()), "a loaded display saves a record that loads");
    for (int tick = 0; tick < 300; ++tick) step(display);
}

// The timer is saved as a sprite, so it uses the sprite functions and not OneDisplay, and its
// limits are checked after each tick.
void OneTimer(const std::uint8_t* data, std::size_t size) {
    Pieces::ClearLoadFailure();
    GlorpTimer timer;
    if (!LoadSprite(timer, data, size)) {
        fuzz::Check(!Pieces::LoadFailure().empty(), "a failed load says why");
        return;
    }
    const std::vector<std::uint8_t> again = SaveSprite(timer);
    GlorpTimer copy;
    fuzz::Check(LoadSprite(copy, again.data(), again.size()), "a loaded timer saves a record that loads");
    fuzz::Check(SaveSprite(copy) == again, "and saves the same bytes again");
    for (int tick = 0; tick < 300; ++tick) {
        timer.Update();
        // Catches a timer that runs below zero or is refilled past its total; the same tick also
        // checks the clock's place, which must stay between kClockTop and kClockBottom inclusive.
        fuzz::Check(timer.remaining >= 0 && timer.remaining <= timer.total, "the time left stays within the total");
        fuzz::Check(timer.clockY >= GlorpTimer::kClockTop && timer.clockY <= GlorpTimer::kClockBottom,
                    "the clock stays on the meter");
    }
    // Adds time and finishes only after the checked ticks, then updates once more to run the code
    // that follows a finish.
    timer.AddTime(5);
    timer.Finish();
    timer.Update();
}

// which is 0 to 4, the entry's second byte already reduced by 11. The plate has nothing that
// moves, so its step does nothing.
void OneHudRecord(int which, const std::uint8_t* data, std::size_t size) {
    switch (which) {
        case 0: OneDisplay<ScoreDisplay>(data, size, [](ScoreDisplay& d) { d.UpdateTowards(5000); }); break;
        case 1: OneTimer(data, size); break;
        case 2: OneDisplay<FuzzCover>(data, size, [](FuzzCover& c) { c.Animate(); }); break;
        case 3: OneDisplay<ReadySetGo>(data, size, [](ReadySetGo& r) { r.Update(); }); break;
        default: OneDisplay<TuzzleTextDisplay>(data, size, [](TuzzleTextDisplay&) {}); break;
    }
}

// A play-screen sprite: what loads saves a record that loads and saves the
// same bytes again, and runs without harm.
template <typename T>
void OneScreenSprite(const std::uint8_t* data, std::size_t size) {
    Pieces::ClearLoadFailure();
    {
        T sprite;
        if (!LoadSprite(sprite, data, size)) {
            fuzz::Check(!Pieces::LoadFailure().empty(), "a failed load says why");
        } else {
            const std::vector<std::uint8_t> again = SaveSprite(sprite);
            T copy;
            fuzz::Check(LoadSprite(copy, again.data(), again.size()), "a loaded sprite saves a record that loads");
            fuzz::Check(SaveSprite(copy) == again, "and saves the same bytes again");
            // Up to 300 ticks, against 60 in OneSprite, so longer lives can reach their end; a
            // dead sprite stops the loop.
            for (int tick = 0; tick < 300 && !sprite.dead; ++tick) sprite.Update();
        }
    }
    Created().clear();
}

// One tick of the box, used by the fuzz run and by the box's seed. The counter rises first, then
// every 40th count adds a piece before the charge, animation and flight are updated. A counter
// starting at 0 adds pieces at 40, 80 and so on up to 280 within 300 ticks, seven in all.
void StepBox(MysteryBox& box) {
    ++box.state.updateCounter;
    if (box.state.updateCounter % 40 == 0) box.AddPiece();
    box.UpdateCharge();
    box.UpdateAnimation();
    box.UpdatePieceFlight();
    // Problem returns null while the state is valid. Asking after each tick shows the first step
    // that leaves a range, not just the final result.
    fuzz::Check(box.state.Problem() == nullptr, "the box stays within its ranges");
}

// which is 0 to 15 but there are 14 kinds, so 13, 14 and 15 all reach the interference machine.
// The box, the beam and the machine are plain displays and go through OneDisplay; the others are
// sprites.
void OneScreenRecord(int which, const std::uint8_t* data, std::size_t size) {
    switch (which) {
        case 0: OneScreenSprite<PopupPoint>(data, size); break;
        case 1: OneScreenSprite<EarnedPopup>(data, size); break;
        case 2: OneScreenSprite<SuperGlorp>(data, size); break;
        case 3: OneScreenSprite<RowBonus>(data, size); break;
        case 4: OneScreenSprite<ColBonus>(data, size); break;
        case 5: OneScreenSprite<RockSmasherBonus>(data, size); break;
        case 6: OneScreenSprite<BigMergeBonus>(data, size); break;
        case 7: OneScreenSprite<TargetBonus>(data, size); break;
        case 8: OneScreenSprite<TutorialPopup>(data, size); break;
        case 9: OneScreenSprite<FrenzyBonusIndicator>(data, size); break;
        case 10: OneScreenSprite<LILROCK>(data, size); break;
        case 11: OneDisplay<MysteryBox>(data, size, [](MysteryBox& b) { StepBox(b); }); break;
        case 12: OneDisplay<EnergyBeam>(data, size, [](EnergyBeam& b) { ++b.state.updateCounter; }); break;
        default:
            OneDisplay<InterferenceMachine>(data, size, [](InterferenceMachine& m) {
                m.UpdateSlide();
                m.EmitZap();
            });
            break;
    }
}


// ---- The vessel: ball boxes, chambers, the switch look, floors, splashes
// and tube drops (plain records, or sprites).

template <typename T>
std::vector<std::uint8_t> SaveVessel(T& thing) {
    // Used for plain records and sprites alike, so the identities are begun even for a type that
    // has no links.
    KrSprite::BeginSaveIdentities();
    FileHandle file = KrMemoryFile::Open();
    thing.Serialize(SaveStream(file, false));
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}

// The relink pair surrounds the load for the same reason as in LoadSprite; a plain record passes
// through it unchanged.
template <typename T>
bool LoadVessel(T& thing, const std::uint8_t* data, std::size_t size) {
    KrSprite::BeginLoadRelinks();
    const bool ok = thing.Serialize(SaveStream(KrMemoryFile::Open(data, size), true));
    KrSprite::EndLoadRelinks();
    return ok;
}

// Ball boxes are given its address, so it has static lifetime and outlasts each box made here or
// by the seeds.
std::int32_t g_vesselQuota = 200;

// The tube curves a drop follows and the switch word the switch look reads.
void SetUpVessel() {
    // The static makes the set-up run once however often it is called; both OneVesselRecord and
    // VesselSeeds call it, as either may come first.
    static const bool done = [] {
        // Static because the path source hands out raw pointers into this array. As a local it
        // would be gone when the first drop asked for its curve.
        static std::array<std::unique_ptr<KrSmoothParametricFunction>, TubeCurves::kCurves> paths;
        for (int c = 0; c < TubeCurves::kCurves; ++c) paths[static_cast<std::size_t>(c)] = TubeCurves::Build(c);
        TubeCurves::SetPathSource([](int c) { return paths[static_cast<std::size_t>(c)].get(); });
        // The source returns this word's address, so it too must stay alive after the set-up.
        static std::uint32_t word = 0;
        CauldraContext::SetSwitchWordSource([] { return &word; });
        return true;
    }();
    (void)done;
}

// Looks at the balls in each lane. isfinite refuses both infinities and NaN, which would otherwise
// spread through later collision sums without failing a range test.
void CheckBox(BallContainer& box) {
    for (int l = 0; l < BallContainer::kLanes; ++l)
        for (const Ball* b : box.Lane(l))
            fuzz::Check(std::isfinite(b->x) && std::isfinite(b->y) && std::isfinite(b->vx) && std::isfinite(b->vy),
                        "balls keep finite positions and speeds");
    // A margin and not the exact limit: a box with capacity 100 may hold 164 balls, but not 165.
    fuzz::Check(box.BallCount() <= box.Desc().capacity + 64, "a box never holds far more than its capacity");
}

// exact: the record saves the very bytes it was read from (a floor's filler
// bytes are not read; a goal's text and a sprite's engine record may be
// written back in their own form).
template <typename T, typename Make, typename Step>
void OneVessel(const std::uint8_t* data, std::size_t size, Make make, Step step, bool exact = true) {
    Pieces::ClearLoadFailure();
    // make is called instead of a plain constructor because some types need arguments, such as a
    // box's description and quota. The copy below comes from the same call, so both start alike.
    std::unique_ptr<T> thing = make();
    if (!LoadVessel(*thing, data, size)) {
        fuzz::Check(!Pieces::LoadFailure().empty(), "a failed load says why");
        return;
    }
    const std::vector<std::uint8_t> again = SaveVessel(*thing);
    // When exact is false this comparison with the input is skipped, but the one between the two
    // saves below still applies.
    if (exact)
        fuzz::Check(again.size() <= size && std::equal(again.begin(), again.end(), data),
                    "a loaded record saves the bytes it read");
    std::unique_ptr<T> copy = make();
    fuzz::Check(LoadVessel(*copy, again.data(), again.size()), "a loaded record saves a record that loads");
    fuzz::Check(SaveVessel(*copy) == again, "and saves the same bytes again");
    // The loop has no test for dead, since plain records have no such field; the splash and drop
    // steps test it themselves.
    for (int tick = 0; tick < 120; ++tick) step(*thing);
}

// Picks the vessel type and supplies how to make it, how to step it and whether its bytes must
// match the input. which is 0 to 10; the curves and the switch word are set up first because the
// steps read them.
void OneVesselRecord(int which, const std::uint8_t* data, std::size_t size) {
    SetUpVessel();
    // Shared by both kinds of ball box: the balls are checked after each step, so a bad position
    // is caught on the tick that made it.
    auto boxStep = [](BallContainer& b) {
        b.Step();
        CheckBox(b);
    };
    switch (which) {
        case 0:
            OneVessel<BallContainer>(
                data, size, [] { return std::make_unique<BallContainer>(BallContainerDesc::kBallChamber, &g_vesselQuota); },
                boxStep);
            break;
        case 1:
            OneVessel<BallContainer>(
                data, size,
                [] { return std::make_unique<BallContainer>(BallContainerDesc::kSwitchChamber, &g_vesselQuota); }, boxStep);
            break;
        case 2:
            OneVessel<BallProgressChamber>(data, size, [] { return std::make_unique<BallProgressChamber>(); },
                                           [](BallProgressChamber& c) { c.Update(); });
            break;
        case 3:
            OneVessel<FactorySwitchesProgressChamber>(
                data, size, [] { return std::make_unique<FactorySwitchesProgressChamber>(); },
                [](FactorySwitchesProgressChamber& c) { c.Update(); });
            break;
        case 4:
            OneVessel<NullProgressChamber>(data, size, [] { return std::make_unique<NullProgressChamber>(); },
                                           [](NullProgressChamber& c) { c.Update(); });
            break;
        case 5:
            OneVessel<FactoryWiresProgressChamber>(data, size, [] { return std::make_unique<FactoryWiresProgressChamber>(); },
                                                   [](FactoryWiresProgressChamber& c) { c.Update(); });
            break;
        case 6:
            // Passes false for exact, because the goal's text may be saved in another form than it
            // was read.
            OneVessel<FactoryGoalProgressChamber>(
                data, size,
                [] { return std::make_unique<FactoryGoalProgressChamber>(FactoryGoalProgressChamber::Unchecked{}); },
                [](FactoryGoalProgressChamber& c) { c.Update(); }, false);
            break;
        case 7:
            OneVessel<FactorySwitchBaseCauldra>(data, size, [] { return std::make_unique<FactorySwitchBaseCauldra>(); },
                                                [](FactorySwitchBaseCauldra& c) { c.Update(); });
            break;
        case 8:
            OneVessel<CauldraFloor>(data, size, [] { return std::make_unique<CauldraFloor>(); },
                                    [](CauldraFloor& f) { f.UpdateShake(); }, false);
            break;
        case 9:
            OneVessel<SplashBonus>(data, size, [] { return std::make_unique<SplashBonus>(); },
                                   [](SplashBonus& s) {
                                       // A splash that died on an earlier tick is left alone for
                                       // the remaining ones.
                                       if (!s.dead) s.Update();
                                   },
                                   false);
            break;
        default:
            OneVessel<TubeDrop>(data, size, [] { return std::make_unique<TubeDrop>(); },
                                [](TubeDrop& d) {
                                    if (!d.dead) d.Update();
                                },
                                false);
            break;
    }
}

// Seeds: a box part way through filling, each chamber, a switch look with
// timers running, a shaking floor, a splash and a drop; each after the
// selector bytes {7, 128 + which}.
std::vector<std::string> VesselSeeds() {
    SetUpVessel();
    auto seed = [](int which, const std::vector<std::uint8_t>& bytes) {
        std::vector<std::uint8_t> s = bytes;
        // 132 is 12 times 11, so 132 + which is at least 128, which selects the vessel readers,
        // and leaves which as the remainder by 11. For example, 135 gives 3, the switch chamber.
        // The 7 in front gives (7 / 2) % 4 = 3.
        s.insert(s.begin(), {7, static_cast<std::uint8_t>(132 + which)});
        return fuzz::AsString(s);
    };
    std::vector<std::string> seeds;
    {
        BallContainer box(BallContainerDesc::kBallChamber, &g_vesselQuota);
        box.MakeCurrent();
        box.AddBallsOfKind(6, 3);
        // Forty steps let the added balls move before the save, so the record holds balls with
        // speeds and positions under way.
        for (int u = 0; u < 40; ++u) box.Step();
        seeds.push_back(seed(0, SaveVessel(box)));
    }
    {
        BallContainer box(BallContainerDesc::kSwitchChamber, &g_vesselQuota);
        box.AddBallsOfKind(2, 1);
        seeds.push_back(seed(1, SaveVessel(box)));
    }
    {
        BallProgressChamber chamber;
        // The chamber is made without arguments, so the seed links the quota itself before adding
        // balls.
        chamber.link.quota = &g_vesselQuota;
        chamber.AddBallsOfKind(3, 2);
        for (int u = 0; u < 30; ++u) chamber.Update();
        seeds.push_back(seed(2, SaveVessel(chamber)));
    }
    {
        FactorySwitchesProgressChamber chamber;
        seeds.push_back(seed(3, SaveVessel(chamber)));
    }
    {
        NullProgressChamber chamber;
        seeds.push_back(seed(4, SaveVessel(chamber)));
    }
    {
        FactoryWiresProgressChamber meter;
        // Fields are set directly to save a part-filled gauge without running the game up to that
        // point.
        meter.level = 7;
        meter.stepPhase = 3;
        seeds.push_back(seed(5, SaveVessel(meter)));
    }
    {
        FactoryGoalProgressChamber goal{FactoryGoalProgressChamber::Unchecked{}};
        goal.text.SetText(FactoryGoalProgressChamber::GoalText(5, 3, 0));
        goal.shownPoints = 40;
        seeds.push_back(seed(6, SaveVessel(goal)));
    }
    {
        FactorySwitchBaseCauldra look;
        // One arm timer and one lock timer run at different places, so the record shows both
        // arrays with non-zero entries.
        look.armTimers[1] = 100;
        look.lockTimers[4] = 20;
        seeds.push_back(seed(7, SaveVessel(look)));
    }
    {
        CauldraFloor floor;
        floor.StartShake(2.0f);
        // One update after the start, so the saved shake is under way and not at its first
        // position.
        floor.UpdateShake();
        seeds.push_back(seed(8, SaveVessel(floor)));
    }
    {
        SplashBonus splash;
        splash.Start(nullptr, 90, 300);
        splash.Update();
        seeds.push_back(seed(9, SaveVessel(splash)));
    }
    {
        TubeDrop drop;
        drop.Setup(4, TubeCurves::kSwirly, 7.5f, 42.0f);
        drop.slot = 2;
        // Moves the drop one tick along its curve before the save; this needs the path source from
        // SetUpVessel.
        drop.Update();
        seeds.push_back(seed(10, SaveVessel(drop)));
    }
    Created().clear();
    return seeds;
}

}  // namespace

// Byte 0 picks the group: even is a grid, and for odd values (byte / 2) % 4 gives 0 a merge, 1 a
// tuzzle, 2 the pieces and displays, 3 the play screen and the vessel. So 1, 3, 5 and 7 are the
// smallest odd bytes for the four. The last two groups need a second byte, and an input without it
// does nothing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Runs once per process, as the clock and the sink are global. The clock is static because the
    // clock source keeps its address.
    static const bool sinkSet = [] {
        // A talker's clock saves its start: a still clock saves the same bytes twice.
        static platform::ManualClock clock(1000);
        platform::SetClockSource(&clock);
        // The sink takes ownership of objects made by pieces, so that they live until the reader
        // empties Created.
        Pieces::SetObjectSink([](std::unique_ptr<GameSprite> o) { Created().push_back(std::move(o)); });
        return true;
    }();
    (void)sinkSet;
    if (data[0] % 2 == 0) {
        Grid(data + 1, size - 1);
    } else if ((data[0] / 2) % 4 == 0) {
        Merge(data + 1, size - 1);
    } else if ((data[0] / 2) % 4 == 1) {
        OneTuzzle(data + 1, size - 1);
    } else if ((data[0] / 2) % 4 == 3) {
        // 128 or more goes to the vessel and less to the play screen, where the remainder by 16
        // picks the record: 20 gives 4, a column bonus, while 143 gives 143 % 11 = 0, a ball box.
        if (size >= 2 && data[1] >= 128)
            OneVesselRecord(data[1] % 11, data + 2, size - 2);
        else if (size >= 2)
            OneScreenRecord(data[1] % 16, data + 2, size - 2);
        // Emptied here as well, since the display and vessel readers do not do it themselves. The
        // objects under test are gone by now.
        Created().clear();
    } else if (size >= 2) {
        // Taken by 32, so 37 picks the same reader as 5.
        switch (data[1] % 32) {
            case 0: OneBalloon(false, data + 2, size - 2); break;
            case 1: OneBalloon(true, data + 2, size - 2); break;
            case 2: OneSprite<DownScrubber>(data + 2, size - 2); break;
            case 3: OneSprite<SideScrubber>(data + 2, size - 2); break;
            case 4: OneSprite<FunnelSlider>(data + 2, size - 2); break;
            case 5: OneSprite<DyingRockonGrunt>(data + 2, size - 2); break;
            case 6: OneSprite<DyingRockonGlutton>(data + 2, size - 2); break;
            case 7: OneSprite<StackingRockonGrunt>(data + 2, size - 2); break;
            case 8: OneSprite<StackingRockonWarrior>(data + 2, size - 2); break;
            case 9: OneSprite<StackingMiner>(data + 2, size - 2); break;
            case 10: OneSprite<RockonWarrior>(data + 2, size - 2); break;
            case 11:
            case 12:
            case 13:
            case 14:
            // Values 11 to 15 are passed on as 0 to 4. The remainder by 16 equals the one by 32
            // for these cases.
            case 15: OneHudRecord(data[1] % 16 - 11, data + 2, size - 2); break;
            case 16: OneSprite<ExplodingTuzzle>(data + 2, size - 2); break;
            case 17: OneSprite<ColorblastTuzzle>(data + 2, size - 2); break;
            case 18: OneSprite<GlorpmassTuzzle>(data + 2, size - 2); break;
            case 19: OneSprite<GlorpmassTuzzle::Sprayer>(data + 2, size - 2); break;
            case 20: OneSprite<ClockBonus>(data + 2, size - 2); break;
            case 21: OneSprite<Miner>(data + 2, size - 2); break;
            case 22: OneSprite<DyingMiner>(data + 2, size - 2); break;
            case 23: OneSprite<SunshineTuzzle>(data + 2, size - 2); break;
            case 24: OneSprite<SunshineClearer>(data + 2, size - 2); break;
            case 25: OneSprite<DyingSunshineTuzzle>(data + 2, size - 2); break;
            case 26: OneSprite<ExcessGlorpBall>(data + 2, size - 2); break;
            case 27: OneSprite<Coin>(data + 2, size - 2); break;
            // 28 to 31 have no record and are ignored.
            default: break;
        }
        // The count is shared by all stackers and outlives them. Without this reset, one input's
        // stacking would change how the next one behaves, and a failure could not be repeated from
        // its file alone.
        Stacker::StackCount() = 0;
    }
    return 0;
}

// A small board saved by the grid itself (a resting item, a coin, a shoved
// item and one that is leaving) and a merge halfway through.
std::vector<std::string> FuzzSeeds() {
    CauldraGrid grid;
    // Cells are 80 wide from (217, 68), so column 1 starts at x 297. Other seeds below use the
    // same numbers for their positions.
    grid.grid_x_origin = 217;
    grid.grid_y_origin = 68;
    grid.square_size = 80;
    grid.tuzzle_merges = 15;
    grid.allow_diagonal_merges = true;
    grid.ApplyGeometry();
    grid.PlaceItem(NewItem(PieceType::Tuzzle), GridCell{0, 5});
    grid.PlaceItem(NewItem(PieceType::Coin), GridCell{1, 5});
    GameItem* pulled = grid.PlaceItem(NewItem(PieceType::Tuzzle), GridCell{1, 4});
    pulled->StartShove(1, 0, 6);
    // One update into a shove given 6 as its last argument, so the offset and the remaining shove
    // are both in the save.
    pulled->Update();
    grid.PlaceItem(NewItem(PieceType::Miner), GridCell{5, 5})->LeaveGrid(grid);
    std::vector<std::uint8_t> gridSeed = Save(grid);
    // An even first byte sends the record to Grid.
    gridSeed.insert(gridSeed.begin(), 0);

    GlorpMerge merge;
    // The two points are one square apart: 297 is 217 + 80.
    merge.Start(GridCell{2, 2}, KrPoint{217, 68}, KrPoint{297, 68}, GridCell{1, 2}, kBlue, 2);
    for (int tick = 0; tick < 8; ++tick) merge.Update();
    std::vector<std::uint8_t> mergeSeed = SaveMerge(merge);
    // 1 is odd and 1 / 2 is 0, which selects Merge.
    mergeSeed.insert(mergeSeed.begin(), 1);

    // A grown tuzzle in its colour flash, blinking, with a thought balloon.
    Pieces::SetObjectSink([](std::unique_ptr<GameSprite> o) { Created().push_back(std::move(o)); });
    // Declared outside the block so the bytes outlast the tuzzle. The sink was set just above
    // because the seeds may be built before the entry has run.
    std::vector<std::uint8_t> tuzzleSeed;
    {
        Tuzzle tuzzle(kRainbow, 2);
        tuzzle.PlayBlink(1);
        tuzzle.StartColourFlash();
        for (int tick = 0; tick < 5; ++tick) tuzzle.Update();
        // Called after the updates, so the balloon is new when the tuzzle is saved. The save must
        // happen inside the block, while the balloon in Created still exists.
        tuzzle.Think(40);
        tuzzleSeed = SaveSprite(tuzzle);
    }
    Created().clear();
    // 3 / 2 is 1, which selects OneTuzzle.
    tuzzleSeed.insert(tuzzleSeed.begin(), 3);

    Balloon::Phrase phrase;
    phrase.Say("HELLO<BR>THERE", 700, 200, true);
    for (int tick = 0; tick < 12; ++tick) phrase.Update();
    std::vector<std::uint8_t> phraseSeed = SaveSprite(phrase);
    // 5 / 2 is 2, the group with a second selector; the number after the 5 is the case in the
    // entry's switch and must follow it if the cases are renumbered.
    phraseSeed.insert(phraseSeed.begin(), {5, 0});
    Balloon::Thought thought;
    thought.Show(300, 200, true);
    std::vector<std::uint8_t> thoughtSeed = SaveSprite(thought);
    thoughtSeed.insert(thoughtSeed.begin(), {5, 1});
    DownScrubber down;
    down.Start(217 + 80, 68, kGreen, 1, 2);
    for (int tick = 0; tick < 10; ++tick) down.Update();
    std::vector<std::uint8_t> downSeed = SaveSprite(down);
    downSeed.insert(downSeed.begin(), {5, 2});
    SideScrubber side;
    // The middle of column 2 and row 1: 217 + 2 * 80 + 40 = 417 across and 68 + 80 + 40 = 188
    // down.
    side.Start(217 + 200, 68 + 120, kBlue, 1, 2, Scrubber::kLeft);
    std::vector<std::uint8_t> sideSeed = SaveSprite(side);
    sideSeed.insert(sideSeed.begin(), {5, 3});
    FunnelSlider funnel;
    funnel.Setup(kRed, 3, 1);
    for (int tick = 0; tick < 31; ++tick) funnel.Update();
    std::vector<std::uint8_t> funnelSeed = SaveSprite(funnel);
    funnelSeed.insert(funnelSeed.begin(), {5, 4});
    // A dying rockon in mid-fall, a stacking rockon in mid-hop, a stacking
    // miner in its smash and an armoured rockon with a busted helmet.
    DyingRockonGlutton dying;
    dying.Start(300, 200);
    for (int tick = 0; tick < 30; ++tick) dying.Update();
    std::vector<std::uint8_t> dyingSeed = SaveSprite(dying);
    dyingSeed.insert(dyingSeed.begin(), {5, 6});
    StackingRockonWarrior stacking;
    // 448, nine to the left of where column 3 starts (457).
    stacking.posX = 217 + 3 * 80 - 9;
    stacking.posY = 445;
    stacking.Advance();
    for (int tick = 0; tick < 20; ++tick) stacking.Update();
    std::vector<std::uint8_t> stackingSeed = SaveSprite(stacking);
    stackingSeed.insert(stackingSeed.begin(), {5, 8});
    StackingMiner miner;
    miner.posX = 719;
    miner.posY = 389;
    miner.level = 0;
    miner.stacked = true;
    // Called by hand after setting the level and the stacked flag, since no stack is running here
    // to do it.
    miner.OnStacked();
    for (int tick = 0; tick < 12; ++tick) miner.Update();
    std::vector<std::uint8_t> minerSeed = SaveSprite(miner);
    minerSeed.insert(minerSeed.begin(), {5, 9});
    RockonWarrior rockon;
    // The helmet and armour are given before Kill and the two Act calls, so the hits fall on a
    // protected rockon and the save includes the damaged protection.
    rockon.GiveRubberHelmet(false);
    rockon.GiveArmour();
    rockon.Kill(2);
    rockon.Act();
    rockon.Act();
    for (int tick = 0; tick < 9; ++tick) rockon.Update();
    std::vector<std::uint8_t> rockonSeed = SaveSprite(rockon);
    rockonSeed.insert(rockonSeed.begin(), {5, 10});
    // Leaves the count as the entry leaves it, so building seeds does not affect the first input
    // that runs.
    Stacker::StackCount() = 0;
    Created().clear();
    // A score panel, a timer refilling after added time, a cover halfway
    // in, a countdown at SET and a title plate.
    ScoreDisplay score;
    score.SetPos(20, 540);
    score.shown = 12345;
    std::vector<std::uint8_t> scoreSeed = SaveDisplay(score);
    scoreSeed.insert(scoreSeed.begin(), {5, 11});
    GlorpTimer timer;
    timer.Init(7500);
    // The timer is finished and run for 400 ticks, then frozen for a tick; the time is added last,
    // with no update after it, so the save catches the refill at its start.
    timer.Finish();
    for (int tick = 0; tick < 400; ++tick) timer.Update();
    timer.freezeCountdown = 30;
    timer.Update();
    timer.AddTime(2);
    std::vector<std::uint8_t> timerSeed = SaveSprite(timer);
    timerSeed.insert(timerSeed.begin(), {5, 12});
    FuzzCover cover;
    cover.Begin(TimerRotatingCover::kShowing, false, 2, true);
    for (int tick = 0; tick < 12; ++tick) cover.Animate();
    std::vector<std::uint8_t> coverSeed = SaveDisplay(cover);
    coverSeed.insert(coverSeed.begin(), {5, 13});
    ReadySetGo countdown;
    countdown.Restart();
    for (int tick = 0; tick < 100; ++tick) countdown.Update();
    std::vector<std::uint8_t> countdownSeed = SaveDisplay(countdown);
    countdownSeed.insert(countdownSeed.begin(), {5, 14});
    TuzzleTextDisplay plate;
    plate.SetPlate(11, 40, 30, 50);
    plate.SetText("GOAL 3 OF 6");
    std::vector<std::uint8_t> plateSeed = SaveDisplay(plate);
    plateSeed.insert(plateSeed.begin(), {5, 15});
    // An exploding tuzzle in mid-blast, a colour blast zapping, a shrinking
    // glorp mass with its sprayer in mid-spray, a clock in its second bulge,
    // a smashing miner and a tumbling dying miner.
    std::vector<std::string> pieceSeeds;
    {
        // Owns the board for the triggered pieces below. The block ends before Created is emptied,
        // so the board's items are destroyed before the objects they may point at.
        RecordingPlayingBase seedPlaying;
        CauldraGrid& board = seedPlaying.grid;
        // Puts {5, which} in front of the record. The first selector is fixed, so this helper
        // suits the cases of the entry's second switch only.
        const auto seed = [&](GameSprite& sprite, std::uint8_t which) {
            std::vector<std::uint8_t> bytes = SaveSprite(sprite);
            bytes.insert(bytes.begin(), {5, which});
            pieceSeeds.push_back(fuzz::AsString(bytes));
        };
        // PlaceItem returns the base type; the cast is valid because the item was created as this
        // class in the same expression. The board owns it, so the pointer is good while the board
        // keeps the item.
        auto* exploding = static_cast<ExplodingTuzzle*>(board.PlaceItem(std::make_unique<ExplodingTuzzle>(), {2, 2}));
        exploding->Trigger(nullptr);
        for (int tick = 0; tick < 19; ++tick) exploding->Update();
        seed(*exploding, 16);
        // A blue tuzzle on the board gives the blast something to match: the partner below is blue
        // too, but is never placed on the board.
        board.PlaceItem(std::make_unique<Tuzzle>(kBlue, 0), {4, 4});
        auto* blast = static_cast<ColorblastTuzzle*>(board.PlaceItem(std::make_unique<ColorblastTuzzle>(), {0, 0}));
        Tuzzle partner(kBlue, 0);
        blast->Trigger(&partner);
        for (int tick = 0; tick < 23; ++tick) blast->Update();
        seed(*blast, 17);
        auto* mass = static_cast<GlorpmassTuzzle*>(board.PlaceItem(std::make_unique<GlorpmassTuzzle>(), {5, 0}));
        // Killed first and then run for 30 ticks, so the saved block is part way through
        // shrinking.
        mass->Kill(2);
        for (int tick = 0; tick < 30; ++tick) mass->Update();
        seed(*mass, 18);
        GlorpmassTuzzle::Sprayer sprayer(8, true, 3, 3);
        sprayer.Start();
        for (int tick = 0; tick < 27; ++tick) sprayer.Update();
        seed(sprayer, 19);
        auto* clock = static_cast<ClockBonus*>(board.PlaceItem(std::make_unique<ClockBonus>(), {1, 5}));
        for (int tick = 0; tick < 200; ++tick) clock->Update();
        seed(*clock, 20);
        // The grunt stands one row below the miner, in the same column, and is placed before Act
        // so the miner finds it there.
        board.PlaceItem(NewItem(PieceType::RockonGrunt), {3, 5});
        auto* miner = static_cast<Miner*>(board.PlaceItem(std::make_unique<Miner>(), {3, 4}));
        miner->Act();
        for (int tick = 0; tick < 20; ++tick) miner->Update();
        seed(*miner, 21);
        DyingMiner dyingMiner;
        dyingMiner.Start(300, 200);
        for (int tick = 0; tick < 17; ++tick) dyingMiner.Update();
        seed(dyingMiner, 22);
    }
    Created().clear();
    std::vector<std::string> seeds = {fuzz::AsString(gridSeed),    fuzz::AsString(mergeSeed),    fuzz::AsString(tuzzleSeed),
            fuzz::AsString(phraseSeed),  fuzz::AsString(thoughtSeed),  fuzz::AsString(downSeed),
            fuzz::AsString(sideSeed),    fuzz::AsString(funnelSeed),   fuzz::AsString(dyingSeed),
            fuzz::AsString(stackingSeed), fuzz::AsString(minerSeed),   fuzz::AsString(rockonSeed),
            fuzz::AsString(scoreSeed),   fuzz::AsString(timerSeed),    fuzz::AsString(coverSeed),
            fuzz::AsString(countdownSeed), fuzz::AsString(plateSeed)};
    seeds.insert(seeds.end(), pieceSeeds.begin(), pieceSeeds.end());
    // The play screen's records: each popup part way through its life, a
    // debris bit in flight, a box whose prize is flying, a hot beam and a
    // machine half way up.
    const auto screenSeed = [&](int which, std::vector<std::uint8_t> bytes) {
        // 7 selects the play-screen group, and which stays below 128, so the entry does not take
        // it for a vessel.
        bytes.insert(bytes.begin(), {7, static_cast<std::uint8_t>(which)});
        seeds.push_back(fuzz::AsString(bytes));
    };
    {
        PopupPoint point;
        point.block.points = 1250;
        for (int tick = 0; tick < 30; ++tick) point.Update();
        screenSeed(0, SaveSprite(point));
        EarnedPopup earned;
        earned.block.coins = 25;
        // The delay is set before the ticks, so the 60 updates cover the wait of 4 and some of the
        // popup's life after it.
        earned.block.delay = 4;
        for (int tick = 0; tick < 60; ++tick) earned.Update();
        screenSeed(1, SaveSprite(earned));
        SuperGlorp super;
        super.Setup(400, 300, SuperGlorp::kMega);
        for (int tick = 0; tick < 20; ++tick) super.Update();
        screenSeed(2, SaveSprite(super));
        RowBonus row;
        row.Setup(2, 1);
        for (int tick = 0; tick < 20; ++tick) row.Update();
        screenSeed(3, SaveSprite(row));
        ColBonus col;
        col.Setup(4, -1);
        // Saved straight after Setup with no updates, unlike the row bonus, so a record at its
        // very first state is in the corpus too.
        screenSeed(4, SaveSprite(col));
        RockSmasherBonus rock;
        rock.Setup(KrPoint{300, 250}, 2);
        for (int tick = 0; tick < 10; ++tick) rock.Update();
        screenSeed(5, SaveSprite(rock));
        BigMergeBonus merge;
        merge.Setup(KrPoint{320, 240});
        for (int tick = 0; tick < 55; ++tick) merge.Update();
        screenSeed(6, SaveSprite(merge));
        TargetBonus target;
        target.block.column = 3;
        target.block.life = 400;
        for (int tick = 0; tick < 45; ++tick) target.Update();
        screenSeed(7, SaveSprite(target));
        TutorialPopup tutorial;
        tutorial.Setup(1, 400, 300);
        for (int tick = 0; tick < 20; ++tick) tutorial.Update();
        // Closed after 20 updates and then saved, so the record holds a pointer on its way out.
        tutorial.Close();
        screenSeed(8, SaveSprite(tutorial));
        FrenzyBonusIndicator frenzy;
        frenzy.block.coinsCounted = 36;
        frenzy.block.celebrating = true;
        frenzy.StartCelebration();
        for (int tick = 0; tick < 40; ++tick) frenzy.Update();
        screenSeed(9, SaveSprite(frenzy));
        LILROCK bit;
        // The bounce settings are filled in before Launch and the flight that uses them.
        bit.block.bounce = true;
        bit.block.bounceLine = 138;
        bit.Launch(nullptr, 1.0, 700, 300);
        for (int tick = 0; tick < 12; ++tick) bit.Update();
        screenSeed(10, SaveSprite(bit));
        MysteryBox box;
        for (int i = 0; i < 9; ++i) box.AddPiece();
        // Nine pieces are already in; 400 steps add ten more, one for each multiple of 40. StepBox
        // checks the state as it goes, so a fault in the box would show while the seed is being
        // built.
        for (int tick = 0; tick < 400; ++tick) StepBox(box);
        screenSeed(11, SaveDisplay(box));
        EnergyBeam beam;
        beam.SetUpArcade();
        beam.SetLevel(5);
        // A counter well away from zero, as the beam's step does nothing but raise it.
        beam.state.updateCounter = 1234;
        screenSeed(12, SaveDisplay(beam));
        InterferenceMachine machine;
        machine.StartSlide();
        for (int tick = 0; tick < 60; ++tick) machine.UpdateSlide();
        screenSeed(13, SaveDisplay(machine));
    }
    Created().clear();
    // A burning shining sunshine, a clearer, a dying sunshine in its lift, a
    // ball on its chute with a wall and a stair, and a five-coin coin.
    const auto sunshineSeed = [&](int which, std::vector<std::uint8_t> bytes) {
        // The same prefix as the other pieces, with cases 23 to 27 of the entry's switch.
        bytes.insert(bytes.begin(), {5, static_cast<std::uint8_t>(which)});
        seeds.push_back(fuzz::AsString(bytes));
    };
    {
        SunshineTuzzle sunshine;
        // The cell is set directly because this sunshine is not placed on a board.
        sunshine.column = 2;
        sunshine.row = 3;
        sunshine.Block().growth = 2;
        sunshine.Block().burnTicks = 17;
        sunshine.Block().shining = true;
        for (int tick = 0; tick < 3; ++tick) sunshine.Update();
        sunshineSeed(23, SaveSprite(sunshine));
        SunshineClearer clearer;
        clearer.Start(400, 300, 8);
        for (int tick = 0; tick < 12; ++tick) clearer.Update();
        sunshineSeed(24, SaveSprite(clearer));
        DyingSunshineTuzzle dying;
        // Starts from the sunshine above, which must still exist here; it has been saved already,
        // so nothing done to it now reaches its own seed.
        dying.Start(sunshine, true);
        for (int tick = 0; tick < 30; ++tick) dying.Update();
        sunshineSeed(25, SaveSprite(dying));
        ExcessGlorpBall ball;
        ball.Launch(kOrange);
        // Physics is switched on before the obstacles are added and the ticks run, so the ball is
        // moving when saved. The ball takes ownership of the wall and the stair.
        ball.Physics().running = true;
        ball.AddObstacle(std::make_unique<Physical::Wall>(4, 600, 0.75));
        ball.AddObstacle(std::make_unique<Physical::Stair>(450, 0.5));
        for (int tick = 0; tick < 5; ++tick) ball.Update();
        sunshineSeed(26, SaveSprite(ball));
        Coin coin;
        coin.fiveCoin = true;
        sunshineSeed(27, SaveSprite(coin));
    }
    {
        // Added last; these carry their own selector bytes, so they go in without a helper.
        const std::vector<std::string> vessel = VesselSeeds();
        seeds.insert(seeds.end(), vessel.begin(), vessel.end());
    }
    return seeds;
}
