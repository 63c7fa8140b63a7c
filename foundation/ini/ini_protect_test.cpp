/*
 * Checks the scramble by its letters and positions, and the sealed form by opening it unchanged,
 * under other section names and after edits.
 */
#include "foundation/ini/ini_protect.h"

#include <gtest/gtest.h>

namespace {

using namespace KrIniProtect;

TEST(IniProtectTest, ScrambleDoublesTheLengthInLettersAToP) {
    // 60 characters, so the key runs out and starts again within the text.
    const std::string text = "Coins=1200 and some more text to pass the forty-seventh byte";
    const std::string scrambled = Scramble(text);
    ASSERT_EQ(scrambled.size(), 2 * text.size());
    for (char c : scrambled) EXPECT_TRUE(c >= 'A' && c <= 'P') << c;
    EXPECT_EQ(Unscramble(scrambled), text);
    // Byte 46 meets the key's terminating zero and is stored as it is.
    const unsigned char b = static_cast<unsigned char>(text[46]);
    // Byte i is stored at 2i and 2i + 1, so byte 46 is at 92 and 93.
    EXPECT_EQ(scrambled[92], 'A' + (b & 0x0F));
    EXPECT_EQ(scrambled[93], 'A' + (b >> 4));
}

TEST(IniProtectTest, UnscrambleOfDamagedTextNeverFails) {
    EXPECT_EQ(Unscramble("ABC"), "");
    EXPECT_EQ(Unscramble(""), "");
    // Letters outside A..P and binary bytes still give some text.
    (void)Unscramble("zz\x01\xff");
    // The result ends at the first zero byte.
    EXPECT_EQ(Unscramble(Scramble(std::string("ab\0cd", 5))), "ab");
}

TEST(IniProtectTest, SealedValuesOpenOnlyInTheirSection) {
    const std::string sealed = SealValue("  1200 ", "Stats");
    EXPECT_EQ(OpenValue(sealed, "Stats"), "1200");
    EXPECT_EQ(OpenValue(sealed, "stats"), "1200");
    EXPECT_EQ(OpenValue(sealed, "Other"), "");
    EXPECT_EQ(OpenValue(sealed, ""), "");
    // An empty section name is refused even though the signature matches.
    EXPECT_EQ(OpenValue(SealValue("x", ""), ""), "");
}

TEST(IniProtectTest, EditedValuesDoNotOpen) {
    std::string sealed = SealValue("1200", "Stats");
    // The odd step visits low and high halves in turn, across both value and signature.
    for (std::size_t i = 0; i < sealed.size(); i += 7) {
        std::string edited = sealed;
        edited[i] = edited[i] == 'A' ? 'B' : 'A';
        EXPECT_EQ(OpenValue(edited, "Stats"), "") << i;
    }
    // Two more letters decode to one extra character, which makes the signature too long.
    EXPECT_EQ(OpenValue(sealed + "AA", "Stats"), "");
    EXPECT_EQ(OpenValue("", "Stats"), "");
}

TEST(IniProtectTest, ValueWithAmpersandDoesNotReadBack) {
    // The split falls at the value's own '&', so only "a" is checked, against a signature that
    // does not belong to it.
    EXPECT_EQ(OpenValue(SealValue("a&b", "S"), "S"), "");
}

TEST(IniProtectTest, PrefixIsStripped) {
    std::string name = "[^]Stats";
    EXPECT_TRUE(StripPrefix(name));
    EXPECT_EQ(name, "Stats");
    // Without the prefix the name stays as it is.
    EXPECT_FALSE(StripPrefix(name));
}

}  // namespace
