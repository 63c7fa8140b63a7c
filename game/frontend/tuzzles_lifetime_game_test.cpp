// Two applications, one after the other, in one process: what the pieces of
// a kind share (animation lists over the image bank's strips, the clock's
// and the balloons' pictures, the scaly letters, figures read from the grid)
// is made by each application from its own members, and nothing the first
// one made is handed to the second once the first is gone.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/app/overlays.h"
#include "game/pieces/balloon.h"
#include "game/pieces/clock_bonus.h"
#include "game/pieces/glorp_mass.h"
#include "game/pieces/miner.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/scrubber.h"
#include "game/pieces/stacker.h"
#include "game/playing/playing.h"
#include "game/screen/scaly_letters.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::Frame;
using game_testing::GameHarness;

// Whether the overlay is a member of the bank (lies inside it).
bool InBank(const KrTiledOverlay* strip, const Overlays& bank) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(strip);
    const auto* first = reinterpret_cast<const std::uint8_t*>(&bank);
    return at >= first && at < first + sizeof(Overlays);
}

bool IsClockPicture(const KrTiledOverlay* strip) {
    for (const char* file : {ClockBonus::kClockStrip, ClockBonus::kBreakingStrip})
        if (strip == ClockBonus::OwnPicture(file)) return true;
    return false;
}

// What one application showed of the scene, and what it found wrong.
struct Round {
    Frame scene;
    std::vector<std::string> foreign;  // list strips that are not this application's
    int stacked = 0;
    bool thought = false;
    bool spoke = false;
};

// Every strip of the player's list is a member of the running application's
// bank (or one of the clock's own pictures).
void CheckList(const AnimationPlayer& player, const std::string& who, const Overlays& bank, Round& round) {
    if (!player.list) return;
    for (int i = 0; i < player.list->Count(); ++i) {
        const KrFrameAnimation& a = *player.list->At(i);
        if (a.strip != nullptr && !InBank(a.strip, bank) && !IsClockPicture(a.strip))
            round.foreign.push_back(who + " " + a.name);
    }
}

