#pragma once
// The game test harness: the whole application (Tuzzles) headless over the
// real generated content, on a manual clock, driven by the test.
//
// How to use it
// -------------
//   #include "game/testing/game_harness.h"
//
//   class TitleTest : public game_testing::GameTest {};   // starts at the title
//
//   TEST_F(TitleTest, ...) {
//       Game().Step(125);                          // one second of updates
//       Game().Click(400, 300);                    // at a logical position
//       ASSERT_TRUE(Game().WaitForState(kVuzivedorState));
//       const game_testing::Frame frame = Game().DrawFrame();
//       EXPECT_EQ(frame.At(10, 10), 0xFF000000u);
//   }
//
// GameTest shares one application per test binary: the first test that
// uses it builds the application, runs the loading task list over the
// content in KR_GAME_DIR (the packed archive KR_GAME_ARCHIVE) and waits for
// the title; later tests only switch back to the title (milliseconds).
// State that a test leaves behind in the shared application (the profile,
// the registry, open screens) is seen by the next test: leave it as found,
// or use FreshGameTest.
//
// FreshGameTest builds a new application for each test, initialised (the
// loading screen is current) but without running the loading task list,
// over an empty registry and data folder: for start-up, first-run and
// shutdown tests (a few hundred milliseconds each).  It tears down the
// shared application; the next GameTest loads it again, so keep a binary's
// FreshGameTest suites together rather than between GameTest suites.
//
// Costs: the first GameTest of a binary runs the whole loading list (about
// ten seconds in a Debug build, mostly picture decoding); every later one
// only switches to the title.
//
// Everything runs on the test's thread.  The platform is faked: the fake
// window system (the app is in the foreground), a display that draws into
// memory, manual sound mixing, a throw-away registry, data folder and
// single-instance folder.  Message boxes (platform::MessageBox and the
// framework's system message box) are answered from a script, by default
// with their default button; modal engine dialogs (KrDxDialog) are answered
// by AnswerDialogs.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/kr_rect.h"
#include "game/frontend/tuzzles.h"
#include "game/playing/playing.h"
#include "platform/message_box.h"

namespace Pyxa {
class DDInterface;
class MemoryImage;
}

namespace game_testing {

// The application under test: Tuzzles with a memory display, and a hook
// that runs after every update (also inside modal loops).
class HarnessApp : public Tuzzles {
public:
    HarnessApp();
    std::unique_ptr<Pyxa::DDInterface> CreateDisplay() override;
    [[noreturn]] void ExitNow(int code) override;
    void OnUpdate() override;
    // The game's main loop, unless the start had to be refused (the test
    // then fails and nothing runs).
    int Run() override;

    std::function<void()> afterUpdate;
    // Set for a start the program must refuse (GameHarness::RefusedStart).
    bool startMustBeRefused = false;
    int updates = 0;
    // Makes the display instead of the memory one when set (benchmarks
    // drawing on a real display, in 2D or 3D); set it before the
    // application is built.
    static std::function<std::unique_ptr<Pyxa::DDInterface>(HarnessApp&)> displayMaker;
};

// Thrown when the application asks to end the process.
struct ExitCalled : std::runtime_error {
    explicit ExitCalled(int c) : std::runtime_error("ExitNow"), code(c) {}
    int code;
};

// A drawn frame: 0xAARRGGBB pixels, row by row.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The number of different colours (alpha ignored).
    std::size_t DistinctColours() const;
    // The share (0..1) of a grid of every fourth pixel inside the rectangle
    // that differs from the other frame (alpha ignored).
    double ShareChangedFrom(const Frame& other, const KrRect& area) const;
    // Every pixel that differs from the other frame of the same size (alpha
    // ignored), and the rectangle around them, "none" when there are none.
    struct Difference {
        int pixels = 0;
        KrRect box{0, 0, 0, 0};
        std::string Describe() const;
    };
    Difference DifferenceFrom(const Frame& other) const;
    // Writes the frame as a PNG file, making its folder; false on failure.
    bool SavePng(const std::string& path) const;
};

