// The in-game screen in the whole application: entering a mode starts its
// level, the updates walk the play substates, a finished level leads to the
// next one (or to the map screens), the keys, and leaving clears the field.

#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/kr_cursor.h"
#include "foundation/ini/ini_section.h"
#include "game/pieces/coin.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/pieces_context.h"
#include "game/playing/playing.h"
#include "game/playing/playing_utils.h"
#include "game/playing/puzzle_end_dialog.h"
#include "game/testing/game_harness.h"
#include "platform/testing/fake_window_system.h"

namespace {

using game_testing::GameTest;

// A sprite of the application's object lists that counts its deletion.
class CountedSprite : public GameSprite {
public:
    // The counter belongs to the test and is written in the destructor, so it has to outlive the
    // sprite.
    explicit CountedSprite(int* deleted) : GameSprite(15, false), deleted_(deleted) {}
    ~CountedSprite() override { ++*deleted_; }
    void Reset() override {}
    int GetType() override { return 99; }
    const char* SavedClassName() const override { return "CountedSprite"; }

private:
    int* deleted_;
};

// Drives the whole application: a test enters a mode with StartMode, moves it on with Step and
// reads the screen's fields. Many tests also set a substate or a countdown by hand to reach a
// phase without playing up to it.
class PlayingFlowTest : public GameTest {
protected:
    void TearDown() override {
        if (Game().State() == kPlayingState) App().SwitchToState(kIntroState);
        App().m_Profile = savedProfile_;
    }
    // A profile of the test's own (the shared application's comes back afterwards).
    KrInifile::SectionHandle UseProfile() {
        // The old profile is kept before an empty one takes its place. Call this before StartMode,
        // as the level reads its settings when it starts. The handle returned writes into the new
        // profile.
        savedProfile_ = App().m_Profile;
        App().m_Profile = KrInifile::CreateEmpty();
        return KrInifile::GetGlobalSection(App().m_Profile);
    }
    // Updates until the substate is reached; the number of updates, or -1.
    int StepToSubstate(Playing& playing, int substate, int maxUpdates = 400) {
        // Looks before it steps, so a substate already reached gives 0. That is why callers that
        // only need to arrive compare with 0, and -1 stays free to mean that it never came.
        for (int n = 0; n <= maxUpdates; ++n) {
            if (playing.playSubstate == substate) return n;
            Game().Step(1);
        }
        return -1;
    }

