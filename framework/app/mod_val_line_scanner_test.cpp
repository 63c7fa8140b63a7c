#include "framework/app/mod_val_line_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Pyxa {
namespace {

using Result = ModValLineScanner::Result;
using Marks = std::vector<std::pair<int, std::string>>;

struct ScanOutcome {
    Marks marks;
    Result result;
    int line;
};

// Scans the lines as one file and collects each mark's line and argument.
ScanOutcome Scan(const std::vector<std::string>& lines) {
    ModValLineScanner scanner;
    ScanOutcome outcome{{}, Result::kOk, 0};
    const auto collect = [&](int line, std::string_view argument) {
        outcome.marks.emplace_back(line, std::string(argument));
        return true;
    };
    for (const std::string& line : lines) {
        outcome.result = scanner.ScanLine(line, collect);
        if (outcome.result != Result::kOk) break;
    }
    if (outcome.result == Result::kOk) outcome.result = scanner.Finish();
    outcome.line = scanner.Line();
    return outcome;
}

TEST(ModValLineScanner, FindsMarksOnlyAfterANonLetterOnTheSameLine) {
    struct Case {
        const char* line;
        Marks marks;
    };
    const Case cases[] = {
        {"M(1)", {}},
        {"M3(1)", {}},
        {"xM(1)", {}},
        {" M3(7);", {{1, "7);"}}},
        {"a=M(2)", {{1, "2)"}}},
        {"_M9(4)", {{1, "4)"}}},
        {" M0(1) M12(1) N(1) aM(1)", {}},
        {"(M(1)", {{1, "1)"}}},
        {"f(M(1), M2(2))", {{1, "1), M2(2))"}, {1, "2))"}}},
    };
    for (const Case& c : cases) {
        const ScanOutcome outcome = Scan({c.line});
        EXPECT_EQ(outcome.result, Result::kOk) << c.line;
        EXPECT_EQ(outcome.marks, c.marks) << c.line;
    }
}

TEST(ModValLineScanner, SkipsStringsAndComments) {
    struct Case {
        std::vector<std::string> lines;
        Marks marks;
    };
    const Case cases[] = {
        {{R"x(s = " M(1)"; t = M(2);)x"}, {{1, "2);"}}},
        {{R"x(s = "a\" M(1)" M(2))x"}, {{1, "2)"}}},
        {{R"x(s = "a\\" M(2))x"}, {{1, "2)"}}},
        {{" x; // M(1)", " M(2)"}, {{2, "2)"}}},
        {{"/* M(1) */ y = M(2);"}, {{1, "2);"}}},
        {{"/* start", " M(1) */ y = M(2)"}, {{2, "2)"}}},
        // Slash, star, slash is a whole comment.
        {{"/*/ M(1)"}, {{1, "1)"}}},
        // A star at a line's end and a slash at the next line's start do not
        // close a block comment.
        {{"/* a *", "/ M(1) */ M(2)"}, {{2, "2)"}}},
        // A string continued by a backslash at its line's end.
        {{R"x(s = "abc\)x", R"x( M(1)"; t = M(2))x"}, {{2, "2)"}}},
        // A line comment continued by a backslash at its line's end.
        {{R"x(// note \)x", " M(1)", " M(2)"}, {{3, "2)"}}},
    };
    for (const Case& c : cases) {
        const ScanOutcome outcome = Scan(c.lines);
        EXPECT_EQ(outcome.result, Result::kOk) << c.lines[0];
        EXPECT_EQ(outcome.marks, c.marks) << c.lines[0];
    }
}

TEST(ModValLineScanner, ClosedBlockCommentLeavesItsSlashAsThePreviousCharacter) {
    // After "*/" the slash and a following star open a new comment.
    EXPECT_EQ(Scan({"/**/* M(1)"}).result, Result::kBlockCommentError);
    EXPECT_EQ(Scan({"/**// M(1)"}).marks, Marks{});
}

TEST(ModValLineScanner, UnfinishedStringsAndCommentsAreErrorsOnTheirLine) {
    struct Case {
        std::vector<std::string> lines;
        Result result;
        int line;
    };
    const Case cases[] = {
        {{"ok();", "s = \"open;", "more();"}, Result::kQuotesError, 2},
        {{"s = \"open \\"}, Result::kQuotesError, 1},
        {{"ok();", "// end \\"}, Result::kLineCommentError, 2},
        {{"/* open", "still"}, Result::kBlockCommentError, 2},
        {{"// fine", "/* closed */"}, Result::kOk, 2},
    };
    for (const Case& c : cases) {
        const ScanOutcome outcome = Scan(c.lines);
        EXPECT_EQ(outcome.result, c.result) << c.lines.back();
        EXPECT_EQ(outcome.line, c.line) << c.lines.back();
    }
}

TEST(ModValLineScanner, HandlerCanStopTheScan) {
    ModValLineScanner scanner;
    int seen = 0;
    const auto stop = [&](int, std::string_view) {
        ++seen;
        return false;
    };
    EXPECT_EQ(scanner.ScanLine(" M(1) M(2)", stop), Result::kStopped);
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace Pyxa
