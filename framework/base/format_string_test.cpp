/*
 * Checks formatting at three sizes: within the scratch buffer, on the heap, and past the largest
 * heap buffer.
 */
#include "framework/base/format_string.h"

#include <gtest/gtest.h>

namespace Pyxa {
namespace {

TEST(FormatStringTest, ShortText) {
    EXPECT_EQ(FormatString("%s=%d", "x", 42), "x=42");
    EXPECT_EQ(FormatString(L"%ls=%d", L"y", -7), L"y=-7");
}

TEST(FormatStringTest, TextLongerThanTheScratchBuffer) {
    const std::string long_text(5000, 'a');
    EXPECT_EQ(FormatString("[%s]", long_text.c_str()), "[" + long_text + "]");
    const std::wstring long_wide(700, L'b');
    EXPECT_EQ(FormatString(L"%ls!", long_wide.c_str()), long_wide + L"!");
}

TEST(FormatStringTest, TextBeyondTheLargestBufferIsCut) {
    const std::string huge(1400000, 'c');
    const std::string out = FormatString("%s", huge.c_str());
    // Sizes double from 160, and 160 * 2^13 = 1310720 is the first to reach the 1000000 limit, so
    // growth stops there.
    EXPECT_EQ(out.size(), 1310720u);
    EXPECT_EQ(out, huge.substr(0, 1310720));
}

}  // namespace
}  // namespace Pyxa
