// Rockon chatter: who is below a held tuzzle, who may speak, the seeded
// choice of the speaker, the in-game rule's clocks, and the check of the
// chatter file.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/overlays/engine_host.h"
#include "game/pieces/balloon.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/chatter_check.h"
#include "game/playing/chatter_rules.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"
#include "platform/random.h"

namespace {

// Each test starts in arcade level 1 with the board emptied, so the pieces it sets with Put are at
// first the only ones there. Levels run on the application's own clocks, which a test moves with
// AdvanceClock or Step.
class ChatterTest : public game_testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        playing_ = &Game().StartMode(kArcadeGame, 1);
        playing_->grid.Clear();
    }
    void TearDown() override {
        if (Game().State() == kPlayingState) App().SwitchToState(kIntroState);
    }
    // The grid takes ownership of the new piece; the pointer handed back is only for looking at it
    // and must not be used after the grid is cleared.
    template <typename Piece, typename... Args>
    Piece* Put(int column, int row, Args... args) {
        return static_cast<Piece*>(playing_->grid.PlaceItem(std::make_unique<Piece>(args...), GridCell{column, row}));
    }
    // Gives an empty string both when no balloon is open and when the open one is not a Phrase,
    // since the cast of a null pointer is null too.
    static std::string Said(Rockon* rockon) {
        const auto* phrase = dynamic_cast<const Balloon::Phrase*>(rockon->CurrentBalloon());
        return phrase != nullptr ? phrase->Text() : std::string();
    }

    Playing* playing_ = nullptr;
};

