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

void PrintTo(const EvaluateCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class EvaluateTest : public ::testing::TestWithParam<EvaluateCase> {};

TEST_P(EvaluateTest, EvaluatesAndConverts) {
    const EvaluateCase& c = GetParam();
    EXPECT_EQ(KrString::Evaluate(c.text), c.evaluated);
    EXPECT_EQ(KrString::ToLong(c.text), c.value);
}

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
    EXPECT_EQ(Kr::PrepareExpressionText(" 1 +-2 "), "1+-2");
    EXPECT_EQ(Kr::PrepareExpressionText("3*--2"), "3*2");
    EXPECT_EQ(Kr::PrepareExpressionText("2-3"), "2+-3");
}

TEST(IntExpressionTest, EvaluatesPreparedText) {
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
    EXPECT_EQ(Kr::ParseInt32Prefix("-99999999999999999999999"), INT_MIN);
}

TEST(IntExpressionTest, LongExpressionsAreFine) {
    std::string text = "1";
    for (int i = 0; i < 2000; ++i) text += "+1";
    EXPECT_EQ(KrString::ToLong(text), 2001);
    std::string nested(500, '(');
    nested += "7";
    nested += std::string(500, ')');
    EXPECT_EQ(KrString::ToLong(nested), 7);
}

TEST(IntExpressionTest, AbsurdlyDeepBracketsAreInvalidNotACrash) {
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(KrString::Evaluate(deep), "INVALID_STRING");
    EXPECT_EQ(KrString::ToLong(deep), 0);
    const std::string deepest = std::string(1000, '(') + "1" + std::string(1000, ')');
    EXPECT_EQ(KrString::Evaluate(deepest), "1");
    EXPECT_EQ(KrString::Evaluate("(" + deepest + ")"), "INVALID_STRING");
}

}  // namespace
