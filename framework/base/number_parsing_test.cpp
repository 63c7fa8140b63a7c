/*
 * Runs both parsers over tables of accepted and rejected texts, checking the return value and the
 * stored number together, since a rejected text must also store 0.
 */
#include "framework/base/number_parsing.h"

#include <gtest/gtest.h>

namespace Pyxa {
namespace {

TEST(ParseIntTest, Table) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0x1F", true, 31}, {"0XfF", true, 255}, {"-12", true, -12}, {"42", true, 42},
        {"-0x1", false, 0}, {"0x", true, 0},     {"-", true, 0},     {"12a", false, 0},
        {"", false, 0},     {"1x", false, 0},    {"x1", false, 0},   {" 1", false, 0},
        {"0x1g", false, 0}, {"AB", false, 0},
    };
    for (const Case& c : cases) {
        // Starts at a number that no case expects, so a parser that left the output untouched
        // would fail.
        int value = 99;
        EXPECT_EQ(ParseInt(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ParseIntTest, OverflowWrapsInsteadOfFaulting) {
    int value = 0;
    EXPECT_TRUE(ParseInt("2147483648", &value));
    // 2^31 wraps to the lowest int, written as a subtraction because 2147483648 does not fit an
    // int.
    EXPECT_EQ(value, -2147483647 - 1);
    EXPECT_TRUE(ParseInt("0xFFFFFFFF", &value));
    // All 32 bits set reads as -1 in two's complement.
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(ParseInt("-2147483648", &value));
    EXPECT_EQ(value, -2147483647 - 1);
    EXPECT_TRUE(ParseInt("99999999999999999999", &value));  // any result, no fault
}

TEST(ParseDoubleTest, Table) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"3.25", true, 3.25}, {"-0.5", true, -0.5}, {"7", true, 7.0},      {".5", true, 0.5},
        {"1e3", false, 0.0},  {"1.2.3", false, 0.0}, {"", false, 0.0},     {"-", true, 0.0},
        {"2.", true, 2.0},    {"a", false, 0.0},
    };
    for (const Case& c : cases) {
        double value = 99;
        EXPECT_EQ(ParseDouble(c.text, &value), c.ok) << c.text;
        // Tolerates a few rounding steps, since fractions are summed from inexact powers of 0.1.
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

}  // namespace
}  // namespace Pyxa
