/*
 * Separates code from strings and comments with a small state machine and reports each mark found
 * in code. The state carries over from one line to the next, so lines must arrive in file order,
 * with Finish called after the last one to report what is still open.
 */
#include "framework/app/mod_val_line_scanner.h"

namespace Pyxa {

namespace {

// Digits and underscores are not letters here, so "_M9(" is a mark.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// line[open] is '('.
bool IsMarkPlace(std::string_view line, size_t open) {
    size_t m;
    if (open >= 1 && line[open - 1] == 'M') {
        m = open - 1;
    } else if (open >= 2 && line[open - 1] >= '1' && line[open - 1] <= '9' && line[open - 2] == 'M') {
        m = open - 2;
    } else {
        return false;
    }
    // The index test comes first because it also guards the read of line[m - 1].
    return m >= 1 && !IsLetter(line[m - 1]);
}

}  // namespace

ModValLineScanner::Result ModValLineScanner::ScanLine(std::string_view line, const MarkHandler& on_mark) {
    // Counted before the early return, so skipped comment lines keep the numbering right.
    ++line_;
    const bool continued = !line.empty() && line.back() == '\\';
    if (state_ == State::kLineComment) {
        if (!continued) state_ = State::kCode;
        return Result::kOk;
    }
    // `previous` is the character examined just before on this line; a
    // closing quote or the '/' that closes a block comment counts too.
    char previous = '\0';
    // Starts fresh on each line: a backslash at the end of a line continues the string and does
    // not escape the next line's first character.
    bool escaped = false;
    for (size_t i = 0; i < line.size(); previous = line[i], ++i) {
        const char c = line[i];
        switch (state_) {
            case State::kString:
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else if (c == '"') {
                    state_ = State::kCode;
                }
                break;
            case State::kBlockComment:
                if (c == '/' && previous == '*') state_ = State::kCode;
                break;
            case State::kLineComment:
                break;
            case State::kCode:
                if (c == '"') {
                    state_ = State::kString;
                    escaped = false;
                } else if (c == '/' && previous == '/') {
                    state_ = State::kLineComment;
                } else if (c == '*' && previous == '/') {
                    state_ = State::kBlockComment;
                } else if (c == '(' && IsMarkPlace(line, i)) {
                    // Scanning goes on inside the argument, so in "f(M(1), M2(2))" both marks are
                    // reported, the first with "1), M2(2))".
                    if (!on_mark(line_, line.substr(i + 1))) return Result::kStopped;
                }
                break;
        }
        // The breaks above leave only the switch; this one leaves the loop, as the rest of the
        // line is comment.
        if (state_ == State::kLineComment) break;
    }
    switch (state_) {
        case State::kString:
            return continued ? Result::kOk : Result::kQuotesError;
        case State::kLineComment:
            if (!continued) state_ = State::kCode;
            return Result::kOk;
        // A block comment may run over many lines, so being inside one is no error until Finish.
        default:
            return Result::kOk;
    }
}

ModValLineScanner::Result ModValLineScanner::Finish() const {
    switch (state_) {
        case State::kString: return Result::kQuotesError;
        // ScanLine leaves this state set only when the last line ended in a backslash.
        case State::kLineComment: return Result::kLineCommentError;
        case State::kBlockComment: return Result::kBlockCommentError;
        case State::kCode: return Result::kOk;
    }
    return Result::kOk;
}

}  // namespace Pyxa
