/*
 * Checks the application object through its life: construction, a failing start, first start-up,
 * closing and quitting, focus changes, starting a game, and the title screen's dialogs. The
 * construction tests tear the harness down and build their own Tuzzles; the others use a harness
 * fixture, one kind beginning at the loading state and one at the title. A test that needs a
 * stored value at start-up writes it in Prepare, ahead of the code that reads it. Tests at the
 * title put back the files, registry values and session data they would otherwise leave to the
 * next test.
 */
#include "game/frontend/tuzzles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/dx_dialog.h"
#include "foundation/ini/ini_file.h"
#include "foundation/ini/ini_section.h"
#include "foundation/time/tick_count.h"
#include "framework/app/testing/fake_app_display.h"
#include "game/app/launcher.h"
#include "game/frontend/timed_modal_state.h"
#include "game/playing/playing.h"
#include "game/testing/game_harness.h"
#include "platform/dsound_config.h"
#include "platform/testing/fake_window_system.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/temp_registry.h"

namespace {

using game_testing::FreshGameTest;
using game_testing::GameHarness;
using game_testing::GameTest;

// ---- Construction.

TEST(TuzzlesConstruction, EverythingStartsEmpty) {
    // The harness's application has to be gone first, because the last check wants TheApp() to
    // return the object built here.
    GameHarness::TearDown();
    platform::testing::TempRegistry registry;
    Tuzzles app;
    int count = 0;
    KrGameApp::StateEntry* table = app.GetStates(count);
    ASSERT_EQ(count, 9);
    // The table has its nine entries before any state object exists, so code that walks it early
    // has to expect null pointers.
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(table[i].state, nullptr);
        EXPECT_FALSE(table[i].initialised);
    }
    EXPECT_EQ(app.CurrentStateIndex(), -1);
    EXPECT_EQ(app.NextStateIndex(), -1);
    EXPECT_EQ(app.m_CurrentPlayer, -1);
    // The comparison with a fresh session covers the session as a whole; the two checks after it
    // pin the defaults that are not zero, level 1 and pick -1.
    EXPECT_EQ(app.m_Game, GameSession{});
    EXPECT_EQ(app.m_Game.level, 1);
    EXPECT_EQ(app.m_Game.pick, -1);
    // These are the constructor's levels. After a first start the same groups report 50 and 70, as
    // AFirstRunStartsAtTheLoadingScreenWithTheDefaults expects.
    EXPECT_EQ(app.m_MusicGroup.DefaultVolume(), 70);
    EXPECT_EQ(app.m_SoundGroup.DefaultVolume(), 100);
    EXPECT_EQ(app.m_MusicGroup.Name(), "Music");
    EXPECT_EQ(app.m_SoundGroup.Name(), "Sound");
    // The dialog font is a pointer to one of the application's own members, so it is valid just as
    // long as the application is.
    EXPECT_EQ(app.m_pDialogFont, &app.m_fntMono18);
    EXPECT_EQ(app.m_fntMono24Dark.GetColour(), 0xFFFFFFu);
    EXPECT_FALSE(app.m_AskedWidescreen);
    EXPECT_FALSE(app.m_PendingSave);
    for (SoundHandle* sound : app.m_Sounds) EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(&TheApp(), &app);
}

// An application whose start fails.
class FailingApp : public Tuzzles {
public:
    std::unique_ptr<Pyxa::DDInterface> CreateDisplay() override {
        return std::make_unique<Pyxa::testing::FakeAppDisplay>(this);
    }
    // Throwing keeps the test process alive and makes an unexpected exit show up as a test
    // failure.
    [[noreturn]] void ExitNow(int code) override { throw game_testing::ExitCalled(code); }
    // As when the engine finds no display or sound device.
    int InitKrApp() override { return 0; }
};

