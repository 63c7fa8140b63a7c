/*
 * Sets up the demonstration's window and widgets, runs the main loop and ends with an exit code.
 * InitKrApp creates the widgets and lends them to the widget manager; Run then starts the loop, in
 * which UpdateWidgets paces the progress bar, the scripted check, the mode-switch run and the
 * limits on updates and time. Both scripted runs count by updatesSinceLoading_, which stands still
 * until loaderAcknowledged is set. A run that reaches a verdict stores it in exitCode_ before it
 * calls Shutdown, because Run returns that field once the loop is over.
 */
#include "tools/framework_demo/demo_app.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "framework/app/app_data_folder.h"
#include "framework/app/widget_manager.h"
#include "framework/assets/sys_font.h"
#include "platform/clock.h"

namespace demo {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::unique_ptr<Pyxa::Font> MakeFont(const std::string& face, int size) {
    return std::make_unique<Pyxa::SysFont>(face, nullptr, size, Pyxa::SysFont::kAnsiCharSet);
}

// Pixels that differ between two frames in the rows [top, bottom).
int DifferingPixels(const platform::ddraw::PresentedFrame& a, const platform::ddraw::PresentedFrame& b, int top,
                    int bottom) {
    // Frames of unlike size give -1, which the test for fewer than 100 pixels in CheckResults also
    // turns down.
    if (a.width != b.width || a.height != b.height) return -1;
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, a.height); ++y) {
        for (int x = 0; x < a.width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x);
            if (a.pixels[i] != b.pixels[i]) ++count;
        }
    }
    return count;
}

}  // namespace

DemoApp::DemoApp(const Options& options) : KrWinApp("Tuzzles"), options_(options), exitCode_(options.exitCode) {
}

DemoApp::~DemoApp() {
    // The members own the widgets while the manager was given plain pointers, so they are taken
    // off before the members are destroyed. The pointers are null if InitKrApp has not run.
    for (Pyxa::Widget* w : {static_cast<Pyxa::Widget*>(loadingBar_.get()), static_cast<Pyxa::Widget*>(typed_.get()),
                            static_cast<Pyxa::Widget*>(button_.get()), static_cast<Pyxa::Widget*>(glorp_.get()),
                            static_cast<Pyxa::Widget*>(backdrop_.get())}) {
        if (w != nullptr) widgetManager->RemoveWidget(w);
    }
}

int DemoApp::InitKrApp() {
    DebugTrace("InitKrApp: data folder %s\n", GetDataDir().c_str());
    productName = "TuzzlesDemo";
    windowTitle = L"Tuzzles - framework demonstration";
    width = kWidth;
    height = kHeight;
    colorDepth = 32;
    commandLineParsed = true;
    Pyxa::SetAppDataFolder(GetDataDir());  // screenshots go to the user's data folder
    Init();

    font_ = MakeFont("Tahoma", 12);
    backdrop_ = std::make_unique<Backdrop>();
    backdrop_->Resize(0, 0, kWidth, kHeight);
    glorp_ = std::make_unique<Glorp>();
    // The glorp spans rows 310 to 357, just above the floor that Backdrop paints from row 360. Its
    // left edge may go from 20 to 620 - 64 = 556.
    glorp_->Resize(40, kHeight - 170, 64, 48);
    glorp_->left = 20;
    glorp_->right = kWidth - 20;
    button_ = std::make_unique<DemoButton>(*font_);
    button_->Resize(kWidth / 2 - 80, 60, 160, 40);
    // The line keeps this plain pointer; font_ is declared ahead of the widgets in the class and
    // so is destroyed after them.
    typed_ = std::make_unique<TypedLine>(font_.get());
    typed_->Resize(40, kHeight - 100, kWidth - 80, 56);
    typed_->status = L"Click the button, type, Alt+Enter switches to full screen.";
    loadingBar_ = std::make_unique<LoadingBar>();
    loadingBar_->Resize(kWidth / 2 - 150, kHeight / 2 - 10, 300, 20);
    for (Pyxa::Widget* w : {static_cast<Pyxa::Widget*>(backdrop_.get()), static_cast<Pyxa::Widget*>(glorp_.get()),
                            static_cast<Pyxa::Widget*>(button_.get()), static_cast<Pyxa::Widget*>(typed_.get()),
                            static_cast<Pyxa::Widget*>(loadingBar_.get())}) {
        widgetManager->AddWidget(w);
    }
    widgetManager->SetFocus(typed_.get());
    return 1;
}

int DemoApp::Run() {
    DebugTrace("Run: version %s\n", ReadFileVersion().c_str());
    std::printf("%s %s: the framework demonstration is running.\n", GetTitle().c_str(), ReadFileVersion().c_str());
    // Output sent to a file is buffered in full, so without the flush a test waiting for this line
    // would not see it while the program runs.
    std::fflush(stdout);
    if (options_.waitForStdin) {
        // What is read is thrown away; the end of input is the signal. The thread is detached
        // because fgets may block for as long as input stays open, and a join would then hold up a
        // run that ends for another reason.
        std::thread([this] {
            char line[256];
            while (std::fgets(line, sizeof line, stdin) != nullptr) {
            }
            RequestShutdown();
        }).detach();
    }
    startTick_ = platform::GetTickCount();
    PyxaAppBase::Start();
    return exitCode_;
}

