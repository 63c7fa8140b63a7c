// The players' files and saved games on a disk that fails them, on the
// whole application: a deletion that cannot finish hides no other player
// and is told; a player's file or a saved game that cannot be read (another
// account's, or a read that fails part way) is left as it is, never taken
// for a damaged one, and back once it can be read; the notice of a player's
// file that cannot be read comes where the player can answer it, closes
// with its buttons, and the program still ends by a close.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/engine_key_codes.h"
#include "engine/text/text_box.h"
#include "foundation/files/special_folders.h"
#include "game/app/dialog_kit.h"
#include "game/app/testing/dialog_script.h"
#include "game/frontend/intro.h"
#include "game/frontend/player_dialogs.h"
#include "game/frontend/popup_menu.h"
#include "game/frontend/start_or_continue_dlg.h"
#include "game/frontend/tuzzles.h"
#include "game/frontend/vuzivedor.h"
#include "game/testing/game_harness.h"
#include "platform/files.h"

namespace players_on_failing_disks_test {

using game_testing::FreshGameTest;
using game_testing::GameHarness;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(PlayerDlg& d) {
    std::vector<std::string> lines;
    for (int i = 0; i < d.List().GetItemCount(); ++i) lines.push_back(d.List().GetItemText(i));
    return lines;
}

const char* FaultName(platform::ReadFault fault) {
    return fault == platform::ReadFault::kDenied ? "cannot be opened" : "fails part way";
}

// ---- On the shared application.

class FailingDiskPlayersTest : public SharedGameDialogTest {
protected:
    void SetUp() override {
        SharedGameDialogTest::SetUp();
        RemovePlayers();
    }
    void TearDown() override {
        Game().StartAtTitle();
        RemovePlayers();
        App().m_Game.Reset();
    }
    void RemovePlayers() {
        Game().RemovePlayers();
        for (const auto& entry : std::filesystem::directory_iterator(Game().DataDir()))
            if (entry.path().filename().string().rfind("save", 0) == 0) std::filesystem::remove(entry.path());
    }
    std::string Path(const std::string& name) { return Game().DataDir() + name; }
    Intro& Title() { return *static_cast<Intro*>(App().GetState(kIntroState)); }
    void ClickOn(KrOverlay& o) { Game().Click(o.GetCenterX(), o.GetCenterY()); }
    void OpenPlayers() {
        ClickOn(Title().Button(Intro::kMenuButton));
        ASSERT_TRUE(Title().Menu().IsOpen());
        ClickOn(Title().Menu().EntryButton(IntroMenu::kPlayers));
    }
};

// ANN, BOB, CID and DEE; BOB deleted from the players dialog under each
// fault.  Every other player stays listed; what could not be done is told.
TEST_F(FailingDiskPlayersTest, ADeletionThatCannotFinishHidesNoPlayerAndIsTold) {
    struct Case {
        const char* fault;
        std::function<void()> arm;  // makes the fault, whose objects live in `faults`
        bool asked;                 // the deletion is asked for before anything fails
        const char* told;           // nullptr: nothing
        std::vector<std::string> lines;
        bool bobKept;
    };
    std::optional<platform::ScopedWriteFault> folderFault;
    std::optional<platform::ScopedReadDenied> readFault;
    const std::vector<Case> cases = {
        {"a move the disk refuses (a file in its way)",
         [&] {
             // Puzzle saves stay behind their player, and a rename never
             // replaces a file: CID cannot move down.
             std::ofstream(Path("save1-1.dat")) << "bob's puzzle";
             std::ofstream(Path("save2-1.dat")) << "cid's puzzle";
         },
         true, nullptr, {"ANN", "CID", "DEE"}, false},
        {"a folder that cannot be written",
         [&] { folderFault.emplace(Game().DataDir(), platform::WriteFault::kNotWritable); }, true,
         PlayerDlg::kNotDeletedText, {"ANN", "BOB", "CID", "DEE"}, true},
        {"a player's file that cannot be opened", [&] { readFault.emplace(Path("player1.plr")); }, false,
         PlayerDlg::kNotDeletedUnreadableText, {"ANN", PlayerDlg::kUnreadableName, "CID", "DEE"}, true},
        {"a player's file whose read fails part way",
         [&] { readFault.emplace(Path("player1.plr"), platform::ReadFault::kFailsPartWay); }, false,
         PlayerDlg::kNotDeletedUnreadableText, {"ANN", PlayerDlg::kUnreadableName, "CID", "DEE"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Game().StartAtTitle();
        RemovePlayers();
        for (const char* name : {"ANN", "BOB", "CID", "DEE"}) App().CreatePlayer(name);
        App().SelectPlayer(0);
        std::ofstream(Path("save1-0.dat")) << "bob's arcade";
        const std::string bob = Bytes(Path("player1.plr"));
        c.arm();

        std::vector<std::string> told;
        std::vector<std::string> before;
        std::vector<std::string> after;
        PlayerDlg* players = nullptr;
        DialogScript script(App());
        script.Wait(2).Then([&](KrDxDialog& d) {
            players = dynamic_cast<PlayerDlg*>(&d);
            if (players == nullptr) return false;
            before = Lines(*players);
            players->List().Select(1);
            d.HandleKey(engine_keys::kDelete);
            return true;
        });
        if (c.asked) script.Wait(2).Key('y');
        script.Wait(2).Then([&](KrDxDialog& d) {
            if (&d != players) {
                const KrTextBox* box = DialogScript::InformationText(d);
                if (box == nullptr) return false;
                told.push_back(box->GetText());
                d.EndDialog(1);
                return false;  // then the players dialog again
            }
            after = Lines(*players);
            // A readable player current on the way out: no notice of BOB's.
            players->List().Select(0);
            d.HandleKey(27);
            return true;
        });
        OpenPlayers();
        Game().Step(2);
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(script.Stuck());
        folderFault.reset();
        readFault.reset();

        EXPECT_EQ(before.size(), 4u);
        EXPECT_EQ(after, c.lines);
        EXPECT_EQ(told, c.told != nullptr ? std::vector<std::string>{c.told} : std::vector<std::string>{});
        EXPECT_EQ(platform::PathExists(Path("player1.plr")) && Bytes(Path("player1.plr")) == bob, c.bobKept)
            << "BOB's file is kept as it was, or gone";
        EXPECT_EQ(Bytes(Path("save1-0.dat")) == "bob's arcade", c.bobKept) << "and so is BOB's save";
        // Listed again from the disk, as the next start lists them.
        std::vector<std::string> listed;
        for (const int n : App().PlayerNumbers()) listed.push_back(App().GetPlayerNameAt(n));
        std::vector<std::string> names = c.lines;
        for (std::string& name : names)
            if (name == PlayerDlg::kUnreadableName) name = "BOB";
        EXPECT_EQ(listed, names);
    }
}

// A saved game that cannot be read is told, left exactly as it is (not set
// aside as damaged, not written over by the new game's save) and continued
// as soon as it can be read again.
TEST_F(FailingDiskPlayersTest, ASavedGameThatCannotBeReadIsKeptAndContinuedOnceReadable) {
    for (const platform::ReadFault fault : {platform::ReadFault::kDenied, platform::ReadFault::kFailsPartWay}) {
        SCOPED_TRACE(FaultName(fault));
        Game().StartAtTitle();
        RemovePlayers();
        App().CreatePlayer("KEEPER");
        Game().StartMode(kKarmaGame, 3, false);
        Game().Step(100);
        App().m_Game.score = 777;
        ASSERT_TRUE(App().SaveGame());
        App().SwitchToState(kVuzivedorState);
        App().m_Game.Reset();
        const std::string save = App().SavePath(kKarmaGame);
        const std::string bytes = Bytes(save);
        ASSERT_FALSE(bytes.empty());

        std::vector<std::string> told;
        {
            platform::ScopedReadDenied denied(save, fault);
            DialogScript script(App());
            script.RecordInformation(told, 2);
            App().StartGame(kKarmaGame);
            EXPECT_EQ(App().m_Game.score, 0) << "a new game starts";
            EXPECT_EQ(App().m_GlorpFader.GetTargetState(), kPlayingState);
            App().m_Game.score = 5;
            EXPECT_FALSE(App().SaveGame()) << "the new game is not saved over it";
            EXPECT_TRUE(App().TellUnsavedGame());
            EXPECT_TRUE(script.Done());
        }
        EXPECT_EQ(told, (std::vector<std::string>{Tuzzles::kUnreadableSaveText, Tuzzles::kUnsavedUnreadableText}));
        EXPECT_EQ(Bytes(save), bytes) << "left exactly as it was";
        EXPECT_FALSE(platform::PathExists(save + ".damaged"));

        // Readable again: offered and continued where it was.
        Game().StartAtTitle();
        App().SwitchToState(kVuzivedorState);
        App().m_Game.Reset();
        Game().AnswerDialogs({StartOrContinueDlg::kContinue});
        const int answered = Game().DialogsAnswered();
        App().StartGame(kKarmaGame);
        EXPECT_EQ(Game().DialogsAnswered(), answered + 1) << "the continue question was asked";
        EXPECT_EQ(App().m_Game.score, 777);
        ASSERT_TRUE(Game().WaitForState(kPlayingState, 1000));
    }
}

// The notice of a player's file that cannot be read, armed at the start of
// each moment the screen moves: it opens only once the new screen stands
// still, has the input, and closes with its Enter, giving the input back to
// that screen.
TEST_F(FailingDiskPlayersTest, ANoticeWaitsForEveryFadeWipeAndSlide) {
    struct Moment {
        const char* name;
        int from;
        std::function<void()> start;
        int to;
    };
    const std::vector<Moment> moments = {
        {"the fade from the title to the town", kIntroState,
         [&] { App().m_ScreenFader.FadeToAndNotify(30, 100, &Title(), kVuzivedorState); }, kVuzivedorState},
        {"the glorp wipe from the town to the title", kVuzivedorState,
         [&] { App().m_GlorpFader.Start(kIntroState); }, kIntroState},
        {"the town's map sliding in after a switch", kIntroState, [&] { App().SwitchToState(kVuzivedorState); },
         kVuzivedorState},
    };
    auto* town = dynamic_cast<Vuzivedor*>(App().GetState(kVuzivedorState));
    ASSERT_NE(town, nullptr);
    // The town's slides count while it is shown: one left part way stands
    // until the town is entered again, which starts them afresh.
    const auto still = [&] {
        const bool townStill = App().CurrentStateIndex() != kVuzivedorState || !town->IsAnimating();
        return townStill && App().m_ScreenFader.IsIdle() && !App().m_ScreenFader.HasListeners() &&
               App().m_GlorpFader.IsIdle();
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        Game().StartAtTitle();
        RemovePlayers();
        const int ghost = App().CreatePlayer("GHOST");
        App().SelectPlayer(-1);
        if (moment.from != kIntroState) App().SwitchToState(moment.from);
        ASSERT_TRUE(Game().StepUntil(still, 1000));
        platform::ScopedReadDenied denied(Path("player" + std::to_string(ghost) + ".plr"));
        App().m_ToldUnreadablePlayerFile.clear();
        App().SelectPlayer(ghost);

        KrGameApp::State* target = App().GetState(moment.to);
        bool settled = false;
        bool hadTheInput = false;
        DialogScript script(App());
        script.Then([&](KrDxDialog& d) {
            if (DialogScript::InformationText(d) == nullptr) return false;
            settled = App().CurrentStateIndex() == moment.to && d.WidgetBelow() == target && still();
            hadTheInput = App().widgetManager->focusWidget == &d;
            App().PostKey(kDlgKeyEnter);
            return true;
        });
        moment.start();
        ASSERT_TRUE(Game().StepUntil([&] { return script.Done() && !App().IsModalDialogOpen(); }, 3000));
        EXPECT_FALSE(script.Stuck());
        EXPECT_TRUE(settled);
        EXPECT_TRUE(hadTheInput);
        EXPECT_EQ(App().CurrentWidget(), target);
        App().SelectPlayer(-1);
    }
}

// ---- From the program's own start-up.

// A player's file that cannot be read and no current player recorded, as
// after a start through sudo.
class UnreadablePlayerStartTest : public FreshGameTest {
protected:
    void Prepare(GameHarness& game) override {
        ASSERT_TRUE(game.App().WriteDword(1, "AskedWidescreen"));
        const std::string folder =
            SpecialFolders::AppData() + "Krandell Games/" + game.App().GetTitle().c_str() + "/";
        std::filesystem::create_directories(folder);
        player_ = folder + "player0.plr";
        std::ofstream(player_) << "Name=ANN\n[COINS]\nTotalCoins=400\n";
        std::ofstream(folder + "player1.plr") << "Name=BOB\n";
        playerBytes_ = Bytes(player_);
        denied_.emplace(player_);
    }
    void TearDown() override {
        denied_.reset();
        FreshGameTest::TearDown();
    }
    std::string player_, playerBytes_;
    std::optional<platform::ScopedReadDenied> denied_;
};

// Title PLAY, the file picked from the players list, OK: the notice comes
// once the town stands still under it, has the input, and its Enter
// closes it; the town then takes the input, and a close ends the program.
TEST_F(UnreadablePlayerStartTest, TheNoticeComesOverTheSettledTownAndClosesWithItsButtons) {
    App().loaderStarted = true;
    App().RunLoadingTasks();
    App().loaderFinished = true;
    ASSERT_TRUE(Game().WaitForState(kIntroState));
    ASSERT_EQ(App().m_CurrentPlayer, -1);
    auto* town = dynamic_cast<Vuzivedor*>(App().GetState(kVuzivedorState));
    ASSERT_NE(town, nullptr);

    std::vector<std::string> lines;
    std::vector<std::string> told;
    bool settledUnderIt = false;
    bool hadTheInput = false;
    DialogScript script(App());
    script.Wait(2).Then([&](KrDxDialog& d) {
        auto* players = dynamic_cast<PlayerDlg*>(&d);
        if (players == nullptr) return false;
        lines = Lines(*players);
        players->List().Select(0);
        App().PostKey(kDlgKeyEnter);  // OK
        return true;
    });
    script.Then([&](KrDxDialog& d) {
        const KrTextBox* box = DialogScript::InformationText(d);
        if (box == nullptr) return false;
        told.push_back(box->GetText());
        settledUnderIt = App().CurrentStateIndex() == kVuzivedorState && d.WidgetBelow() == town &&
                         !town->IsAnimating() && App().m_ScreenFader.IsIdle() && App().m_GlorpFader.IsIdle();
        hadTheInput = App().widgetManager->focusWidget == &d;
        App().PostKey(kDlgKeyEnter);  // the box's own key, through the window's input
        return true;
    });
    Intro& title = *static_cast<Intro*>(App().GetState(kIntroState));
    KrButton& play = title.Button(Intro::kPlayButton);
    ASSERT_TRUE(Game().StepUntil([&] { return play.IsShown() && play.acceptsInput; }, 1000));
    Game().Step(5);
    Game().MouseMove(play.GetCenterX(), play.GetCenterY());
    Game().Click(play.GetCenterX(), play.GetCenterY());
    ASSERT_TRUE(Game().StepUntil([&] { return script.Done() && !App().IsModalDialogOpen(); }, 3000));
    EXPECT_FALSE(script.Stuck());

    EXPECT_EQ(lines, (std::vector<std::string>{PlayerDlg::kUnreadableName, "BOB"}));
    EXPECT_EQ(App().m_CurrentPlayer, 0);
    EXPECT_EQ(told, std::vector<std::string>{TuzzlesBase::PlayerFileUnreadableText(player_)});
    EXPECT_TRUE(settledUnderIt) << "the notice waits for the town to stand still";
    EXPECT_TRUE(hadTheInput);
    EXPECT_EQ(App().CurrentWidget(), town) << "answered, the box gives the input to the town";
    Game().Step(100);
    EXPECT_EQ(script.DialogsSeen(), 2) << "told once";
    EXPECT_EQ(Bytes(player_), playerBytes_);

    Game().RequestClose();
    EXPECT_TRUE(App().shutDown) << "a close ends the program";
    EXPECT_TRUE(Game().Boxes().empty());
}

}  // namespace players_on_failing_disks_test