class GameHarness {
public:
    // The application loaded and at the title (built on first use).
    static GameHarness& Shared();
    // A new application, initialised, loading not run, over an empty
    // registry and data folder (any previous one is torn down).
    // prepare runs before the initialisation (write registry values,
    // files in DataDir()).  The clock starts at clockStart.
    static GameHarness& Fresh(const std::function<void(GameHarness&)>& prepare = {},
                              std::uint32_t clockStart = kClockStart);
    // A new application loaded and at the title as the shared one is, but
    // on a clock that started at clockStart (any previous one is torn down;
    // the next GameTest builds the shared one again).
    static GameHarness& Loaded(std::uint32_t clockStart);
    // What a refused start ended with: the value the program's entry
    // returned and the message boxes it showed.
    struct Refusal {
        int exitCode = 0;
        std::vector<platform::MessageBoxRequest> boxes;
    };
    // The program's entry (Kr::RunKrWinApp, whose value the program ends
    // with) over a new application on the faked platform, as Fresh makes it
    // (prepare runs before the start), for a start the program refuses; the
    // application is gone after it.  A start that is not refused fails the
    // test, and the game does not run.
    static Refusal RefusedStart(const std::function<void(GameHarness&)>& prepare = {});
    // Tears down the current application, if any.
    static void TearDown();
    // Leaves the current application standing, never shut down: for a
    // program that ends with exit(), after the main thread's own objects
    // that a shutdown would use are gone.
    static void Abandon();

    ~GameHarness();

    HarnessApp& App() { return *app_; }
    // The current state index.
    int State() const;
    // The shared application: back to the title, mouse buttons up, dialog
    // answers and the message-box record cleared, a glorp wipe under way
    // run out (towards the title), buttons a game over suspended given back,
    // a screen shake under way and the sounds stopped, the factory level
    // kind back to the first, the factory guide put away, the mouse moved
    // to the top left corner.
    void StartAtTitle();
    // Every player deleted, the last first (none moves down), gaps and all,
    // and none chosen.
    void RemovePlayers();

    // ---- Games.
    // Starts a game of the type (GameType) at a level on the in-game
    // screen, as the town will: the session reset for the type (Expert as
    // given; the puzzle count in Puzzle, 72 factory levels in Factory), the
    // level set, the in-game screen told the type (and in Factory the kind
    // the factory map names for the level), then the switch to it
    // (no wipe), which starts the level.  The in-game screen.
    Playing& StartMode(int type, int level = 1, bool expert = false);
    // The in-game screen (state 3).
    Playing& InGame();
    // The factory guide on the screen (a factory level shows its first-time
    // page as it reaches play, the factory map and the town theirs as they
    // are entered) read and closed as a player does: its OK button, once it
    // is offered, pressed (the trophy popups it brings closed), and the guide
    // let slide out.  False when no guide was shown.
    bool CloseFactoryGuide();
    // From the title into the town as a player goes: PLAY pressed once it
    // takes input, then the town let come to rest (not animating, the screen
    // fader idle).  Its first-visit guide, if any, is left showing.  False
    // when the town does not come or does not settle.
    bool EnterTownFromTitle();

    // ---- Time.
    // Where the manual clock starts unless a test says otherwise.
    static constexpr std::uint32_t kClockStart = 1000;
    // n engine updates, 8 ms of the clock each.
    void Step(int n = 1);
    // Updates until the state is current; false after maxUpdates.
    bool WaitForState(int index, int maxUpdates = 5000);
    // Updates until done() answers true; false after maxUpdates.
    bool StepUntil(const std::function<bool()>& done, int maxUpdates = 5000);
    // The manual clock's milliseconds.
    std::uint32_t Now() const;
    void AdvanceClock(std::uint32_t ms);

    // ---- Drawing.
    // The current screen drawn into a memory image of the screen's size.
    Frame DrawFrame();
    // From now on the screen is drawn after every n updates of Step, as the
    // game's loop draws between its bursts of updates (a burst is up to ten
    // updates when the machine is slow); 0, the default, never draws.
    // StartAtTitle sets it back to 0.
    void DrawEvery(int updates);

