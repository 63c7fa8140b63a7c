// The command line: name=value pairs and the framework's three switches.

#include "framework/app/pyxa_app_base.h"
#include "framework/base/string_helpers.h"
#include "platform/command_line.h"
#include "platform/files.h"

namespace Pyxa {

void PyxaAppBase::ReadCommandLine() {
    const std::string line = processCommandLine.empty() ? platform::ProcessCommandLine() : processCommandLine;
    size_t nameEnd = 0;
    bool hasArguments = true;
    if (!line.empty() && line[0] == '"') {
        nameEnd = line.find('"', 1);
        if (nameEnd == std::string::npos) hasArguments = false;  // no closing quote
    }
    if (hasArguments) {
        const size_t blank = line.find(' ', nameEnd);
        if (blank != std::string::npos) ParseCommandLine(line.substr(blank + 1));
    }
    commandLineParsed = true;
}

void PyxaAppBase::ParseCommandLine(const std::string& arguments) {
    std::string name;
    std::string value;
    bool inQuotes = false;
    bool fillingValue = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const char c = arguments[i];
        bool tokenEnds = false;
        if (c == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes) tokenEnds = true;  // a closing quote ends the token
        } else if (c == ' ' && !inQuotes) {
            tokenEnds = true;
        } else if (c == '=') {
            fillingValue = true;
        } else {
            (fillingValue ? value : name) += c;
        }
        if (i + 1 == arguments.size()) tokenEnds = true;
        if (tokenEnds && !name.empty()) {
            // Copies: the switch may change what the loop reads.
            const std::string appliedName = name, appliedValue = value;
            name.clear();
            value.clear();
            fillingValue = false;
            ApplyCommandLineSwitch(appliedName, appliedValue);
        }
    }
}

void PyxaAppBase::ApplyCommandLineSwitch(const std::string& name, const std::string& value) {
    if (name == "-crash") {
        platform::RaiseAccessViolation();
    } else if (name == "-screensaver") {
        screenSaverMode = true;
    } else if (name == "-changedir") {
        // Init makes the working directory current; the switch replaces it.
        workingDirectory = value;
        platform::SetCurrentFolder(value);
    } else {
        ShowErrorPopup(GetString("INVALID_COMMANDLINE_PARAM", L"Invalid command line parameter: ") + NarrowToWide(name));
        // A failure, so the exit code says so.
        ExitNow(1);
    }
}

}  // namespace Pyxa
