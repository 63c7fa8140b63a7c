/*
 * Turns the NUL-separated arguments in /proc/self/cmdline into one line of text, quoted so that a
 * blank inside an argument can be told from the blanks between arguments.
 */
#include "platform/command_line.h"

#include <csignal>
#include <fstream>
#include <iterator>

namespace platform {

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        std::string plain;
        for (char c : argument) {
            if (c != '"') plain += c;
        }
        // An empty argument would vanish without its quotes; a"b shrinks from 3 characters to 2,
        // so it comes out as "ab" with quotes around it.
        const bool quote = plain.empty() || plain.find_first_of(" \t") != std::string::npos ||
                           plain.size() != argument.size();
        line += quote ? "\"" + plain + "\"" : plain;
    }
    return line;
}

std::string ProcessCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    if (!in) return {};
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::string current;
    for (char c : raw) {
        // Two NULs in a row yield an empty argument, which is kept.
        if (c == '\0') {
            arguments.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) arguments.push_back(current);
    return JoinCommandLine(arguments);
}

void RaiseAccessViolation() { std::raise(SIGSEGV); }

}  // namespace platform
