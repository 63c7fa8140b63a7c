#pragma once
// The framework demonstration's application: like the game's, one object on
// the foundation's application base and the framework's application object.
// It loads for a moment behind a progress bar, then a glorp wanders across a
// laboratory backdrop while a button counts clicks and a line shows what is
// typed.  Options let tests and benchmarks run it unattended.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/app/kr_win_app.h"
#include "framework/app/pyxa_app_base.h"
#include "platform/ddraw_present.h"
#include "tools/framework_demo/demo_mode_check.h"
#include "tools/framework_demo/demo_widgets.h"

namespace demo {

struct Options {
    int exitCode = 0;              // what the program ends with when all went well
    bool waitForStdin = false;     // run until standard input ends
    int updates = 0;               // end after this many updates (0: no limit)
    int seconds = 0;               // end after this many seconds (0: no limit)
    bool check = false;            // act as the user would and check what the widgets saw
    bool exitOnNotify = false;     // end when a second copy is started
    bool foundationInstanceCheck = false;  // the foundation's own "already running" check
    bool modeSwitches = false;     // switch screen modes and check the frames and screenshots
};

class DemoApp : public Pyxa::PyxaAppBase, public KrWinApp {
public:
    explicit DemoApp(const Options& options);
    ~DemoApp() override;

    int InitKrApp() override;
    int Run() override;
    void ShutdownKrApp() override;
    bool AllowMultipleInstances() override { return !options_.foundationInstanceCheck; }
    // Each traced line carries the milliseconds since the previous one.
    void DebugTrace(const char* format, ...) override KR_PRINTF_FORMAT(2, 3);

    void RunLoadingTasks() override;
    void OnLoaderFinished() override;
    void UpdateWidgets() override;
    void OnInstanceNotify(std::uint64_t wParam, std::int64_t lParam) override;

private:
    void RunCheckStep();
    bool CheckResults();

    Options options_;
    int exitCode_;
    std::uint32_t previousTrace_ = 0;
    std::uint32_t startTick_ = 0;
    int updatesSinceLoading_ = 0;
    std::unique_ptr<Pyxa::Font> font_;
    std::unique_ptr<Backdrop> backdrop_;
    std::unique_ptr<Glorp> glorp_;
    std::unique_ptr<DemoButton> button_;
    std::unique_ptr<TypedLine> typed_;
    std::unique_ptr<LoadingBar> loadingBar_;
    std::unique_ptr<ModeSwitchCheck> modeCheck_;
    platform::ddraw::PresentedFrame firstFrame_;
    int firstGlorpX_ = 0;
};

}  // namespace demo
