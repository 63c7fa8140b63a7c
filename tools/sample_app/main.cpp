// A small program on the application base, run by scripts/play until the
// game exists: it starts, traces a few lines, and ends with Run's value.
//
//   sample_app [--exit-code N] [--wait-for-stdin]
//
// --exit-code N makes Run return N; --wait-for-stdin keeps Run going until
// standard input ends (so a second copy can be started meanwhile).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/app/kr_win_app.h"
#include "platform/clock.h"

namespace {

class SampleApp : public KrWinApp {
public:
    SampleApp(int exit_code, bool wait_for_stdin)
        : KrWinApp("Tuzzles"), exit_code_(exit_code), wait_for_stdin_(wait_for_stdin) {}

    int InitKrApp() override {
        DebugTrace("InitKrApp: data folder %s\n", GetDataDir().c_str());
        return 1;
    }

    int Run() override {
        DebugTrace("Run: version %s\n", ReadFileVersion().c_str());
        std::printf("%s %s: the foundation is running; nothing to play yet.\n", GetTitle().c_str(),
                    ReadFileVersion().c_str());
        std::fflush(stdout);
        if (wait_for_stdin_) {
            char line[256];
            while (std::fgets(line, sizeof line, stdin) != nullptr) {
            }
        }
        return exit_code_;
    }

    void ShutdownKrApp() override {
        DebugTrace("ShutdownKrApp\n");
        std::printf("%s: shut down.\n", GetTitle().c_str());
        std::fflush(stdout);
    }

    bool AllowMultipleInstances() override { return false; }

    // Each line carries the milliseconds since the previous traced line.
    void DebugTrace(const char* format, ...) override {
        if (TraceFlag().load() == 0) return;
        va_list args;
        va_start(args, format);
        std::string text;
        KrString::FormatV(text, format, args);
        va_end(args);
        const std::uint32_t now = platform::GetTickCount();
        const std::uint32_t since = previous_ ? now - previous_ : 0;
        previous_ = now;
        KrWinApp::DebugTrace("%8d-%s", static_cast<int>(since), text.c_str());
    }

private:
    int exit_code_;
    bool wait_for_stdin_;
    std::uint32_t previous_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    bool wait_for_stdin = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit-code") == 0 && i + 1 < argc) {
            exit_code = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--wait-for-stdin") == 0) {
            wait_for_stdin = true;
        } else {
            std::fprintf(stderr, "usage: %s [--exit-code N] [--wait-for-stdin]\n", argv[0]);
            return 2;
        }
    }
    return RunKrWinApp([&] { return std::make_unique<SampleApp>(exit_code, wait_for_stdin); });
}
