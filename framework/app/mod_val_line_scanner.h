#pragma once
// Finds the marks of tweakable values in a C++ source file, line by line,
// skipping string literals and comments.
//
// A mark's place is a '(' directly after the letter M, or after M and one
// digit 1 to 9, where the character before the M is on the same line and is
// not a letter (" M(", "=M3(", but not "xM(" or an M at the start of a line).

#include <functional>
#include <string_view>

namespace Pyxa {

class ModValLineScanner {
public:
    enum class Result {
        kOk,
        kQuotesError,        // a line ends inside a string without a continuing backslash
        kLineCommentError,   // the file ends after a line comment continued with a backslash
        kBlockCommentError,  // the file ends inside a block comment
        kStopped,            // the mark handler asked to stop
    };

    // Called for each mark with the current line number and the rest of the
    // line after '('; returns false to stop the scan.
    using MarkHandler = std::function<bool(int line, std::string_view argument)>;

    // Scans the next line of the file, given without its line end.
    Result ScanLine(std::string_view line, const MarkHandler& on_mark);

    // The file has ended: a string or comment still open is an error.
    Result Finish() const;

    // The number of the line scanned last, counting from 1.
    int Line() const { return line_; }

private:
    enum class State { kCode, kString, kLineComment, kBlockComment };

    State state_ = State::kCode;
    int line_ = 0;
};

}  // namespace Pyxa
