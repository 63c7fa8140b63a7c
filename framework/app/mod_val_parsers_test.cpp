/*
 * Fixes which tags and mark arguments are accepted and what the results hold afterwards, including
 * after a refusal. Most cases sit in tables; every argument in the main table goes through all
 * three readers, which shows where their accepted forms overlap.
 */
#include "framework/app/mod_val_parsers.h"

#include <gtest/gtest.h>

namespace Pyxa {
namespace {

TEST(SplitModValTag, SplitsThePathFromOrdinalAndLine) {
    struct Case {
        const char* text;
        const char* path;
        int ordinal;
        int line;
    };
    // The backslashes and the drive colon of a Windows path need no special care, since the split
    // works backward from the end.
    const Case cases[] = {
        {"src/a.cpp3,17", "src/a.cpp", 3, 17},
        {"C:\\game\\x.h0,5", "C:\\game\\x.h", 0, 5},
        {"ab1,2", "ab", 1, 2},
        // A path ending in a digit gives that digit to the ordinal.
        {"file15,10", "file", 15, 10},
    };
    for (const Case& c : cases) {
        ModValTag tag;
        ASSERT_TRUE(SplitModValTag(c.text, &tag)) << c.text;
        EXPECT_EQ(tag.path, c.path) << c.text;
        EXPECT_EQ(tag.ordinal, c.ordinal) << c.text;
        EXPECT_EQ(tag.line, c.line) << c.text;
    }
}

TEST(SplitModValTag, RejectsTagsWithoutTwoNumbersBehindAPath) {
    // The reasons differ: some lack a comma or one of the numbers, "12,3" has no path, "a1,2,3x"
    // does not end in a number, and the last ordinal exceeds the int range.
    for (const char* text : {"", "a", "a.cpp", "a.cpp12", "a.cpp1,", "a.cpp,5", "x1,,2", "12,3", "a1,2,3x",
                             "a99999999999,1"}) {
        ModValTag tag;
        EXPECT_FALSE(SplitModValTag(text, &tag)) << text;
    }
}

TEST(ModValArguments, EachReaderTakesItsOwnKindOfArgument) {
    const ModValDefineTable defines{{"SPEED", 9}};
    struct Case {
        const char* argument;
        bool is_string;
        bool is_int;
        bool is_double;
        std::int32_t int_value;
        double double_value;
    };
    // Whole decimal numbers such as "5)" satisfy both number readers, so a caller that wants
    // integers kept as integers must ask the integer reader first. A sign is allowed before
    // decimal digits but not before 0x, and a missing ')' refuses any number.
    const Case cases[] = {
        {"0x1F)", false, true, false, 31, 0.0},
        {"0Xab);", false, true, false, 171, 0.0},
        {"-12)", false, true, true, -12, -12.0},
        {"5)", false, true, true, 5, 5.0},
        {"SPEED + 1);", false, true, false, 9, 0.0},
        {"2.5f)", false, false, true, 0, 2.5},
        {"2.5)", false, false, true, 0, 2.5},
        {"5f)", false, false, true, 0, 5.0},
        {"-0.25)", false, false, true, 0, -0.25},
        {"-0x1F)", false, false, false, 0, 0.0},
        {"0x)", false, false, false, 0, 0.0},
        {"-)", false, false, false, 0, 0.0},
        {" 5)", false, false, false, 0, 0.0},
        {"5 )", false, false, false, 0, 0.0},
        {"5", false, false, false, 0, 0.0},
        {"UNKNOWN)", false, false, false, 0, 0.0},
        {"2.5ff)", false, false, false, 0, 0.0},
        {"1e3)", false, false, false, 0, 0.0},
        {"\"x\")", true, false, false, 0, 0.0},
    };
    for (const Case& c : cases) {
        // The starting values differ from every expected result, so a reader that refuses without
        // clearing its output is caught.
        std::string text = "junk";
        std::int32_t int_value = 77;
        double double_value = 77.0;
        EXPECT_EQ(ParseModValString(c.argument, &text), c.is_string) << c.argument;
        EXPECT_EQ(ParseModValInt(c.argument, defines, &int_value), c.is_int) << c.argument;
        EXPECT_EQ(ParseModValDouble(c.argument, &double_value), c.is_double) << c.argument;
        EXPECT_EQ(int_value, c.int_value) << c.argument;
        // Exact comparison works because values such as 2.5 and -0.25 have exact binary forms.
        EXPECT_EQ(double_value, c.double_value) << c.argument;
    }
}

TEST(ModValArguments, QuotedTextTakesFourEscapes) {
    std::string text;
    ASSERT_TRUE(ParseModValString("\"a\\tb\") + 1", &text));
    EXPECT_EQ(text, "a\tb");
    // The raw literal passes the backslashes through, so the reader, not the C++ compiler,
    // resolves these escapes.
    ASSERT_TRUE(ParseModValString(R"("q\"b\\s\n")", &text));
    EXPECT_EQ(text, "q\"b\\s\n");
    // An empty quoted text is a success; only the return value tells it from a refusal, which also
    // leaves the text empty.
    ASSERT_TRUE(ParseModValString("\"\")", &text));
    EXPECT_EQ(text, "");
    // In turn: an unknown escape, no closing quote, a backslash with nothing after it, and a text
    // that does not begin with a quote.
    for (const char* bad : {R"("a\qb"))", R"("open)", R"("ends in \)", "x\"y\")"}) {
        text = "junk";
        EXPECT_FALSE(ParseModValString(bad, &text)) << bad;
        EXPECT_EQ(text, "") << bad;
    }
}

}  // namespace
}  // namespace Pyxa