TEST(TuzzlesConstruction, AFailedStartEndsWithMinusOneAndDeletesTheApplication) {
    GameHarness::TearDown();
    platform::testing::TempRegistry registry;
    platform::ScopedMessageBoxScript boxes;
    platform::ScopedManualAudio audio;
    platform::testing::ScopedFakeWindowSystem windows;
    kr_testing::TempDir dir;
    // RunKrWinApp takes a factory and becomes the owner of the raw pointer it returns. The test
    // therefore has no delete of its own and checks afterwards that the global pointer has been
    // cleared.
    const int result = Kr::RunKrWinApp([&] {
        auto* app = new FailingApp();
        app->commandLineParsed = true;
        app->instanceFolder = dir.Path();
        return app;
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(TheAppOrNull(), nullptr);  // the object is gone, its states with it
}

// ---- Start-up.

class TuzzlesStartTest : public FreshGameTest {};

TEST_F(TuzzlesStartTest, AFirstRunStartsAtTheLoadingScreenWithTheDefaults) {
    EXPECT_EQ(Game().State(), kLoadingState);
    int count = 0;
    KrGameApp::StateEntry* table = App().GetStates(count);
    for (int i = 0; i < count; ++i) {
        // An assertion rather than an expectation, since the next line dereferences the pointer.
        ASSERT_NE(table[i].state, nullptr) << i;
        EXPECT_EQ(table[i].state->width, 800) << i;
    }
    EXPECT_TRUE(table[kPlayingPausedState].state->IsSubstate());
    EXPECT_TRUE(table[kTimedModalState].state->IsSubstate());
    EXPECT_FALSE(table[kPlayingState].state->IsSubstate());
    EXPECT_EQ(App().m_CurrentPlayer, -1);
    EXPECT_EQ(App().m_MusicGroup.DefaultVolume(), 50);
    EXPECT_EQ(App().m_SoundGroup.DefaultVolume(), 70);
    // Starting from 7 tells a stored 0 apart from a read that left the variable untouched.
    std::uint32_t asked = 7;
    EXPECT_TRUE(App().ReadDword("AskedWidescreen", asked));
    EXPECT_EQ(asked, 0u);
    EXPECT_FALSE(App().m_AskedWidescreen);
    EXPECT_FALSE(KrSprite::IsManagerOn());
}

TEST_F(TuzzlesStartTest, LayersOfTheSharedDisplays) {
    // Indexed like m_ParticleSystems: system 0 is expected on layer 6, system 1 on 15, system 2 on
    // 1 and system 3 on 15.
    const int expected[4] = {6, 15, 1, 15};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(App().m_ParticleSystems[static_cast<std::size_t>(i)].GetLayer(), expected[i]) << i;
        EXPECT_TRUE(App().m_ParticleSystems[static_cast<std::size_t>(i)].IsShown()) << i;
    }
    EXPECT_EQ(App().m_Cursor.GetLayer(), 0);
    EXPECT_EQ(App().m_FlashSheet.GetLayer(), 3);
    EXPECT_TRUE(App().m_FlashSheet.IsShown());
    EXPECT_EQ(App().m_ScreenFader.Layer(), 3);
    EXPECT_EQ(KrDxDialog::DialogLayer(), 2);
}

class TuzzlesAskedBeforeTest : public FreshGameTest {
protected:
    // The answer has to be in the registry before the application starts, because the member is
    // filled from it at start-up; written in the test body it would come too late.
    void Prepare(GameHarness& game) override { ASSERT_TRUE(game.App().WriteDword(1, "AskedWidescreen")); }
};

TEST_F(TuzzlesAskedBeforeTest, TheWidescreenAnswerIsRemembered) { EXPECT_TRUE(App().m_AskedWidescreen); }

class TuzzlesGonePlayerTest : public FreshGameTest {
protected:
    // Stores player 3 without making a profile for it, which leaves the start with a number that
    // leads nowhere.
    void Prepare(GameHarness& game) override { ASSERT_TRUE(game.App().WriteDword(3, "CurrentPlayer")); }
};

TEST_F(TuzzlesGonePlayerTest, AStoredPlayerWhoseProfileIsGoneSelectsNoOne) {
    EXPECT_EQ(App().m_CurrentPlayer, -1);
    // Falling back to no player changes the member alone; the stored number stays 3.
    std::uint32_t stored = 0;
    EXPECT_TRUE(App().ReadDword("CurrentPlayer", stored));
    EXPECT_EQ(stored, 3u);
}

TEST_F(TuzzlesStartTest, TheHighscoreTablesAreLoadedWithTheirDefaults) {
    // Two tables come with scores above zero in first place, while the ongoing arcade table begins
    // at zero.
    EXPECT_GT(App().m_HighScores[kArcadeTable][0].score, 0);
    EXPECT_GT(App().m_HighScores[kExpertKarmaTable][0].score, 0);
    EXPECT_EQ(App().m_HighScores[kArcadeOngoingTable][0].score, 0);
}

// ---- Close and quit.

TEST_F(TuzzlesStartTest, ClosingAtTheTitleEndsTheProgramCleanly) {
    App().SwitchToState(kIntroState);
    EXPECT_TRUE(App().CanClose());
    Game().RequestClose();
    EXPECT_TRUE(App().shutDown);
    EXPECT_EQ(App().ExitCode(), 0);
    EXPECT_TRUE(Game().Boxes().empty());
}

TEST_F(TuzzlesStartTest, ATimedOverlayEndsBeforeTheCloseGoesOn) {
    App().SwitchToState(kIntroState);
    App().SwitchToState(kTimedModalState);
    // CanClose has a side effect: asked during the overlay it ends the overlay and refuses, which
    // leaves the title as the current state. Asked again there, it agrees. A caller therefore has
    // to ask once more after a refusal.
    EXPECT_FALSE(App().CanClose());
    EXPECT_EQ(Game().State(), kIntroState);
    EXPECT_TRUE(App().CanClose());
}

TEST_F(TuzzlesStartTest, QuittingWhilePausedGoesBackToTheGameFirst) {
    App().SwitchToState(kPlayingState);
    App().SwitchToState(kPlayingPausedState);
    App().OnQuit();
    EXPECT_EQ(Game().State(), kPlayingState);
}

// Each case quits from the pause screen. Arcade and Karma games are saved unless they are over;
// Puzzle and Factory games are not saved at all.
TEST_F(TuzzlesStartTest, QuittingARunningGameSavesItOnLiveCountersUnlessItIsOver) {
    struct Case {
        int type;
        bool over;
        bool saves;
    };
    for (const Case& c : {Case{kArcadeGame, false, true}, Case{kKarmaGame, false, true}, Case{kArcadeGame, true, false},
                          Case{kPuzzleGame, false, false}, Case{kFactoryGame, false, false}}) {
        KrTickCount counter(true);
        // Raises the global pause depth to 1, as a paused game would. The save must see depth 0,
        // so that it works on running counters, and the depth must be 1 again once OnQuit returns.
        KrTickCount::PauseAll();
        int saves = 0;
        // Stays -1 when no save takes place, which keeps that case distinct from a save at depth
        // 0.
        int depthDuringSave = -1;
        App().runningGameType = [&] { return c.type; };
        App().saveRunningGame = [&] {
            ++saves;
            depthDuringSave = KrTickCount::GlobalPauseDepth();
            return false;  // a failing save: the quit goes on
        };
        App().m_Game.gameOver = c.over;
        App().SwitchToState(kPlayingState);
        App().SwitchToState(kPlayingPausedState);
        App().OnQuit();
        EXPECT_EQ(Game().State(), kPlayingState) << c.type;
        EXPECT_EQ(saves, c.saves ? 1 : 0) << c.type << " " << c.over;
        EXPECT_EQ(depthDuringSave, c.saves ? 0 : -1);
        EXPECT_EQ(KrTickCount::GlobalPauseDepth(), 1);
        // Balances the PauseAll above, so the next case starts at depth 0 again.
        KrTickCount::ResumeAll();
    }
    // The hooks hold references to locals of the loop body, which no longer exist here. They must
    // be cleared before anything else in the application can call them.
    App().runningGameType = nullptr;
    App().saveRunningGame = nullptr;
}

// ---- Focus and minimising.

TEST_F(TuzzlesStartTest, LosingTheForegroundPausesOnlyARunningGame) {
    // At the title, losing the foreground leaves the state alone; the same event during play moves
    // to the pause state.
    App().SwitchToState(kIntroState);
    Game().SetForeground(false);
    EXPECT_EQ(Game().State(), kIntroState);
    Game().SetForeground(true);
    App().SwitchToState(kPlayingState);
    Game().SetForeground(false);
    EXPECT_EQ(Game().State(), kPlayingPausedState);
}

TEST_F(TuzzlesStartTest, MinimisingFreezesTheCountersOnlyAtTheTitle) {
    KrTickCount counter(true);
    for (int state : {kIntroState, kHighscoreState}) {
        App().SwitchToState(state);
        // The flag has to be set before the call, since OnMinimizedChanged is told nothing about
        // the new state through its arguments.
        App().minimised = true;
        App().OnMinimizedChanged();
        // At the title the counter stops with the window; in the highscore state it runs on. Both
        // must be running after the window is restored.
        EXPECT_EQ(counter.IsPaused(), state == kIntroState) << state;
        App().minimised = false;
        App().OnMinimizedChanged();
        EXPECT_FALSE(counter.IsPaused()) << state;
    }
}

// ---- Starting a game.

TEST_F(TuzzlesStartTest, WhereANewGameGoes) {
    EXPECT_EQ(App().StartTarget(kArcadeGame, false), kTutorialState);  // no profile: the tutorial first
    EXPECT_EQ(App().StartTarget(kArcadeGame, true), kPlayingState);
    EXPECT_EQ(App().StartTarget(kKarmaGame, false), kPlayingState);
    EXPECT_EQ(App().StartTarget(kPuzzleGame, false), kPlayingState);
    EXPECT_EQ(App().StartTarget(kFactoryGame, false), kFactoryIntroState);
    // With "1" stored under this key, Arcade goes straight to the game, where the lack of a
    // profile led to the tutorial above.
    App().m_Profile = KrInifile::CreateEmpty();
    KrInifile::GetGlobalSection(App().m_Profile).SetString("ShowSelfPlayingDemo", "1");
    EXPECT_EQ(App().StartTarget(kArcadeGame, false), kPlayingState);
}

TEST_F(TuzzlesStartTest, ANewGameResetsTheSession) {
    App().m_Game.score = 500;
    App().m_Game.level = 7;
    App().m_Game.gameOver = true;
    // The reserved values belong to the session too and have to be cleared with the rest.
    App().m_Game.reserved[3] = 9;
    App().ResetGameSession(kArcadeGame, true);
    // Expected is a new session with just the expert flag set, so a field that survives the reset
    // makes the comparison fail.
    GameSession expected;
    expected.expert = true;
    EXPECT_EQ(App().m_Game, expected);

    // One reset would show a single index; twenty give the 0 to 3 range a better test. In this
    // mode pick starts at the number of puzzle files and not at -1.
    for (int i = 0; i < 20; ++i) {
        App().ResetGameSession(kPuzzleGame, false);
        EXPECT_GE(App().m_Game.cycleIndex, 0);
        EXPECT_LE(App().m_Game.cycleIndex, 3);
        EXPECT_EQ(App().m_Game.pick, App().CountPuzzleFiles());
    }
}

TEST_F(TuzzlesStartTest, TipsAtTheStartNeedThePlayedBeforeFlagOfTheMode) {
    struct Case {
        const char* played;
        const char* tips;
        int type;
        bool expected;
    };
    // Both flags must be true. An empty played flag blocks the tips even with "TRUE" for the tips,
    // "0" for the tips blocks them after "1", and "true" counts as well as "1".
    for (const Case& c : {Case{"1", "1", kKarmaGame, true}, Case{"", "TRUE", kKarmaGame, false},
                          Case{"1", "0", kKarmaGame, false}, Case{"true", "1", kArcadeGame, true}}) {
        App().m_Profile = KrInifile::CreateEmpty();
        const KrInifile::SectionHandle top = KrInifile::GetGlobalSection(App().m_Profile);
        top.SetString("HasPlayedBefore" + std::to_string(c.type), c.played);
        top.SetString("ShowTipsAtStartup", c.tips);
        App().ResetGameSession(c.type, false);
        EXPECT_EQ(App().m_Game.tipsAtStart, c.expected) << c.played << " " << c.tips;
    }
    // An empty handle stands for having no profile, and then there are no tips.
    App().m_Profile = KrInifile();
    App().ResetGameSession(kArcadeGame, false);
    EXPECT_FALSE(App().m_Game.tipsAtStart);
}

// ---- The widescreen question.

TEST_F(TuzzlesStartTest, TheWidescreenQuestionWaitsForAWideFullScreen) {
    // A windowed run must not count as asked, or the question would be lost for a later
    // full-screen start. The second half turns this round: full screen, but already asked, so no
    // dialog may appear.
    App().windowed = true;
    App().AskWidescreen();
    EXPECT_FALSE(App().m_AskedWidescreen);
    App().windowed = false;
    App().m_AskedWidescreen = true;
    App().AskWidescreen();
    EXPECT_EQ(Game().DialogsAnswered(), 0);
}

// ---- Diagnostics.

TEST_F(TuzzlesStartTest, TheCrashReportStartsWithTheAbortAction) {
    App().m_GameIni = KrInifile::CreateEmpty();
    std::string text;
    App().AppendDiagnostics(text);
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means that the text begins with this prefix.
    EXPECT_EQ(text.rfind("Game Version: ", 0), 0u);
    KrInifile::GetGlobalSection(App().m_GameIni).SetString("AbortAction", "Restart the game");
    text.clear();
    App().AppendDiagnostics(text);
    EXPECT_EQ(text.rfind("Restart the game\r\nGame Version: ", 0), 0u);
}

// ---- The shared application.

class TuzzlesTitleTest : public GameTest {};

TEST_F(TuzzlesTitleTest, LoadingEndsAtTheTitle) {
    EXPECT_EQ(Game().State(), kIntroState);
    EXPECT_TRUE(App().IsLoaded());
    const game_testing::Frame frame = Game().DrawFrame();
    EXPECT_EQ(frame.width, 800);
    EXPECT_EQ(frame.height, 600);
    EXPECT_GT(frame.DistinctColours(), 16u);  // a picture, not a blank screen
}

TEST_F(TuzzlesTitleTest, TheCursorFollowsTheMouse) {
    Game().MouseMove(123, 234);
    EXPECT_EQ(App().m_Cursor.GetX(), 123);
    EXPECT_EQ(App().m_Cursor.GetY(), 234);
}

// The game's start dialog is never shown, but its player line is as a
// launcher shows it: the player of the launcher's player file, and a file
// without a name is given "Default Player" as its name (the rest of the file
// stays).
TEST_F(TuzzlesTitleTest, TheStartDialogsPlayerLineWritesDefaultPlayerIntoAFileWithoutAName) {
    struct Case {
        const char* what;
        const char* registryFile;  // "CurrentPlayerFile", or null for none
        const char* contents;      // the file before, or null for no file
        const char* name;          // its name in the line and in the file after
        const char* keptSection;   // a key the file keeps, or null
        const char* keptKey;
        const char* keptValue;
    };
    const Case cases[] = {
        {"no file", nullptr, nullptr, "Default Player", nullptr, nullptr, nullptr},
        {"an empty name", nullptr, "[Params]\nName=\nLevel=7\n", "Default Player", "Params", "Level", "7"},
        {"no Params section", nullptr, "[Other]\nKey=1\n", "Default Player", "Other", "Key", "1"},
        {"a name", nullptr, "[Params]\nName=Zed\n", "Zed", nullptr, nullptr, nullptr},
        {"the file the registry names", "other.plr", nullptr, "Default Player", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a registry value the player file is "Default Player.plr" in the data folder. The
        // folder's path is joined to the name with no separator, so it must already end in one.
        const std::string file = c.registryFile != nullptr ? c.registryFile : "Default Player.plr";
        const std::string path = std::string(App().GetDataDir().c_str()) + file;
        std::remove(path.c_str());
        if (c.registryFile != nullptr) {
            ASSERT_TRUE(App().WriteString("CurrentPlayerFile", c.registryFile));
        }
        // The stream is a temporary and closes at the end of this statement, so the contents are
        // on disk before the dialog reads them.
        if (c.contents != nullptr) std::ofstream(path) << c.contents;

        // CreateStartDialog hands over ownership, and the smart pointer frees the dialog at the
        // end of each round.
        const std::unique_ptr<KrLauncherDialog> start(App().CreateStartDialog());
        EXPECT_EQ(static_cast<CStartDlg&>(*start).PlayerLine(), std::string("Current Player: ") + c.name);

        // Opened afresh from disk, so the name is checked in the file itself and not just in the
        // dialog's text.
        const KrInifile after = KrInifile::OpenEx(path.c_str(), false, false);
        EXPECT_EQ(std::string(after.GetString("Params", "Name").c_str()), c.name);
        if (c.keptKey != nullptr) {
            EXPECT_EQ(std::string(after.GetString(c.keptSection, c.keptKey).c_str()), c.keptValue);
        }
        if (c.registryFile != nullptr) {
            // A value left behind would send later tests to other.plr.
            EXPECT_TRUE(App().DeleteValue("CurrentPlayerFile"));
        }
        std::remove(path.c_str());
    }
}

TEST_F(TuzzlesTitleTest, ModalDialogsAreAnsweredInTheirOwnLoop) {
    KrDxDialog dialog;
    KrOverlay background(31);
    background.CreateImage(200, 100, true, true);
    dialog.SetBackground(background);
    Game().AnswerDialogs({5});
    // Taken before the dialog because earlier tests may have raised the count; only the difference
    // of one matters.
    const int answered = Game().DialogsAnswered();
    EXPECT_EQ(dialog.DoModal(0), 5);
    EXPECT_EQ(Game().DialogsAnswered(), answered + 1);
    EXPECT_EQ(Game().State(), kIntroState);
}

TEST_F(TuzzlesTitleTest, TheOptionsDialogClosedWithCancelPutsTheVolumesBack) {
    ASSERT_NE(App().m_pOptionsDlg, nullptr);
    App().SetMusicVolume(40);
    App().SaveSoundSettings();
    App().SetMusicVolume(90);  // as a slider moved in the dialog
    // Result 2 is the cancel. The volume was saved at 40 and then moved to 90, so the dialog must
    // bring back 40.
    Game().AnswerDialogs({2});
    EXPECT_EQ(App().ShowOptionsDialog(), 2);
    EXPECT_EQ(App().m_MusicGroup.Volume(), 40);
    Game().Step(40);
    EXPECT_TRUE(App().m_ScreenFader.IsIdle() || App().m_ScreenFader.Target() == 0);
}

TEST_F(TuzzlesTitleTest, TheOptionsDialogAppliedKeepsTheVolumes) {
    App().SetMusicVolume(40);
    App().SaveSoundSettings();
    App().SetMusicVolume(60);
    // Result 5 applies the settings: the 60 set after the save stays and is written to the
    // registry in place of 40.
    Game().AnswerDialogs({5});
    EXPECT_EQ(App().ShowOptionsDialog("QUIT"), 5);
    std::uint32_t stored = 0;
    EXPECT_TRUE(App().ReadDword("MusicVolume", stored));
    EXPECT_EQ(stored, 60u);
}

TEST_F(TuzzlesTitleTest, EveryModeStartsItsScreen) {
    // Without a player: the demonstration before Arcade, the factory map
    // for Factory, the game itself otherwise.
    const struct {
        int type;
        int expected;
    } cases[] = {{kArcadeGame, kTutorialState},
                 {kPuzzleGame, kPlayingState},
                 {kKarmaGame, kPlayingState},
                 {kFactoryGame, kFactoryIntroState}};
    for (const auto [type, expected] : cases) {
        App().SwitchToState(kIntroState);
        // A marker: StartGame must clear it at once, before the target state has been reached.
        App().m_Game.score = 77;
        App().StartGame(type);
        EXPECT_EQ(App().m_Game.score, 0) << type;
        // The wipe needs 120 updates to reach its target state, so a limit of 200 leaves room.
        ASSERT_TRUE(Game().WaitForState(expected, 200)) << type;
        // The type is set on the playing state even when the tutorial or the factory map comes
        // first.
        EXPECT_EQ(static_cast<Playing*>(App().GetState(kPlayingState))->gameType, type);
        EXPECT_TRUE(Game().Boxes().empty());
    }
    App().SwitchToState(kIntroState);
    // The wipe of the last round must have run out, or the idle check below would fail for a
    // reason unrelated to the bad modes.
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_GlorpFader.IsIdle(); }, 200));
    App().m_Game.score = 77;
    App().StartGame(9);  // no such mode
    App().StartGame(-1);
    EXPECT_TRUE(App().m_GlorpFader.IsIdle());
    EXPECT_EQ(Game().State(), kIntroState);
    EXPECT_EQ(App().m_Game.score, 77);
    // Clears the 77, which the refused starts rightly left in the session.
    App().m_Game.Reset();
}

}  // namespace
