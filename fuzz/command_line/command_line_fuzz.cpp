// The application's command-line parser: the executable's name skipped,
// then name=value pairs split at blanks outside quotes.

#include <string>
#include <utility>
#include <vector>

#include "framework/app/pyxa_app_base.h"
#include "fuzz/fuzz_target.h"

namespace {

// Records the switches instead of acting on them.
class SwitchRecorder : public Pyxa::PyxaAppBase {
public:
    void ApplyCommandLineSwitch(const std::string& name, const std::string& value) override {
        switches.emplace_back(name, value);
    }
    std::vector<std::pair<std::string, std::string>> switches;
};

// Expects the switches of a single parse, where size is the length of the whole line. Adding up
// all names and values catches a parser that repeats text or reads beyond the line.
void CheckSwitches(const SwitchRecorder& app, std::size_t size) {
    std::size_t total = 0;
    for (const auto& [name, value] : app.switches) {
        fuzz::Check(!name.empty(), "a switch has a name");
        fuzz::Check(name.find_first_of("\"=") == std::string::npos, "quotes and equals signs stay out of names");
        fuzz::Check(value.find_first_of("\"=") == std::string::npos, "quotes and equals signs stay out of values");
        total += name.size() + value.size();
    }
    fuzz::Check(total <= size, "the switches hold no more than the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        // Each way in gets its own recorder, so switches from this parse are not counted in the
        // total of the next.
        SwitchRecorder app;
        app.ParseCommandLine(text);
        CheckSwitches(app, size);
    }
    if (!text.empty()) {
        SwitchRecorder app;
        // ReadCommandLine takes its text from this field, so it must be set before the call. The
        // size checked afterwards still includes the executable's name, which makes the limit
        // looser here.
        app.processCommandLine = text;  // the executable's name first
        app.ReadCommandLine();
        CheckSwitches(app, size);
        fuzz::Check(app.commandLineParsed, "the line counts as read");
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    // The last two seeds differ only in the closing quote after an executable path that contains a
    // blank.
    return {
        "-changedir=\"/a b/c\"",
        "a=b=c",
        "one two=2  three",
        "\"x y\"z",
        "=v w",
        "\"\" a",
        "\"unclosed a b",
        "/games/tuzzles -screensaver",
        "\"/my games/tuzzles\" a=1",
        "\"/my games/tuzzles a=1",
    };
}