    KrInifile savedProfile_;
};

// Checks the screen as StartMode leaves it, before any update: the countdown has been set up, but
// the label is not shown yet and the timer has no time on it.
TEST_F(PlayingFlowTest, EnteringArcadeStartsItsFirstLevel) {
    Playing& playing = Game().StartMode(kArcadeGame, 1);
    EXPECT_EQ(Game().State(), kPlayingState);
    EXPECT_EQ(Pieces::Playing(), &playing);
    EXPECT_EQ(playing.gameType, kArcadeGame);
    EXPECT_EQ(playing.playSubstate, Playing::kCountdown);
    EXPECT_EQ(playing.m_LevelMultiplier, 1);
    EXPECT_TRUE(playing.m_MergeFlagReserved);
    EXPECT_FALSE(playing.m_LabelShown);
    EXPECT_EQ(playing.m_LevelText.Text(), "LEVEL 1");
    EXPECT_EQ(playing.m_LevelText.middlePieces, 5);
    // No award earned: a chain display for each of the four chain awards.
    ASSERT_EQ(playing.m_ChainDisplays.size(), 4u);
    EXPECT_EQ(playing.m_ChainDisplays[3]->chainLength, 20);
    EXPECT_EQ(playing.m_TimerCover.state, TimerRotatingCover::kHidden);
    EXPECT_EQ(playing.m_Timer.total, 0);
    // The mode's buttons: the menu, not the puzzle's.
    EXPECT_TRUE(playing.m_MenuButton.IsShown());
    EXPECT_FALSE(playing.m_UndoButton.IsShown());
    EXPECT_EQ(playing.m_MenuButton.GetX(), 92);
    EXPECT_EQ(playing.m_ScoreDisplay.GetX(), 21);
}

TEST_F(PlayingFlowTest, TheCountdownEndsInPlayAfterTheModesDelay) {
    struct Case {
        int type;
        int delayMs;
    };
    for (const Case& c : {Case{kArcadeGame, 375}, Case{kKarmaGame, 250}}) {
        Playing& playing = Game().StartMode(c.type, 1);
        // The label appears with the first update, not on entering, so one step is made before
        // looking for it. The updates counted below start after this one.
        Game().Step(1);
        EXPECT_TRUE(playing.m_LabelShown) << c.type;
        EXPECT_EQ(playing.playSubstate, Playing::kCountdown);
        const int updates = StepToSubstate(playing, Playing::kPlaying);
        // 8 ms an update.
        EXPECT_GE(updates * 8, c.delayMs) << c.type;
        EXPECT_LE(updates * 8, c.delayMs + 16) << c.type;
        // The end of the countdown is what sets the feeder going, in both modes.
        EXPECT_TRUE(playing.m_DropsPending) << c.type;
    }
}

TEST_F(PlayingFlowTest, AnArcadeLevelWithAMovieGoesThroughTheMovieSubstate) {
    Playing& playing = Game().StartMode(kArcadeGame, 1);
    Game().Step(1);
    // Set by hand once the level is under way, so the test does not depend on which levels have a
    // movie.
    playing.m_LevelHasMovie = true;
    // The movie comes only when the countdown is over, hence more than 0 updates. The drops are
    // held back until the movie substate has ended.
    ASSERT_GT(StepToSubstate(playing, Playing::kMovie), 0);
    EXPECT_TRUE(playing.m_MovieShown);
    EXPECT_FALSE(playing.m_DropsPending);
    // Once no movie runs, play begins.
    ASSERT_GE(StepToSubstate(playing, Playing::kPlaying, 2000), 0);
    EXPECT_TRUE(playing.m_DropsPending);
}

TEST_F(PlayingFlowTest, OnlyFalseOrZeroTurnsTheFrenzyPhaseOff) {
    KrInifile::SectionHandle top = UseProfile();
    struct Case {
        const char* value;  // null: no key
        bool off;
    };
    // The case without a key has to come first: the values are written to one profile and stay
    // there, so later on the key would no longer be missing. A missing key, an empty value and
    // words such as "no" all leave frenzy on.
    for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"no", false}, Case{"TRUE", false},
                          Case{"1", false}, Case{"FALSE", true}, Case{"false", true}, Case{"0", true}}) {
        if (c.value != nullptr) top.SetString("EnableArcadeFrenzyMode", c.value);
        Playing& playing = Game().StartMode(kArcadeGame, 1);
        EXPECT_EQ(playing.m_FrenzyOff, c.off) << (c.value ? c.value : "(missing)");
    }
}

TEST_F(PlayingFlowTest, WithFrenzyOffAnArcadeLevelEndsAfterItsWaitAndTheNextOneStarts) {
    // The player has seen the movies and leaves seen ones out.
    KrInifile::SectionHandle top = UseProfile();
    // Both keys keep movies out of the way, so that the level goes straight from its countdown to
    // play.
    top.SetInt("LastMovieSeen", 3);
    top.SetString("OnlyPlayNewMovies", "1");
    Playing& playing = Game().StartMode(kArcadeGame, 3);
    ASSERT_GE(StepToSubstate(playing, Playing::kPlaying), 0);
    // Set after the level has started, because starting one works the flag out from the profile.
    // That also explains the last check: the profile has no frenzy key, so level 4 turns the flag
    // off again.
    playing.m_FrenzyOff = true;
    // The countdown loses one an update: after the first step it stands at 1 and play goes on, and
    // the second step ends the level.
    playing.countdowns[Playing::kLevelEndWait].value = 2;
    Game().Step(1);
    EXPECT_EQ(playing.playSubstate, Playing::kPlaying);
    Game().Step(1);
    EXPECT_EQ(playing.playSubstate, Playing::kLevelDone);
    // With the music silent the wait is 250 updates, 2 seconds at 8 ms each; otherwise it is 625,
    // or 5 seconds.
    const int wait = App().m_MusicGroup.Volume() == 0 ? 250 : 625;
    EXPECT_EQ(playing.countdowns[Playing::kNextLevelWait].value, wait);
    EXPECT_EQ(App().m_Game.level, 3);
    // Stopping one update short and then making the last one pins the change of level to the exact
    // update.
    Game().Step(wait - 1);
    EXPECT_EQ(App().m_Game.level, 3);
    Game().Step(1);
    EXPECT_EQ(App().m_Game.level, 4);
    EXPECT_EQ(playing.playSubstate, Playing::kCountdown);
    EXPECT_EQ(playing.m_LevelText.Text(), "LEVEL 4");
    EXPECT_FALSE(playing.m_FrenzyOff);
}

