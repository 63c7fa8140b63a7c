/*
 * Runs a table of texts through ParseRect: with and without brackets, with expressions, with too
 * few or too many pieces, and with stray blanks. Failures quote the text.
 */
#include "foundation/math/rect_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseRectTest, Cases) {
    struct Case {
        const char* text;
        KrRect rect;
    } cases[] = {
        {"(10, 20, 30, 40)", {10, 20, 30, 40}},
        {"1+1,2", {2, 2, 0, 0}},
        {" \t(10+5, -3, 2*4, (1+2)*3)\r\n", {15, -3, 8, 9}},
        {"1,2,3,4,5", {1, 2, 3, 4}},
        {"", {0, 0, 0, 0}},
        {"()", {0, 0, 0, 0}},
        {" 7 ,\t8 , 9 , 10 ", {7, 8, 9, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRect(c.text), c.rect) << '"' << c.text << '"';
}

}  // namespace