    // ---- Input, at logical (screen) positions; each ends with one update.
    void MouseMove(int x, int y);
    void Click(int x, int y);
    void RightClick(int x, int y);
    // Left button down at from, moved in steps, up at to.
    void Drag(int fromX, int fromY, int toX, int toY, int steps = 8);
    // Left button down at the first point, moved through the others (steps
    // moves from each point to the next), up at the last.
    void DragThrough(const std::vector<KrPoint>& points, int steps = 8);
    // A virtual key (platform/window.h VK_*) pressed and released.
    void PressKey(int virtualKey);
    // A typed character.
    void TypeChar(wchar_t c);
    // The window leaving or coming back to the foreground.
    void SetForeground(bool foreground);
    // The window losing or getting the keyboard focus as the desktop tells
    // it: the focus message through the window procedure, then one update.
    void SetWindowFocus(bool focused);
    // The left button pressed, or released, alone (a click's halves).
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    // Clicks the desktop delivers to the window procedure at once, as a busy
    // program takes them, made at the given clock readings (the input times
    // the desktop gives), then one update.
    void ClicksTakenTogether(int x, int y, const std::vector<std::uint32_t>& madeAt);
    // A close request, as the window's close button.
    void RequestClose();
    // Alt+Enter as the window gets it, posted only: the screen mode switches
    // when the next update handles it (also inside a modal dialog's loop).
    void PostAltEnter();

    // ---- Dialogs.
    // Every modal engine dialog that opens from now on is ended with the
    // next id of the list (after afterUpdates updates); with the list used
    // up dialogs are left running (a test then hangs at most until its
    // WaitForState bound, which it can see).
    void AnswerDialogs(std::vector<int> ids, int afterUpdates = 2);
    // Message boxes: the answers of the next boxes (platform::IDOK, IDYES...).
    void AnswerBoxes(const std::vector<int>& ids);
    // Boxes shown since the last StartAtTitle (or Fresh).
    std::vector<platform::MessageBoxRequest> Boxes() const;
    // Modal engine dialogs answered so far.
    int DialogsAnswered() const { return dialogsAnswered_; }

    // ---- Files.
    std::string DataDir() const;
    std::string RegistryFile() const;

private:
    struct Environment;
    GameHarness();
    // The faked platform and a new application, then prepare.
    void MakeApp(const std::function<void(GameHarness&)>& prepare);
    void Build(bool load, const std::function<void(GameHarness&)>& prepare);
    void AfterUpdate();
    void Input(const std::function<void()>& action);

    std::unique_ptr<Environment> env_;
    std::unique_ptr<HarnessApp> app_;
    bool loaded_ = false;
    std::uint32_t clockStart_ = kClockStart;
    std::deque<int> dialogAnswers_;
    int dialogDelay_ = 2;
    int dialogWaited_ = 0;
    int dialogsAnswered_ = 0;
    std::size_t boxesMark_ = 0;
    int drawEvery_ = 0;
    int sinceDraw_ = 0;
    std::unique_ptr<Pyxa::MemoryImage> drawImage_;
};

// A base for fixtures that set process-wide engine state of their own (a
// fresh display table, an engine host of their own): list it before those
// bases, and the shared application goes before they start.  The next
// GameTest builds it again.
struct WithoutSharedGame {
    WithoutSharedGame() { GameHarness::TearDown(); }
};

// A test on the shared application, started at the title.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        game_ = &GameHarness::Shared();
        game_->StartAtTitle();
    }
    GameHarness& Game() { return *game_; }
    HarnessApp& App() { return game_->App(); }

    GameHarness* game_ = nullptr;
};

// A test on the shared application whose only player is a new one of the
// given name, chosen: every player is removed before the test and after it,
// when the title comes back and the game session is reset.
class OnePlayerGameTest : public GameTest {
protected:
    explicit OnePlayerGameTest(const char* player) : player_(player) {}
    void SetUp() override {
        GameTest::SetUp();
        RemovePlayers();
        App().CreatePlayer(player_);
    }
    void TearDown() override {
        Game().StartAtTitle();
        RemovePlayers();
        App().m_Game.Reset();
    }
    void RemovePlayers() { Game().RemovePlayers(); }

private:
    const char* player_;
};

// A test with its own application, initialised, loading not run.
class FreshGameTest : public ::testing::Test {
protected:
    // Override to write registry values or data files before the start-up.
    virtual void Prepare(GameHarness&) {}
    void SetUp() override {
        game_ = &GameHarness::Fresh([this](GameHarness& h) { Prepare(h); });
    }
    void TearDown() override { GameHarness::TearDown(); }
    GameHarness& Game() { return *game_; }
    HarnessApp& App() { return game_->App(); }

    GameHarness* game_ = nullptr;
};

}  // namespace game_testing