TEST_F(PlayingFlowTest, FrenzyOnMovesToTheRefillAndItsRowsComeEveryTwentyUpdates) {
    Playing& playing = Game().StartMode(kArcadeGame, 1);
    ASSERT_GE(StepToSubstate(playing, Playing::kPlaying), 0);
    // Enters the refill directly instead of playing a level to its end. A wait of 1 runs out in
    // the next update, which starts the pattern.
    playing.playSubstate = Playing::kRefill;
    playing.countdowns[Playing::kRefillWait].value = 1;
    Game().Step(1);
    EXPECT_TRUE(playing.m_PatternRefill);
    // Rows 5 to 0, one each 20 updates; then the covers open.
    ASSERT_TRUE(Game().StepUntil([&] { return playing.m_PatternRow < 0; }, 200));
    EXPECT_TRUE(playing.m_CoversOpened);
    EXPECT_EQ(playing.m_TimerCover.state, TimerRotatingCover::kShowing);
    // Covers open and the countdown done: the refilled board is played
    // against the timer, unless it allows no merge at all (then the tally).
    playing.m_LevelTime = 60 * 125;
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate != Playing::kRefill; }, 2000));
    EXPECT_FALSE(playing.m_PatternRefill);
    // The refilled board decides which way the game goes, so both ends are accepted, each with
    // what must be true of it.
    if (playing.playSubstate == Playing::kFrenzy) {
        EXPECT_TRUE(playing.m_Timer.IsShown());
        EXPECT_GT(playing.m_Timer.remaining, 0);
    } else {
        EXPECT_EQ(playing.playSubstate, Playing::kTally);
        EXPECT_FALSE(playing.grid.AnyMergePossible());
    }
}

TEST_F(PlayingFlowTest, AFactoryLevelEndLeadsToTheMapOrTheTown) {
    struct Case {
        int level;
        int next;
    };
    // Level 8 leads to the factory intro and level 16 to the town state. In both cases the level
    // number has already moved on by one when the new screen is reached.
    for (const Case& c : {Case{8, kFactoryIntroState}, Case{16, kVuzivedorState}}) {
        Playing& playing = Game().StartMode(kFactoryGame, c.level);
        ASSERT_GE(StepToSubstate(playing, Playing::kPlaying), 0) << c.level;
        Game().CloseFactoryGuide();
        // Ends the level directly; the change of screen follows only after a wait, so the test
        // steps on until the state arrives.
        playing.LevelDone();
        EXPECT_EQ(playing.playSubstate, Playing::kLevelDone);
        ASSERT_TRUE(Game().WaitForState(c.next, 700)) << c.level;
        EXPECT_EQ(App().m_Game.level, c.level + 1);
    }
}

