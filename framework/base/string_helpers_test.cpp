/*
 * Checks the string helpers against fixed inputs and expected results, with the weight on edge
 * cases: empty text, bytes above 127, characters that do not fit in a byte, and the largest int.
 * The helpers keep no state, so the tests do not depend on one another or on their order.
 */
#include "framework/base/string_helpers.h"

#include <gtest/gtest.h>

#include <map>

namespace Pyxa {
namespace {

TEST(StringHelpersTest, UpperCaseCopy) { EXPECT_EQ(UpperCaseCopy("Pictures\\a_b.png"), "PICTURES\\A_B.PNG"); }

TEST(StringHelpersTest, NarrowToWideZeroExtendsEachByte) {
    const std::wstring w = NarrowToWide(std::string("A\xE9", 2));
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], L'A');
    EXPECT_EQ(w[1], static_cast<wchar_t>(0xE9));
}

TEST(StringHelpersTest, WideToNarrowPassesLatin1AndRejectsTheRest) {
    EXPECT_EQ(WideToNarrow(std::wstring(L"ab") + static_cast<wchar_t>(0xE9)), std::string("ab\xE9", 3));
    // One character above 0xFF discards the whole result, the convertible a included.
    EXPECT_EQ(WideToNarrow(std::wstring(L"a") + static_cast<wchar_t>(0x20AC)), "");
}

TEST(StringHelpersTest, TrimWhitespace) {
    EXPECT_EQ(TrimWhitespace(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimWhitespace(" \t\n"), "");
    EXPECT_EQ(TrimWhitespace(""), "");
}

TEST(StringHelpersTest, FindNoCaseTable) {
    EXPECT_EQ(FindNoCase("Hello World", "WORLD"), 6);
    EXPECT_EQ(FindNoCase("Hello World", "worlds"), -1);
    EXPECT_EQ(FindNoCase("abc", ""), 0);
    EXPECT_EQ(FindNoCase("", ""), -1);
    EXPECT_EQ(FindNoCase("", "a"), -1);
    // The matches at 0 and 1 overlap; the first one wins.
    EXPECT_EQ(FindNoCase("aAa", "AA"), 0);
}

TEST(StringHelpersTest, LessNoCaseOrdersNamesRegardlessOfCase) {
    EXPECT_TRUE(LessNoCase("apple", "Banana"));
    EXPECT_FALSE(LessNoCase("ABC", "abc"));
    std::map<std::string, int, NoCaseLess> names;
    names["Music"] = 1;
    // The comparator finds neither key less than the other, so this overwrites the value under
    // Music and adds no entry.
    names["MUSIC"] = 2;
    EXPECT_EQ(names.size(), 1u);
}

TEST(StringHelpersTest, CommaSeparatedNumberTable) {
    EXPECT_EQ(CommaSeparatedNumber(0), L"0");
    EXPECT_EQ(CommaSeparatedNumber(999), L"999");
    EXPECT_EQ(CommaSeparatedNumber(1000), L"1,000");
    EXPECT_EQ(CommaSeparatedNumber(1234567), L"1,234,567");
    EXPECT_EQ(CommaSeparatedNumber(2147483647), L"2,147,483,647");
    EXPECT_EQ(CommaSeparatedNumber(-5), L"");
}

TEST(StringHelpersTest, DecodeXmlEntitiesTable) {
    EXPECT_EQ(DecodeXmlEntities(L"x &amp; y"), L"x & y");
    // The name runs to the next semicolon, here a space and y, so that text is swallowed along
    // with it.
    EXPECT_EQ(DecodeXmlEntities(L"x & y; z"), L"x & z");
    EXPECT_EQ(DecodeXmlEntities(L"&lt;&gt;&quot;&apos;&nbsp;&cr;"), L"<>\"' \n");
    EXPECT_EQ(DecodeXmlEntities(L"a & b"), L"a & b");
    // Numeric references count as unknown names.
    EXPECT_EQ(DecodeXmlEntities(L"&#65;"), L"&");
}

}  // namespace
}  // namespace Pyxa
