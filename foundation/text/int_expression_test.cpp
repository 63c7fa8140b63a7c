/*
 * Runs expressions through KrString::Evaluate and KrString::ToLong and checks the steps beneath
 * them one by one. A table row states the evaluated text and the number together, because ToLong
 * reads only the number at the start of what Evaluate returns, so an error text, which starts with
 * a letter, counts as 0. Further tests call the preparation, the evaluation of prepared text and
 * the two number readers directly, then probe the limits on length, depth and digits.
 */
#include "foundation/text/int_expression.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/testing/case_name.h"

namespace {

struct EvaluateCase {
    const char* text;
    const char* evaluated;
    int value;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EvaluateCase; failures then show the expression.
void PrintTo(const EvaluateCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class EvaluateTest : public ::testing::TestWithParam<EvaluateCase> {};

TEST_P(EvaluateTest, EvaluatesAndConverts) {
    const EvaluateCase& c = GetParam();
    EXPECT_EQ(KrString::Evaluate(c.text), c.evaluated);
    EXPECT_EQ(KrString::ToLong(c.text), c.value);
}

// Some rows depend on the order of steps. "5---3" becomes "5+-3" and then "5++-3", where the spare
// plus is skipped, giving 2. "-(-3)" puts the group's "-3" behind a minus, and the resulting "--"
// is deleted, leaving 3. "10/0" reports INVAL_NUM itself, but inside brackets those letters are no
// expression characters, so "2*(1/0)" ends as INVALID_STRING. In "1+2)" the stray bracket stays in
// the text as a delimiter.
INSTANTIATE_TEST_SUITE_P(
    Table, EvaluateTest,
    ::testing::Values(EvaluateCase{"1+2*3", "7", 7}, EvaluateCase{"2-3*4", "-10", -10},
                      EvaluateCase{"8/2/2", "2", 2}, EvaluateCase{"2*(3+4)", "14", 14},
                      EvaluateCase{"7/-2", "-3", -3}, EvaluateCase{"10/0", "INVAL_NUM", 0},
                      EvaluateCase{"5-(-3)", "8", 8}, EvaluateCase{"3*--2", "6", 6},
                      EvaluateCase{"--3", "3", 3}, EvaluateCase{" \t\r\n ", "", 0},
                      EvaluateCase{"(1+2", "ERROR: MISSING CLOSING BRACE", 0},
                      EvaluateCase{"1+2)", "3)", 3}, EvaluateCase{"abc", "INVALID_STRING", 0},
                      EvaluateCase{"+7", "7", 7}, EvaluateCase{"2147483647+1", "-2147483648", INT_MIN},
                      EvaluateCase{"10 * 32 + 5", "325", 325}, EvaluateCase{"(800-64)/2", "368", 368},
                      EvaluateCase{"((2))*((3+1)*2)", "16", 16}, EvaluateCase{"-5", "-5", -5},
                      EvaluateCase{"2*(1/0)", "INVALID_STRING", 0},
                      // Overflow wraps around in 32 bits and never traps.
                      EvaluateCase{"-2147483648/-1", "-2147483648", INT_MIN},
                      EvaluateCase{"(0-2147483647-1)/(0-1)", "-2147483648", INT_MIN},
                      EvaluateCase{"65536*65536", "0", 0}, EvaluateCase{"65536*32768", "-2147483648", INT_MIN},
                      EvaluateCase{"-2147483648+-1", "2147483647", INT_MAX},
                      EvaluateCase{"-2147483648*-1", "-2147483648", INT_MIN},
                      // Operands beyond 32 bits saturate as the 32-bit atol does.
                      EvaluateCase{"99999999999", "99999999999", INT_MAX},
                      EvaluateCase{"99999999999+0", "2147483647", INT_MAX},
                      // Our choices for a doubled minus after a number and a
                      // negated negative group: both are arithmetic.
                      EvaluateCase{"5--3", "8", 8}, EvaluateCase{"(1)--2", "3", 3},
                      EvaluateCase{"5---3", "2", 2}, EvaluateCase{"-(-3)", "3", 3}),
    [](const auto& info) { return kr_testing::CaseName(info.index, info.param.text); });

TEST(IntExpressionTest, EmptyTextIsZeroWithoutEvaluation) {
    EXPECT_EQ(KrString::ToLong(""), 0);
    EXPECT_EQ(KrString::Evaluate(""), "");
}

TEST(IntExpressionTest, PreparationSteps) {
    // The "+-" first shrinks to "-" and is then widened again, so the prepared form equals the
    // input without its blanks.
    EXPECT_EQ(Kr::PrepareExpressionText(" 1 +-2 "), "1+-2");
    EXPECT_EQ(Kr::PrepareExpressionText("3*--2"), "3*2");
    EXPECT_EQ(Kr::PrepareExpressionText("2-3"), "2+-3");
}

TEST(IntExpressionTest, EvaluatesPreparedText) {
    // The leading plus is trimmed and the one after '*' is skipped, so both operands read as -3.
    EXPECT_EQ(EvaluateExpressionText("+-3*+-3"), "9");
    EXPECT_EQ(EvaluateExpressionText("1-2"), "1-2");  // unprepared minus is no operator
    EXPECT_EQ(EvaluateExpressionText("x"), "INVALID_STRING");
}

TEST(IntExpressionTest, ParsesLikeTheThirtyTwoBitAtol) {
    EXPECT_EQ(Kr::ParseInt32Prefix("  -12abc"), -12);
    EXPECT_EQ(Kr::ParseInt32Prefix("+5"), 5);
    EXPECT_EQ(Kr::ParseInt32Prefix("-"), 0);
    EXPECT_EQ(Kr::ParseInt32Prefix(""), 0);
    EXPECT_EQ(Kr::ParseInt32Prefix(nullptr), 0);
    EXPECT_EQ(Kr::ParseInt32Prefix("2147483648"), INT_MAX);
    EXPECT_EQ(Kr::ParseInt32Prefix("-2147483648"), INT_MIN);
    // The magnitude is held at 2147483648 while the remaining digits are scanned, so a long run
    // cannot overflow the 64-bit accumulator.
    EXPECT_EQ(Kr::ParseInt32Prefix("-99999999999999999999999"), INT_MIN);
}

TEST(IntExpressionTest, LongExpressionsAreFine) {
    std::string text = "1";
    // This makes 4001 characters, still below the limit of 4096.
    for (int i = 0; i < 2000; ++i) text += "+1";
    EXPECT_EQ(KrString::ToLong(text), 2001);
    std::string nested(500, '(');
    nested += "7";
    nested += std::string(500, ')');
    EXPECT_EQ(KrString::ToLong(nested), 7);
}

TEST(IntExpressionTest, AbsurdlyDeepBracketsAreInvalidNotACrash) {
    // At 200001 characters this is refused by the length check before a bracket is looked at; the
    // depth limit itself is tested by the 1000 and 1001 levels below.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(KrString::Evaluate(deep), "INVALID_STRING");
    EXPECT_EQ(KrString::ToLong(deep), 0);
    const std::string deepest = std::string(1000, '(') + "1" + std::string(1000, ')');
    EXPECT_EQ(KrString::Evaluate(deepest), "1");
    EXPECT_EQ(KrString::Evaluate("(" + deepest + ")"), "INVALID_STRING");
}

}  // namespace

namespace {

TEST(IntExpressionTest, TextsBeyondTheLengthLimitAreInvalid) {
    // The length grows from 1 in steps of two and stops at 4095, which holds 2048 ones; one more
    // "+1" makes 4097.
    std::string longest = "1";
    while (longest.size() + 2 <= kMaxExpressionLength) longest += "+1";
    EXPECT_EQ(KrString::ToLong(longest), static_cast<int>(longest.size() / 2 + 1));
    const std::string over = longest + "+1";
    ASSERT_GT(over.size(), kMaxExpressionLength);
    EXPECT_EQ(KrString::Evaluate(over), "INVALID_STRING");
    EXPECT_EQ(KrString::ToLong(over), 0);
    // Prepared text has twice the allowance because preparation can turn one '-' into "+-"; 8193
    // characters is the first length refused.
    EXPECT_EQ(EvaluateExpressionText(KrString(std::string(2 * kMaxExpressionLength + 1, '1'))), "INVALID_STRING");
}

// A group's value goes into the text around it with only the characters
// that can change a number read from it: the values are those of the
// whole text, the text is shorter.
TEST(IntExpressionTest, AGroupsValueKeepsWhatDecidesTheNumbersAroundIt) {
    struct Case {
        const char* text;
        const char* evaluated;
        int value;
    };
    // In the first row the inner group yields "4-97", which is cut to "4-9" before the outer 4 is
    // added, giving "4-94". Nineteen leading zeros shrink to eleven, and fifteen significant
    // digits become eleven nines, which still saturate.
    const Case cases[] = {
        {"(4(-9)7)4", "4-94", 4},
        {"5+(4(-9)7)", "9", 9},
        {"(000000000000000000042)", "0000000000042", 42},
        {"1(000000000000000000042)", "10000000000042", INT_MAX},
        {"(123456789012345)", "99999999999", INT_MAX},
        {"-(123456789012345)", "-99999999999", INT_MIN},
        {"((((((((1(-2)3))))))))+1", "2", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KrString::Evaluate(c.text), c.evaluated) << c.text;
        EXPECT_EQ(KrString::ToLong(c.text), c.value) << c.text;
    }
}

TEST(IntExpressionTest, PlainDecimalsAreDigitsWithAnOptionalMinus) {
    struct Case {
        const char* text;
        bool read;
        int value;
    };
    // Length is judged before value: "0000000012" has ten digits and passes, while "00000000001"
    // has eleven and fails although it equals 1.
    const Case cases[] = {
        {"0", true, 0},          {"42", true, 42},           {"-7", true, -7},
        {"0000000012", true, 12}, {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0}, {"00000000001", false, 0},  {"", false, 0},
        {"-", false, 0},         {"+5", false, 0},           {"1+1", false, 0},
        {" 5", false, 0},        {"5 ", false, 0},           {"12abc", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects this value, so finding it afterwards proves that a refused text left the
        // output untouched.
        int value = -12345;
        EXPECT_EQ(Kr::ParsePlainDecimal(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.read ? c.value : -12345) << c.text;
    }
}

}  // namespace