TEST_F(PlayingFlowTest, TheTallyPaysTheCoinsItFindsAndEndsTheLevel) {
    struct Case {
        bool coins;
        int points;
        int celebration;
    };
    // A board of 36 one-coin coins: 25 points each, the 10000 bonus, the
    // celebration; an empty board: nothing paid, the indicator's 200-update hold.
    for (const Case& c : {Case{true, 36 * 25 + 10000, 1}, Case{false, 0, 0}}) {
        Playing& playing = Game().StartMode(kArcadeGame, 1);
        ASSERT_GE(StepToSubstate(playing, Playing::kPlaying), 0);
        playing.grid.Clear();
        // Nothing may fall onto the board while it is counted, so the queue and its flag are
        // cleared along with the pieces.
        playing.dropQueue.clear();
        playing.m_DropsPending = false;
        for (int column = 0; column < 6 && c.coins; ++column) {
            for (int row = 0; row < 6; ++row) {
                auto coin = std::make_unique<Coin>();
                coin->oneCoin = true;
                playing.grid.PlaceItem(std::move(coin), GridCell{column, row});
            }
        }
        // Taken before the tally begins, so that only what the tally pays is compared.
        const int score = App().m_Game.score;
        playing.playSubstate = Playing::kTally;
        // The row reaches 6 when rows 0 to 5 are done. Ten updates for each of the 36 cells and 20
        // to spare allow 380.
        ASSERT_TRUE(Game().StepUntil([&] { return playing.m_TallyRow == 6; }, 36 * 10 + 20)) << c.coins;
        EXPECT_EQ(playing.m_FrenzyIndicator.block.coinsCounted, c.coins ? 36 : 0);
        EXPECT_EQ(playing.m_FrenzyIndicator.block.coinsWon, c.coins ? 36 : 0);
        EXPECT_EQ(playing.m_FrenzyIndicator.block.celebration > 0, c.celebration != 0);
        EXPECT_EQ(App().m_Game.score, score + c.points);
        const int wait = StepToSubstate(playing, Playing::kLevelDone, 400);
        // The level ends once the indicator's hold is over.
        EXPECT_GE(wait, 150) << c.coins;
        // The indicator's counts are back at zero when the level is done, so nothing is carried
        // into the next tally.
        EXPECT_EQ(playing.m_FrenzyIndicator.block.coinsCounted, 0);
    }
}

// The same pointer after the change from arcade to karma shows that the chamber was kept, not
// built again. A puzzle needs another class, so the chamber is replaced there.
TEST_F(PlayingFlowTest, TheChamberIsKeptWhileTheModeKeepsItsClass) {
    Playing& playing = Game().StartMode(kArcadeGame, 1);
    IProgress* arcade = playing.m_Chamber;
    ASSERT_NE(dynamic_cast<BallProgressChamber*>(arcade), nullptr);
    // m_TuzzleChamber points to the same object as m_Chamber when that is a TuzzleChamber, and is
    // null when it is not, as the puzzle case below shows.
    EXPECT_EQ(playing.m_TuzzleChamber, dynamic_cast<TuzzleChamber*>(arcade));
    EXPECT_EQ(arcade->GetLayer(), 18);
    Game().StartMode(kKarmaGame, 1);
    EXPECT_EQ(playing.m_Chamber, arcade);
    Game().StartMode(kPuzzleGame, 1);
    EXPECT_NE(dynamic_cast<NullProgressChamber*>(playing.m_Chamber), nullptr);
    EXPECT_EQ(playing.m_TuzzleChamber, nullptr);
    struct Case {
        int subType;
        bool (*is)(IProgress*);
    };
    // The factory level's own sub-type chooses (the level set-up sets it before the screen).
    for (const Case& c : {Case{0, [](IProgress* p) { return dynamic_cast<FactoryWiresProgressChamber*>(p) != nullptr; }},
                          Case{1, [](IProgress* p) { return dynamic_cast<FactoryGoalProgressChamber*>(p) != nullptr; }},
                          Case{2, [](IProgress* p) {
                              return dynamic_cast<FactorySwitchesProgressChamber*>(p) != nullptr;
                          }}}) {
        // The screen is left first, and the sub-type and game type are set before SetUpModeScreen,
        // which picks the chamber from them.
        App().SwitchToState(kIntroState);
        playing.factorySubType = c.subType;
        playing.gameType = kFactoryGame;
        playing.SetUpModeScreen();
        EXPECT_TRUE(c.is(playing.m_Chamber)) << c.subType;
        // Takes down what SetUpModeScreen put up, as no game was started that could be left in the
        // usual way.
        playing.HideModeScreen();
    }
}

