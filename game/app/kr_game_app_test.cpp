/*
 * Drives a game application against a fake window system and a manual clock and checks what a
 * state switch calls, and in which order. The fixture fills the state table with recording states,
 * which write their index, the call and the application's current and next index into a shared
 * log. Tests switch states and compare the lines that Take hands out: "2 leave>0 (2,0)" means
 * state 2 was left for 0 while 2 was still current. Closing, shutdown and the build number are
 * checked on the same kind of application.
 */
#include "game/app/kr_game_app.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/widgets/dx_dialog.h"
#include "engine/app/testing/engine_app_fixture.h"
#include "game/app/launcher.h"

namespace {

using engine_testing::ExitCalled;

// Points at the fixture's log while a test runs. Log writes through it without a null check, so no
// state may run before the fixture has set it.
std::vector<std::string>* g_log = nullptr;

// A state that writes what it receives into the log, with the
// application's current and next index at that moment.
class RecordingState : public KrGameApp::Substate {
public:
    RecordingState(int index, bool substate) : index_(index), substate_(substate) {}
    // The class derives from Substate, but the switch asks this method and not the type, so one
    // class can play both kinds.
    bool IsSubstate() override { return substate_; }
    void Init() override { Log("init"); }
    void Enter() override {
        Log("enter");
        if (onEnter) onEnter();
    }
    void Leave(int next) override { Log("leave>" + std::to_string(next)); }
    std::function<void()> onEnter;

private:
    void Log(const std::string& what) {
        KrGameApp* app = KrGameApp::Instance();
        g_log->push_back(std::to_string(index_) + " " + what + " (" + std::to_string(app->CurrentStateIndex()) +
                         "," + std::to_string(app->NextStateIndex()) + ")");
    }
    int index_;
    bool substate_;
};

class TestGameApp : public KrGameApp {
public:
    TestGameApp() : KrGameApp("Game App Test") { commandLineParsed = true; }
    ~TestGameApp() override {
        // The current widget may be one of the states, so it is taken off before they are deleted.
        if (CurrentWidget() != nullptr) SetCurrentWidget(nullptr);
        for (StateEntry& e : table) delete e.state;
    }
    std::unique_ptr<Pyxa::DDInterface> CreateDisplay() override {
        return std::make_unique<Pyxa::testing::FakeAppDisplay>(this);
    }
    [[noreturn]] void ExitNow(int code) override { throw ExitCalled(code); }
    StateEntry* GetStates(int& count) override {
        count = static_cast<int>(table.size());
        return table.data();
    }
    std::array<StateEntry, 9> table{};
};

class KrGameAppTest : public ::testing::Test {
protected:
    KrGameAppTest() {
        g_log = &log;
        app = std::make_unique<TestGameApp>();
        app->instanceFolder = dir.Path();
        app->videoMode = 3;
        EXPECT_EQ(app->InitKrApp(), 1);
        windows->activeWindow = app->mainWindow;
        // States 4 and 5 are the substates, as in the game.
        for (int i = 0; i < 9; ++i) app->table[static_cast<std::size_t>(i)].state = new RecordingState(i, i == 4 || i == 5);
    }
    ~KrGameAppTest() override {
        // Destroyed by hand so that g_log still points at the log while the application goes down.
        app.reset();
        g_log = nullptr;
    }
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    platform::ScopedManualClock clock{1000};
    platform::testing::TempRegistry registry;
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ScopedMessageBoxScript boxes;
    platform::ScopedManualAudio audio;
    kr_testing::TempDir dir;
    std::vector<std::string> log;
    std::unique_ptr<TestGameApp> app;
};

TEST_F(KrGameAppTest, TheFirstSwitchInitsAndEntersAndLaterSwitchesLeaveAndEnter) {
    EXPECT_EQ(app->CurrentStateIndex(), -1);
    app->SwitchToState(2);
    // No old state: no Leave; during Enter the current index still names the old one.
    EXPECT_EQ(Take(), (std::vector<std::string>{"2 init (-1,-1)", "2 enter (-1,2)"}));
    EXPECT_EQ(app->CurrentWidget(), app->table[2].state);
    app->SwitchToState(0);
    app->SwitchToState(2);
    // Init runs before the next index is set, hence (2,-1), while Leave and Enter see (2,0). State
    // 2 has no second init, since its entry is already marked.
    EXPECT_EQ(Take(), (std::vector<std::string>{"0 init (2,-1)", "2 leave>0 (2,0)", "0 enter (2,0)", "0 leave>2 (0,2)",
                                                "2 enter (0,2)"}));
    EXPECT_EQ(KrGameApp::GetGameStateIndex(), 2);
    EXPECT_EQ(app->NextStateIndex(), -1);
}

TEST_F(KrGameAppTest, ASubstateLeavesTheStateBelowAloneBothWays) {
    app->SwitchToState(3);
    Take();
    app->SwitchToState(4);  // pause over the game
    app->SwitchToState(3);  // back: nothing runs
    EXPECT_EQ(Take(), (std::vector<std::string>{"4 init (3,-1)", "4 enter (3,4)"}));
    EXPECT_EQ(app->CurrentWidget(), app->table[3].state);
    // Away from a substate to any other state: neither Leave nor Enter.
    app->SwitchToState(5);
    // State 0 gets its first Init but no Enter, because the widget it replaces is a substate;
    // state 3 below gets no Leave.
    app->SwitchToState(0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"5 init (3,-1)", "5 enter (3,5)", "0 init (5,-1)"}));
    EXPECT_EQ(app->CurrentStateIndex(), 0);
    EXPECT_EQ(app->CurrentWidget(), app->table[0].state);
}

