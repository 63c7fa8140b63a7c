// The play vessel's saved blocks.  The first byte % 11 picks the reader, the
// rest is its input: a ball box of the ball chamber, a ball box of the switch
// chamber, the ball chamber, the switch chamber, the empty chamber, the
// sunshine gauge, the goal gauge, the switch look's countdowns, a floor, a
// milestone splash and a tube drop.  What loads must save a record that loads
// and saves the same bytes again (a floor's three filler bytes are not
// read), and must run a few updates without harm.

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/serial_sprite.h"
#include "foundation/files/memory_file.h"
#include "foundation/files/save_stream.h"
#include "fuzz/fuzz_target.h"
#include "game/pieces/balloon.h"
#include "game/pieces/pieces_context.h"
#include "game/screen/ball_container.h"
#include "game/screen/cauldra_parts.h"
#include "game/screen/progress_chamber.h"
#include "game/screen/tube_drops.h"

namespace {

// Takes a saved record of one vessel part through load, save, load into a second object and save
// again, then steps the first object. The entry picks the type from the first byte and One does
// the same work for each, with callbacks that build and step the object. Save and Load each start
// their own identity or relink pass before Serialize. Setup installs the process-wide sources and
// is called first by both the entry and the seeds.
template <typename T>
std::vector<std::uint8_t> Save(T& thing) {
    KrSprite::BeginSaveIdentities();
    FileHandle file = KrMemoryFile::Open();
    thing.Serialize(SaveStream(file, false));
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}

// The result is held until EndLoadRelinks has run, so the relink pass is closed after a failed
// load too and is not left open for the next one.
template <typename T>
bool Load(T& thing, const std::uint8_t* data, std::size_t size) {
    KrSprite::BeginLoadRelinks();
    const bool ok = thing.Serialize(SaveStream(KrMemoryFile::Open(data, size), true));
    KrSprite::EndLoadRelinks();
    return ok;
}

// Runs after every step of a box, so a speed that becomes infinite or NaN is caught on the tick
// where it happens and not at the end.
void CheckBox(BallContainer& box) {
    for (int l = 0; l < BallContainer::kLanes; ++l)
        for (const Ball* b : box.Lane(l))
            fuzz::Check(std::isfinite(b->x) && std::isfinite(b->y) && std::isfinite(b->vx) && std::isfinite(b->vy),
                        "balls keep finite positions and speeds");
    // The 64 is slack: a box may go somewhat over its capacity, but a count that keeps growing
    // over the ticks is caught.
    fuzz::Check(box.BallCount() <= box.Desc().capacity + 64, "a box never holds far more than its capacity");
}

// The caller passes exact as false for types whose saved record may differ from the input, such as
// the floor with its unread filler bytes. For those, the comparison of the two saves below is what
// tests the round trip.
template <typename T, typename Make, typename Step>
void One(const std::uint8_t* data, std::size_t size, Make make, Step step, bool exact = true) {
    // The reason for a failure is kept outside the object. Without clearing it, text left by an
    // earlier input would satisfy the check that a failed load says why.
    Pieces::ClearLoadFailure();
    std::unique_ptr<T> thing = make();
    if (!Load(*thing, data, size)) {
        fuzz::Check(!Pieces::LoadFailure().empty(), "a failed load says why");
        return;
    }
    // Saved before any step, as stepping changes the state and the record could no longer be
    // compared with the input.
    const std::vector<std::uint8_t> again = Save(*thing);
    // The size test must come first, because std::equal reads again.size() bytes from data. Input
    // may be longer than the record: 50 bytes pass for a record of 40 if the first 40 agree.
    if (exact) fuzz::Check(again.size() <= size && std::equal(again.begin(), again.end(), data), "a loaded record saves the bytes it read");
    std::unique_ptr<T> copy = make();
    fuzz::Check(Load(*copy, again.data(), again.size()), "a loaded record saves a record that loads");
    fuzz::Check(Save(*copy) == again, "and saves the same bytes again");
    // Only the first object is stepped, and only after the comparisons are done.
    for (int tick = 0; tick < 120; ++tick) step(*thing);
}

// Boxes are given the address of this quota, so it must outlive them. It is not set back to 200
// between inputs.
std::int32_t g_quota = 200;

// Owns the curves for the rest of the process, which keeps the raw pointers given out by the path
// source valid.
std::array<std::unique_ptr<KrSmoothParametricFunction>, TubeCurves::kCurves>& Paths() {
    static std::array<std::unique_ptr<KrSmoothParametricFunction>, TubeCurves::kCurves> paths;
    return paths;
}

void Setup() {
    // The initialiser of a static runs once, so later calls to Setup do nothing and the curves and
    // sources stay in place for all inputs.
    static const bool done = [] {
        for (int c = 0; c < TubeCurves::kCurves; ++c) Paths()[static_cast<std::size_t>(c)] = TubeCurves::Build(c);
        TubeCurves::SetPathSource([](int c) { return Paths()[static_cast<std::size_t>(c)].get(); });
        // The sink takes ownership and keeps nothing, so an object handed to it is destroyed as
        // the call returns.
        Pieces::SetObjectSink([](std::unique_ptr<GameSprite>) {});
        // Static because the source returns its address, which is used after this initialiser has
        // ended.
        static std::uint32_t word = 0;
        CauldraContext::SetSwitchWordSource([] { return &word; });
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Setup();
    const std::uint8_t* in = data + 1;
    const std::size_t n = size - 1;
    auto boxStep = [](BallContainer& b) {
        b.Step();
        CheckBox(b);
    };
    // For example 25 % 11 is 3, the switch chamber. The remainder 10 has no case of its own and
    // falls to default, the tube drop.
    switch (data[0] % 11) {
        case 0:
            One<BallContainer>(in, n, [] { return std::make_unique<BallContainer>(BallContainerDesc::kBallChamber, &g_quota); },
                               boxStep);
            break;
        case 1:
            One<BallContainer>(in, n, [] { return std::make_unique<BallContainer>(BallContainerDesc::kSwitchChamber, &g_quota); },
                               boxStep);
            break;
        case 2:
            One<BallProgressChamber>(in, n, [] { return std::make_unique<BallProgressChamber>(); },
                                     [](BallProgressChamber& c) { c.Update(); });
            break;
        case 3:
            One<FactorySwitchesProgressChamber>(in, n, [] { return std::make_unique<FactorySwitchesProgressChamber>(); },
                                                [](FactorySwitchesProgressChamber& c) { c.Update(); });
            break;
        case 4:
            One<NullProgressChamber>(in, n, [] { return std::make_unique<NullProgressChamber>(); },
                                     [](NullProgressChamber& c) { c.Update(); });
            break;
        case 5:
            One<FactoryWiresProgressChamber>(in, n, [] { return std::make_unique<FactoryWiresProgressChamber>(); },
                                             [](FactoryWiresProgressChamber& c) { c.Update(); });
            break;
        case 6:
            One<FactoryGoalProgressChamber>(
                in, n,
                [] { return std::make_unique<FactoryGoalProgressChamber>(FactoryGoalProgressChamber::Unchecked{}); },
                [](FactoryGoalProgressChamber& c) { c.Update(); }, false);
            break;
        case 7:
            One<FactorySwitchBaseCauldra>(in, n, [] { return std::make_unique<FactorySwitchBaseCauldra>(); },
                                          [](FactorySwitchBaseCauldra& c) { c.Update(); });
            break;
        case 8:
            One<CauldraFloor>(in, n, [] { return std::make_unique<CauldraFloor>(); },
                              [](CauldraFloor& f) { f.UpdateShake(); }, false);
            break;
        case 9:
            One<SplashBonus>(in, n, [] { return std::make_unique<SplashBonus>(); }, [](SplashBonus& s) {
                // An update may mark the splash dead before the 120 ticks are over; it is not
                // updated after that.
                if (!s.dead) s.Update();
            }, false);
            break;
        default:
            One<TubeDrop>(in, n, [] { return std::make_unique<TubeDrop>(); }, [](TubeDrop& d) {
                if (!d.dead) d.Update();
            }, false);
            break;
    }
    return 0;
}

// A box part way through filling (with a disabled ball), each chamber, a
// switch look with timers running, a shaking floor, a splash and a drop.
std::vector<std::string> FuzzSeeds() {
    // Needed here as well, since the seeds can be asked for before any input has run, as when they
    // are only written to files.
    Setup();
    // Puts the selector byte in front of the record, so which must equal the case that reads this
    // type. A change in the switch order has to be made here too.
    auto seed = [](std::uint8_t which, const std::vector<std::uint8_t>& bytes) {
        std::vector<std::uint8_t> s = bytes;
        s.insert(s.begin(), which);
        return fuzz::AsString(s);
    };
    std::vector<std::string> seeds;
    {
        BallContainer box(BallContainerDesc::kBallChamber, &g_quota);
        box.MakeCurrent();
        box.AddBallsOfKind(6, 3);
        // Steps before saving, so that the record holds balls that have already been moved and not
        // only the state just after adding.
        for (int u = 0; u < 40; ++u) box.Step();
        seeds.push_back(seed(0, Save(box)));
    }
    {
        BallContainer box(BallContainerDesc::kSwitchChamber, &g_quota);
        box.AddBallsOfKind(2, 1);
        seeds.push_back(seed(1, Save(box)));
    }
    {
        BallProgressChamber chamber;
        // This chamber is built without a quota, so the link is set by hand before balls are
        // added.
        chamber.link.quota = &g_quota;
        chamber.AddBallsOfKind(3, 2);
        for (int u = 0; u < 30; ++u) chamber.Update();
        seeds.push_back(seed(2, Save(chamber)));
    }
    {
        FactorySwitchesProgressChamber chamber;
        seeds.push_back(seed(3, Save(chamber)));
    }
    {
        NullProgressChamber chamber;
        seeds.push_back(seed(4, Save(chamber)));
    }
    {
        FactoryWiresProgressChamber meter;
        // Values other than zero make the level and the phase show in the record.
        meter.level = 7;
        meter.stepPhase = 3;
        seeds.push_back(seed(5, Save(meter)));
    }
    {
        FactoryGoalProgressChamber goal{FactoryGoalProgressChamber::Unchecked{}};
        goal.text.SetText(FactoryGoalProgressChamber::GoalText(5, 3, 0));
        goal.shownPoints = 40;
        seeds.push_back(seed(6, Save(goal)));
    }
    {
        FactorySwitchBaseCauldra look;
        look.armTimers[1] = 100;
        look.lockTimers[4] = 20;
        seeds.push_back(seed(7, Save(look)));
    }
    {
        CauldraFloor floor;
        // Started and then updated once, so the floor is saved with its shake under way.
        floor.StartShake(2.0f);
        floor.UpdateShake();
        seeds.push_back(seed(8, Save(floor)));
    }
    {
        SplashBonus splash;
        splash.Start(nullptr, 90, 300);
        splash.Update();
        seeds.push_back(seed(9, Save(splash)));
    }
    {
        TubeDrop drop;
        // The drop is given a curve, a slot and one update before it is saved, so the seed is a
        // drop in motion.
        drop.Setup(4, TubeCurves::kSwirly, 7.5f, 42.0f);
        drop.slot = 2;
        drop.Update();
        seeds.push_back(seed(10, Save(drop)));
    }
    return seeds;
}