// The rockon kinds with helmets and armour hop onto the side stack; a
// miner, a clock, a glorp mass, both scrubbers, a thought and a speech
// balloon and a level's scaly letters join them; then the screen is drawn.
// Every list is checked as its piece is made, and nothing is placed, played
// or drawn unless all are the application's own: a strip of a bank that is
// gone is reported, not drawn.
Round PlayTheSharedPieces() {
    Round round;
    GameHarness& game = GameHarness::Shared();
    game.StartAtTitle();
    game_testing::HarnessApp& app = game.App();
    const Overlays& bank = app.m_Overlays;
    Playing& playing = game.StartMode(kArcadeGame);
    EXPECT_TRUE(game.StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
    Stacker::StackCount() = 0;

    std::vector<std::unique_ptr<GameItem>> rockons;
    rockons.emplace_back(MakeRockon<RockonGrunt>());
    rockons.emplace_back(MakeRockon<RockonGlutton>());
    rockons.emplace_back(MakeRockon<RockonWarrior>());
    rockons.emplace_back(MakeRockon<RockonSpoon>());
    for (const auto& item : rockons) {
        auto& rockon = static_cast<Rockon&>(*item);
        for (const AnimationPlayer* player : rockon.players) CheckList(*player, rockon.SavedClassName(), bank, round);
        const std::unique_ptr<Stacker> stacker(MakeStackingRockon(rockon.GetType()));
        if (const auto* stacking = dynamic_cast<const StackingRockon*>(stacker.get()))
            CheckList(stacking->stackPlayer, "stacking " + std::string(rockon.SavedClassName()), bank, round);
    }
    ClockBonus clock;
    CheckList(clock.player, "clock", bank, round);
    GlorpmassTuzzle mass;
    CheckList(mass.player, "glorp mass", bank, round);
    Miner miner;
    CheckList(miner.body, "miner", bank, round);
    CheckList(miner.blast, "miner's blast", bank, round);
    StackingMiner stackingMiner;
    CheckList(stackingMiner.stackPlayer, "stacking miner", bank, round);
    CheckList(stackingMiner.blastPlayer, "stacking miner's blast", bank, round);
    if (!round.foreign.empty()) return round;

    // Rockons in a row below the board, each with its protection.
    for (std::size_t i = 0; i < rockons.size(); ++i) {
        auto& rockon = static_cast<Rockon&>(*rockons[i]);
        if (i % 2 == 0)
            rockon.GiveMetalHelmet();
        else
            rockon.GiveRubberHelmet(true);
        rockon.GiveArmour();
        rockon.SetPos(playing.grid.CellToPixel(GridCell{static_cast<int>(i), 4}).x, 380);
    }
    auto& grunt = static_cast<Rockon&>(*rockons[0]);
    grunt.Say("HELLO", 0);
    round.spoke = grunt.CurrentBalloon() != nullptr;
    static_cast<Rockon&>(*rockons[1]).Think(0);
    round.thought = static_cast<Rockon&>(*rockons[1]).CurrentBalloon() != nullptr;

    clock.SetPos(playing.grid.CellToPixel(GridCell{4, 4}).x, 380);
    clock.Update();
    mass.SetPos(playing.grid.CellToPixel(GridCell{5, 4}).x, 380);
    DownScrubber down;
    down.Start(playing.grid.CellToPixel(GridCell{2, 1}).x + 40, playing.grid.CellToPixel(GridCell{2, 1}).y + 40, 0, 0,
               1);
    SideScrubber side;
    side.Start(playing.grid.CellToPixel(GridCell{1, 2}).x + 40, playing.grid.CellToPixel(GridCell{1, 2}).y + 40, 1, 1,
               1, 0);
    ScalyLetters::MakeText("LEVEL\nUP!", 200);
    // A miner stands by.
    miner.SetPos(playing.grid.CellToPixel(GridCell{3, 1}).x, playing.grid.CellToPixel(GridCell{3, 1}).y);

    // Each kind leaves at the floor of the last column and climbs the stack.
    for (auto& item : rockons) {
        auto& rockon = static_cast<Rockon&>(*item);
        rockon.SetPos(playing.grid.CellToPixel(GridCell{5, 5}).x, 500);
        rockon.BecomeStacker();
        auto* stacker = dynamic_cast<StackingRockon*>(app.m_ObjectList.back());
        if (stacker == nullptr) {
            ADD_FAILURE() << rockon.SavedClassName() << " made no stacker";
            continue;
        }
        if (game.StepUntil([&] { return stacker->stacked; }, 2000)) ++round.stacked;
    }
    game.Step(40);
    round.scene = game.DrawFrame();
    return round;
}

TEST(TuzzlesLifetimeTest, ASecondApplicationMakesWhatThePiecesShareFromItsOwnMembers) {
    GameHarness::TearDown();
    std::vector<Round> rounds;
    for (int application = 0; application < 2; ++application) {
        SCOPED_TRACE(application == 0 ? "the first application" : "the second application");
        rounds.push_back(PlayTheSharedPieces());
        const Round& round = rounds.back();
        std::string foreign;
        for (const std::string& list : round.foreign) foreign += "\n  " + list;
        ASSERT_TRUE(round.foreign.empty()) << "lists drawn from another application (the scene was not played):" << foreign;
        EXPECT_EQ(round.stacked, 4) << "every kind reaches the stack";
        EXPECT_TRUE(round.spoke);
        EXPECT_TRUE(round.thought);
        EXPECT_GT(Balloon::Thought::ImageCount(), 0);
        // Gone with its application; the next one builds its own.
        GameHarness::TearDown();
    }
    // The same scene on the same start shows the same pixels.
    const Frame::Difference difference = rounds[1].scene.DifferenceFrom(rounds[0].scene);
    EXPECT_EQ(difference.pixels, 0) << difference.Describe();
}

}  // namespace