TEST_F(KrGameAppTest, IndexesOutsideTheTableAreIgnored) {
    app->SwitchToState(1);
    Take();
    // The bounds check compares as unsigned, so -1 turns into a huge number and fails the same
    // test as 9 and 1000.
    for (int index : {9, -1, 1000}) {
        app->SwitchToState(index);
        EXPECT_TRUE(log.empty()) << index;
        EXPECT_EQ(app->CurrentStateIndex(), 1);
    }
}

TEST_F(KrGameAppTest, ASwitchFromInsideEnterKeepsTheInnerScreen) {
    // The inner switch runs while 6 is still entering and raises the serial from 1 to 2. Back in
    // the outer switch the current widget has changed and the serial differs, so neither the
    // screen nor the index is set to 6.
    static_cast<RecordingState*>(app->table[6].state)->onEnter = [this] { app->SwitchToState(7); };
    app->SwitchToState(6);
    EXPECT_EQ(app->CurrentWidget(), app->table[7].state);
    EXPECT_EQ(app->CurrentStateIndex(), 7);  // the index follows the screen
    EXPECT_EQ(app->NextStateIndex(), -1);
}

TEST_F(KrGameAppTest, WhileShuttingDownASwitchOnlyInitsAndRecords) {
    app->SwitchToState(0);
    Take();
    app->shutDown = true;
    app->SwitchToState(8);
    // SwitchToState runs Init itself, but ActivateState returns at once when shutDown is set. So
    // the index moves to 8 while screen 0 stays.
    EXPECT_EQ(Take(), (std::vector<std::string>{"8 init (0,-1)"}));
    EXPECT_EQ(app->CurrentStateIndex(), 8);
    EXPECT_EQ(app->CurrentWidget(), app->table[0].state);
    app->shutDown = false;
}

TEST_F(KrGameAppTest, ShutdownDeletesEveryState) {
    app->SwitchToState(0);
    // Each entry is set to null as its state is deleted, so the later delete in the destructor of
    // TestGameApp does nothing.
    app->ShutdownKrApp();
    EXPECT_EQ(app->CurrentWidget(), nullptr);
    for (const auto& entry : app->table) EXPECT_EQ(entry.state, nullptr);
}

class TestDialog : public KrDxDialog {
public:
    void OnShown() override {
        if (onShown) onShown();
    }
    std::function<void()> onShown;
};

TEST_F(KrGameAppTest, ACloseWithAModalDialogOpenEndsTheDialogFirstAndAsksAgain) {
    app->SwitchToState(0);
    TestDialog dialog;
    KrOverlay background(31);
    background.CreateImage(100, 50, true, true);
    dialog.SetBackground(background);
    bool refused = false;
    // DoModal returns only when the dialog has ended, so the close has to be tried from inside it.
    // CanClose ends the dialog with -1, and DoModal hands that code back.
    dialog.onShown = [&] {
        EXPECT_TRUE(app->IsModalDialogOpen());
        refused = !app->CanClose();
    };
    EXPECT_EQ(dialog.DoModal(0), -1);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(app->IsModalDialogOpen());
    EXPECT_TRUE(app->CanClose());
    // The close was asked for again.
    bool closeQueued = false;
    for (const auto& m : windows->posted) {
        closeQueued |= m.message == platform::WM_SYSCOMMAND && m.wParam == platform::SC_CLOSE;
    }
    EXPECT_TRUE(closeQueued);
}

TEST_F(KrGameAppTest, TheBuildNumberIsVersionDatTrimmedOrNA) {
    ASSERT_TRUE(app->WriteString("RootDir", dir.Path()));
    {
        // The stream is a temporary and closes at the end of the statement, so the text is in the
        // file before it is read.
        std::ofstream(dir / "version.dat") << " \t 1234\r\n";
    }
    EXPECT_EQ(app->GetBuildNumber(), "1234");
    std::remove((dir / "version.dat").c_str());
    EXPECT_EQ(app->GetBuildNumber(), "1234");  // read once per run

    // The old application is destroyed before the new one is built; a plain assignment would have
    // both alive for a moment. The new one has no build number kept and finds no file.
    TestGameApp* raw = app.release();
    delete raw;
    app = std::make_unique<TestGameApp>();
    std::string report;
    app->AppendDiagnostics(report);
    EXPECT_NE(report.find("Game Version: "), std::string::npos);
    EXPECT_NE(report.find("Build Number: N/A\n\n"), std::string::npos);
}

TEST(TrimBuildNumber, TrimsBlanksAndLineBreaksAtBothEnds) {
    EXPECT_EQ(TrimBuildNumber("  1234\r\n"), "1234");
    EXPECT_EQ(TrimBuildNumber("\t12 34\n"), "12 34");
    EXPECT_EQ(TrimBuildNumber(" \r\n"), "");
}

TEST_F(KrGameAppTest, TheLauncherDialogsAnswerCancelAndStoreTheirDefaults) {
    const std::unique_ptr<KrLauncherDialog> start(app->CreateStartDialog());
    EXPECT_EQ(start->TemplateId(), 302);
    EXPECT_EQ(start->Run(), platform::IDCANCEL);
    std::uint32_t auto3D = 0;
    EXPECT_TRUE(app->ReadDword("AutoEnable3D", auto3D));
    EXPECT_EQ(auto3D, 1u);
    // The cast holds only as long as CreateStartDialog makes a CStartDlg, as the base class does.
    EXPECT_EQ(static_cast<CStartDlg&>(*start).PlayerLine(), "Current Player: Default Player");
    EXPECT_EQ(app->RunOptionsDialog(nullptr), platform::IDCANCEL);
    EXPECT_TRUE(app->HidesInstructions());
    EXPECT_FALSE(app->OffersRendererChoice());
    EXPECT_FALSE(app->OffersAdvancedOptions());
}

}  // namespace