TEST_F(ChatterTest, TheRockonBelowIsTheFirstLiveOneDownTheColumn) {
    // Column 4 holds a dead grunt above a tuzzle. FindRockonBelow makes no test of its own for
    // dead pieces, so it relies on GetCell or IsRockon to pass over them.
    Put<Tuzzle>(2, 1, 0, 2);
    Rockon* grunt = Put<RockonGrunt>(2, 3);
    Rockon* glutton = Put<RockonGlutton>(2, 5);
    Put<RockonGrunt>(4, 2)->dead = true;
    Put<Tuzzle>(4, 4, 1, 0);
    struct Case {
        int column, row;
        Rockon* below;
    };
    // The search begins one row under the given one: from (2,3) it skips the grunt there and finds
    // the glutton in row 5, and from (2,5) no row is left. Columns -1 and 6 lie outside the board.
    // Row -3 is raised to 0, so the grunt in row 3 is found.
    const Case cases[] = {
        {2, 0, grunt}, {2, 1, grunt}, {2, 3, glutton}, {2, 5, nullptr}, {4, 0, nullptr},
        {0, 0, nullptr}, {6, 0, nullptr}, {-1, 2, nullptr}, {2, -3, grunt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatterRules::FindRockonBelow(playing_->grid, c.column, c.row), c.below) << c.column << "," << c.row;
}

TEST_F(ChatterTest, AnActorInTheTopRowSaysNothingAndOneBelowSaysALineOfTheKey) {
    Rockon* top = Put<RockonGrunt>(1, 0);
    Rockon* lower = Put<RockonGrunt>(3, 4);
    KrTickCount& clock = playing_->levelTimers[Playing::kChatTimer2];
    // Puts time on the clock, so that a clock left alone (5000 or more) can be told from one that
    // was restarted.
    Game().AdvanceClock(5000);
    EXPECT_FALSE(ChatterRules::Say(playing_->grid, top, "ABOUT_TO_DIE", clock));
    EXPECT_EQ(top->CurrentBalloon(), nullptr);
    EXPECT_GE(clock.Elapsed(), 5000u);

    EXPECT_TRUE(ChatterRules::Say(playing_->grid, lower, "ABOUT_TO_DIE", clock));
    EXPECT_LT(clock.Elapsed(), 100u);
    const std::string line = Said(lower);
    EXPECT_FALSE(line.empty());
    EXPECT_NE(line, "ABOUT_TO_DIE") << "a key is looked up, not shown";
    // A line of the key's own section, as the file gives it.
    bool found = false;
    // ChatterLine may give another line of the section on each call, so up to 200 draws look for
    // the one on show.
    for (int i = 0; i < 200 && !found; ++i) found = Balloon::Phrase::ChatterLine("ABOUT_TO_DIE") == line;
    EXPECT_TRUE(found) << line;
}

TEST_F(ChatterTest, TheSpeakerIsChosenUniformlyAmongTheRockonsBelowTheTopRowOnTheSeededGenerator) {
    Put<RockonGrunt>(0, 0);  // never: the top row
    Put<Tuzzle>(1, 2, 0, 0);
    Rockon* a = Put<RockonGrunt>(1, 3);
    Rockon* b = Put<RockonGlutton>(4, 1);
    Rockon* c = Put<RockonGrunt>(5, 5);
    // Speakers goes through the columns from the left and each column from row 1 down, so b in row
    // 1 still comes after a in row 3. The index worked out below depends on this order.
    const std::vector<Rockon*> speakers = ChatterRules::Speakers(playing_->grid);
    ASSERT_EQ(speakers, (std::vector<Rockon*>{a, b, c}));
    for (Rockon* r : speakers) r->unthrottled = true;

    std::map<Rockon*, int> chosen;
    for (std::uint32_t seed = 1; seed <= 90; ++seed) {
        // The same seed is set twice: the first draw foretells the index, and the second seeding
        // lets Say draw the same number. This holds only while Say takes nothing from the
        // generator before it picks the speaker.
        platform::SeedRandom(seed);
        const int expected = platform::Random() % 3;
        platform::SeedRandom(seed);
        ASSERT_TRUE(ChatterRules::Say(playing_->grid, nullptr, "RANDOM_CHITCHAT", playing_->levelTimers[Playing::kChatTimer2]));
        Rockon* who = nullptr;
        for (Rockon* r : speakers) {
            if (r->CurrentBalloon() == nullptr) continue;
            EXPECT_EQ(who, nullptr) << "one rockon speaks";
            who = r;
        }
        ASSERT_NE(who, nullptr);
        EXPECT_EQ(who, speakers[static_cast<std::size_t>(expected)]) << seed;
        ++chosen[who];
        // A balloon left open would be counted as a second speaker on the next seed.
        who->CloseBalloon();
    }
    // Ninety seeds over three rockons give about 30 turns each; 15 is a loose floor.
    for (Rockon* r : speakers) EXPECT_GT(chosen[r], 15);

    // Nobody to speak: nothing said and the clock keeps running.
    playing_->grid.Clear();
    Game().AdvanceClock(3000);
    EXPECT_FALSE(ChatterRules::Say(playing_->grid, nullptr, "RANDOM_CHITCHAT", playing_->levelTimers[Playing::kChatTimer2]));
    EXPECT_GE(playing_->levelTimers[Playing::kChatTimer2].Elapsed(), 3000u);
}

TEST_F(ChatterTest, AfterTenQuietSecondsSomeRockonChatsAndTheChatClockRestarts) {
    // No drops and no rockons falling in: the board is the test's.
    ASSERT_TRUE(Game().StepUntil([&] { return playing_->playSubstate == Playing::kPlaying; }));
    playing_->grid.Clear();
    playing_->m_DropsPending = false;
    playing_->dropQueue.clear();
    Rockon* rockon = Put<RockonGrunt>(2, 4);
    rockon->unthrottled = true;
    // ChatterStep wants both the move clock and the chat clock past 10000 before it draws a
    // number.
    Game().AdvanceClock(10500);
    platform::SeedRandom(7);
    // Past the clocks, a line still needs a RandomInt(0, 100) below 20, hence the allowance of 400
    // steps.
    const bool spoke = Game().StepUntil([&] { return rockon->CurrentBalloon() != nullptr; }, 400);
    ASSERT_TRUE(spoke);
    EXPECT_EQ(Said(rockon), "RANDOM_CHITCHAT");  // unthrottled talkers show what they are given
    EXPECT_LT(playing_->levelTimers[Playing::kChatTimer2].Elapsed(), 100u);
}

TEST_F(ChatterTest, ARockonUnderAFullTuzzleHeldOverTwoSecondsWorriesAboutTheScrubber) {
    ASSERT_TRUE(Game().StepUntil([&] { return playing_->playSubstate == Playing::kPlaying; }));
    struct Case {
        std::uint32_t heldMs;
        bool full;
        bool worries;
    };
    // The times stand on either side of the 2000 ms limit, and the first two cases each miss just
    // one condition: the time, then the amount.
    for (const Case& c : {Case{1500, true, false}, Case{2100, false, false}, Case{2100, true, true}}) {
        playing_->grid.Clear();
        playing_->m_DropsPending = false;
        playing_->dropQueue.clear();
        auto* held = Put<Tuzzle>(2, 1, 3, 4);
        held->Data().amount = c.full ? playing_->grid.tuzzle_merges : 1;
        Rockon* below = Put<RockonGrunt>(2, 4);
        Rockon* aside = Put<RockonGrunt>(3, 4);
        playing_->moveUnderWay = true;
        playing_->m_DraggedItem = held;
        // Restarted before the clock is advanced, so the move clock shows the case's own time and
        // nothing from the case before.
        playing_->levelTimers[Playing::kChatTimer1].Restart();
        Game().AdvanceClock(c.heldMs);
        Game().Step(1);
        EXPECT_EQ(below->CurrentBalloon() != nullptr, c.worries) << c.heldMs << " " << c.full;
        EXPECT_EQ(aside->CurrentBalloon(), nullptr);
        if (c.worries) {
            bool found = false;
            for (int i = 0; i < 200 && !found; ++i) found = Balloon::Phrase::ChatterLine("ABOUT_TO_DIE") == Said(below);
            EXPECT_TRUE(found) << Said(below);
        }
        // The next case clears the grid, and the held piece must not be pointed to after that.
        playing_->moveUnderWay = false;
        playing_->m_DraggedItem = nullptr;
    }
}

TEST(ChatterCheckTest, TheCheckNamesTheLineOfEveryPhraseTheBalloonsCannotShow) {
    std::string sound;
    for (const std::string& key : ChatterCheck::RequiredKeys()) sound += "[" + key + "]\nROCK ON!\n";
    EXPECT_TRUE(ChatterCheck::Check(sound, "chatter.ini").empty());
    struct Case {
        std::string text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"HELLO\n" + sound, 1, "outside any [SECTION]"},
        {"[HELLO\n" + sound, 1, "no closing ]"},
        {"[]\n" + sound, 1, "no name"},
        {sound + "[HELLO]\nAGAIN\n", 19, "second time"},
        {"[X]\nhello there\n" + sound, 2, "font lacks"},
        {"[X]\nA VERY LONG LINE INDEED FOR A BALLOON\n" + sound, 2, "longer than 24"},
        {"[X]\nONE<BR>TWO<BR>THREE\n" + sound, 2, "more than one <BR>"},
        {"[X]\nSHORT<BR>A VERY LONG LINE INDEED FOR IT\n" + sound, 2, "longer than 24"},
        {"; nothing\n", 0, "[HELLO] is missing"},
    };
    for (const Case& c : cases) {
        const std::vector<LevelFileError> errors = ChatterCheck::Check(c.text, "config\\rockon_chatter.ini");
        ASSERT_FALSE(errors.empty()) << c.text;
        // Only the first error is compared, so the fault meant by the case has to be reported
        // ahead of others it may cause.
        EXPECT_EQ(errors[0].line, c.line) << c.text;
        EXPECT_NE(errors[0].message.find(c.says), std::string::npos) << errors[0].Text();
        EXPECT_EQ(errors[0].file, "config\\rockon_chatter.ini");
    }
}

class ShippedChatterTest : public game_testing::GameTest {};

TEST_F(ShippedChatterTest, TheShippedChatterFileIsSound) {
    const std::vector<LevelFileError> errors = ChatterCheck::CheckFile(GetEngineHost().RootDir());
    for (const LevelFileError& e : errors) ADD_FAILURE() << e.Text();
}

}  // namespace