void DemoApp::ShutdownKrApp() {
    DebugTrace("ShutdownKrApp\n");
    std::printf("%s: shut down.\n", GetTitle().c_str());
    std::fflush(stdout);
}

void DemoApp::DebugTrace(const char* format, ...) {
    if (TraceFlag().load() == 0) return;
    va_list args;
    va_start(args, format);
    std::string text;
    KrString::FormatV(text, format, args);
    va_end(args);
    const std::uint32_t now = platform::GetTickCount();
    // Zero marks the first traced line, which shows 0. Unsigned subtraction stays right when the
    // tick counter wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    const std::uint32_t since = previousTrace_ ? now - previousTrace_ : 0;
    previousTrace_ = now;
    KrWinApp::DebugTrace("%8d-%s", static_cast<int>(since), text.c_str());
}

void DemoApp::RunLoadingTasks() {
    // Stands in for loading pictures and sounds: 20 steps of 10 ms.
    loadingTotal = 20;
    for (int i = 1; i <= 20; ++i) {
        if (closedByUser) {
            RequestShutdown();
            return;
        }
        platform::Sleep(10);
        loadingDone = i;
    }
}

void DemoApp::OnLoaderFinished() {
    loadingBar_->SetVisible(false);
}

void DemoApp::UpdateWidgets() {
    if (loadingBar_->visible) loadingBar_->SetProgress(GetLoadingProgress());
    PyxaAppBase::UpdateWidgets();
    if (loaderAcknowledged) ++updatesSinceLoading_;
    if (options_.check && loaderAcknowledged) RunCheckStep();
    if (options_.modeSwitches && loaderAcknowledged) {
        if (!modeCheck_) modeCheck_ = std::make_unique<ModeSwitchCheck>(*this);
        // The counter is already 1 on the first update after loading; taking 1 off gives Step the
        // 0 at which it starts its first stage.
        if (modeCheck_->Step(updatesSinceLoading_ - 1)) {
            exitCode_ = modeCheck_->Passed() ? options_.exitCode : 1;
            Shutdown();
        }
    }
    const bool enoughUpdates = options_.updates > 0 && updateCount >= options_.updates;
    const bool enoughTime =
        options_.seconds > 0 && platform::GetTickCount() - startTick_ >= static_cast<std::uint32_t>(options_.seconds) * 1000u;
    if (enoughUpdates || enoughTime) {
        // 3 tells a wait that ran out from one that was answered, since OnInstanceNotify leaves
        // exitCode_ as it was.
        if (options_.exitOnNotify) exitCode_ = 3;  // nobody came
        Shutdown();
    }
}

void DemoApp::OnInstanceNotify(std::uint64_t wParam, std::int64_t lParam) {
    PyxaAppBase::OnInstanceNotify(wParam, lParam);
    std::printf("framework_demo: notified by a second copy\n");
    std::fflush(stdout);
    if (options_.exitOnNotify) Shutdown();
}

// The user's part, played through the desktop's own event queue: the window
// gets the focus, the pointer clicks the button and a key is typed.
void DemoApp::RunCheckStep() {
    const platform::WindowHandle window = mainWindow;
    // The steps lie some updates apart so that queued input can be delivered before the verdict.
    // From update 10 to 40 the glorp, at 2 pixels an update, has time to move up to 60 pixels.
    switch (updatesSinceLoading_) {
        case 5: platform::inject::FocusGained(window); break;
        case 10:
            firstFrame_ = platform::ddraw::LastPresentedFrame();
            firstGlorpX_ = glorp_->x;
            break;
        case 12: {
            const int bx = button_->x + button_->width / 2, by = button_->y + button_->height / 2;
            platform::inject::MouseMove(window, bx, by);
            platform::inject::MouseButton(window, 0, true, bx, by, 1);
            platform::inject::MouseButton(window, 0, false, bx, by, 1);
            // The key and its character are injected separately: CheckResults wants the press in
            // keysDown and the character in text.
            platform::inject::Key(window, 'A', true);
            platform::inject::Text(window, "a");
            platform::inject::Key(window, 'A', false);
            break;
        }
        case 40:
            exitCode_ = CheckResults() ? options_.exitCode : 1;
            Shutdown();
            break;
        default: break;
    }
}

bool DemoApp::CheckResults() {
    bool ok = true;
    // Failures are noted without stopping, so one run can report several.
    const auto fail = [&ok](const char* what) {
        std::fprintf(stderr, "framework_demo: %s\n", what);
        ok = false;
    };
    if (button_->clicks != 1) fail("the click did not reach the button");
    if (typed_->text != L"a") fail("the typed character did not reach the text line");
    if (typed_->keysDown < 1) fail("the key press did not reach the text line");
    if (glorp_->x == firstGlorpX_) fail("the glorp did not move");
    const platform::ddraw::PresentedFrame now = platform::ddraw::LastPresentedFrame();
    if (now.width != kWidth || now.height != kHeight) fail("the frame read back has the wrong size");
    const int moved = DifferingPixels(firstFrame_, now, glorp_->y, glorp_->y + glorp_->height);
    if (moved < 100) fail("the frame read back did not change where the glorp walks");
    std::printf("framework_demo: %s (clicks %d, typed \"%ls\", glorp %d -> %d, %d pixels changed)\n",
                ok ? "ok" : "FAILED", button_->clicks, typed_->text.c_str(), firstGlorpX_, glorp_->x, moved);
    std::fflush(stdout);
    return ok;
}

}  // namespace demo