TEST_F(PlayingFlowTest, ASolvedPuzzleShowsItsDialogAndTheNextPuzzleFollows) {
    // Solved puzzles and stars are stored for a player, so the test makes one. It is deleted at
    // the end and the selection cleared, because the application is shared with other tests.
    const int player = App().CreatePlayer("PUZZLER");
    Playing& playing = Game().StartMode(kPuzzleGame, 1);
    ASSERT_GE(StepToSubstate(playing, Playing::kPlaying), 0);
    const int puzzle = App().m_Game.level;
    // The selector shows the puzzle's page.
    ASSERT_NE(playing.m_PuzzleSelect, nullptr);
    EXPECT_TRUE(playing.m_PuzzleSelect->IsShown());
    // Four puzzles to a page: puzzles 1 to 4 are on page 1 and puzzle 5 is on page (5 - 1) / 4 + 1
    // = 2, whose first thumbnail is 4 * 2 - 3 = 5.
    EXPECT_EQ(playing.m_PuzzleSelect->page, (puzzle - 1) / 4 + 1);
    EXPECT_EQ(playing.m_PuzzleSelect->thumbnails[0]->puzzle, 4 * playing.m_PuzzleSelect->page - 3);
    App().m_Game.score = 100000;
    const int answered = Game().DialogsAnswered();
    // The answer has to be waiting before LevelDone is called, because the dialog is run and
    // answered inside that call. The count taken above then shows that exactly one dialog came up.
    Game().AnswerDialogs({PuzzleEndLevelDlg::kNextId});
    playing.LevelDone();
    EXPECT_EQ(Game().DialogsAnswered(), answered + 1);
    EXPECT_TRUE(App().IsPuzzleSolved(puzzle));
    // A score above every threshold: four stars stored.
    EXPECT_EQ(App().GetPuzzleStars(puzzle), 4);
    // The next puzzle starts from a score of zero; the stars were worked out from the old score
    // before that.
    EXPECT_EQ(App().m_Game.score, 0);
    EXPECT_EQ(App().m_Game.level, puzzle + 1);
    App().SwitchToState(kIntroState);
    EXPECT_FALSE(playing.m_PuzzleSelect->IsShown());
    App().DeletePlayer(player);
    App().SelectPlayer(-1);
}

TEST_F(PlayingFlowTest, KeysPostTheUndoAndMenuButtons) {
    Playing& playing = Game().StartMode(kPuzzleGame, 1);
    auto& windows = static_cast<platform::testing::FakeWindowSystem&>(platform::Windows());
    // A key does not press the button itself but posts the application's private message with the
    // button's serial number in lParam, so the posted messages are searched for that number.
    const auto posted = [&](KrButton& button) {
        for (const platform::WindowMessage& m : windows.posted) {
            if (m.message == App().privateMessage && m.lParam == static_cast<std::int64_t>(button.Serial())) return true;
        }
        return false;
    };
    struct Case {
        int key;
        bool undoEnabled;
        bool undo;
        bool menu;
    };
    // 0x25A is 0x5A with 0x200 added; the plain 0x5A posts nothing. The undo key also posts
    // nothing while its button takes no input, and 27 posts the menu button.
    for (const Case& c : {Case{0x25A, true, true, false}, Case{0x25A, false, false, false}, Case{'a', true, false, false},
                          Case{27, true, false, true}, Case{0x5A, true, false, false}}) {
        // Emptied for each case, or a message from the case before would be found again.
        windows.posted.clear();
        playing.m_UndoButton.inputEnabled = c.undoEnabled;
        playing.HandleKey(c.key);
        EXPECT_EQ(posted(playing.m_UndoButton), c.undo) << c.key;
        EXPECT_EQ(posted(playing.m_MenuButton), c.menu) << c.key;
    }
    windows.posted.clear();
}

// Fills every place that leaving has to empty: both object lists, a particle system, the busy
// cursor and the undo history. After the switch each of them is looked at in turn.
TEST_F(PlayingFlowTest, LeavingEmptiesTheBoardTheListsAndTheParticles) {
    Playing& playing = Game().StartMode(kArcadeGame, 1);
    ASSERT_GE(StepToSubstate(playing, Playing::kPlaying), 0);
    int deleted = 0;
    // The lists hold plain pointers, and leaving has to delete the sprites as well as drop them.
    // One sprite in each list makes the count 2.
    App().m_ObjectList.push_back(new CountedSprite(&deleted));
    App().m_EnabledObjectList.push_back(new CountedSprite(&deleted));
    KrParticleSystem::AddEmitter(App().m_ParticlePrototypes.m_StandardParticle, App().m_ParticlePrototypes.m_SteamEmitter,
                                 App().m_ParticleSystems[0], nullptr, 10, 10);
    PlayingUtils::StartBusyCursor(playing.grid.board, App().m_Cursor);
    playing.m_UndoHistory.push_back(PuzzleUndoRecord{});
    App().SwitchToState(kIntroState);
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(App().m_ObjectList.empty());
    EXPECT_TRUE(App().m_EnabledObjectList.empty());
    EXPECT_TRUE(playing.grid.items.empty());
    EXPECT_TRUE(playing.m_ChainDisplays.empty());
    EXPECT_TRUE(playing.m_UndoHistory.empty());
    for (const KrParticleSystem& system : App().m_ParticleSystems) EXPECT_TRUE(system.Emitters().empty());
    EXPECT_FALSE(PlayingUtils::IsBusyCursorRunning(App().m_Cursor));
    EXPECT_FALSE(playing.m_MenuButton.IsShown());
    EXPECT_FALSE(playing.m_ScoreDisplay.IsShown());
}

// Leaving disables the HUD as it hides it; a later game shows it drawn.
TEST_F(PlayingFlowTest, TheNextGameDrawsItsHudAgain) {
    // Each part is fetched by a function, so one table serves whichever Playing the loop is
    // looking at. The timer is asked for only in the speedy and factory modes.
    struct Part {
        const char* name;
        KrOverlay& (*of)(Playing&);
        bool speedyAndFactoryOnly;
    };
    const Part parts[] = {
        {"level text", [](Playing& p) -> KrOverlay& { return p.m_LevelText; }, false},
        {"combo display", [](Playing& p) -> KrOverlay& { return p.m_ComboDisplay; }, false},
        {"score display", [](Playing& p) -> KrOverlay& { return p.m_ScoreDisplay; }, false},
        {"timer cover", [](Playing& p) -> KrOverlay& { return p.m_TimerCover; }, false},
        {"cover meter", [](Playing& p) -> KrOverlay& { return p.m_TimerCoverMeter; }, false},
        {"ready-set-go", [](Playing& p) -> KrOverlay& { return p.m_ReadySetGo; }, false},
        {"timer", [](Playing& p) -> KrOverlay& { return p.m_Timer; }, true},
    };
    // This first game gives the loop a HUD that has been shown once and is then hidden on leaving.
    Game().StartMode(kArcadeGame, 1);
    Game().Step(5);
    for (const int type : {kArcadeGame, kKarmaGame, kPuzzleGame, kSpeedyGame, kFactoryGame}) {
        // Leaving comes before each new game, so every mode is entered with its HUD hidden and
        // disabled by the one before.
        App().SwitchToState(kIntroState);
        Playing& playing = Game().StartMode(type, 1);
        Game().Step(5);
        for (const Part& part : parts) {
            if (part.speedyAndFactoryOnly && type != kSpeedyGame && type != kFactoryGame) continue;
            KrOverlay& overlay = part.of(playing);
            // Shown alone is not enough: an overlay that is shown but still disabled would not be
            // drawn, so both are required.
            EXPECT_TRUE(overlay.IsShown() && overlay.IsEnabled()) << part.name << " in mode " << type;
        }
    }
}

}  // namespace
