/*
 * Checks the four key-code conversions against tables of literal inputs and expected results:
 * characters to codes, virtual keys to codes, characters to key-scan values, and codes back to the
 * key whose held state answers for them. Each test runs one function over its own table, so rows
 * share no state and can be added in any order.
 */
#include "engine/app/engine_key_codes.h"

#include <gtest/gtest.h>

namespace engine_keys {
namespace {

// With Ctrl, 1 to 26 take the letter path before KeyScan is asked, so 10 gives 0x24A and not
// KeyScan's Ctrl+Enter. Character 127 does reach KeyScan and gives 0x208; '-' scans without the
// Ctrl bit and is dropped.
TEST(EngineKeyCodesTest, TypedCharacters) {
    const struct {
        std::uint32_t character;
        bool ctrl, shift;
        int code;
    } cases[] = {
        {'z', false, false, 0x7A},  {'Z', false, true, 0x5A},      {0x20AC, false, false, 0x20AC},
        {0x1F600, false, false, 0}, {0, false, false, 0},          {26, true, false, 0x25A},
        {26, true, true, 0x35A},    {1, true, false, 0x241},       {1, true, true, 0x341},
        {'-', true, false, 0},      {127, true, false, 0x208},     {'a', true, false, 0},
        {0x1C, true, false, 0x2DC}, {0x20AC, true, false, 0},      {10, true, false, 0x24A},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromCharacter(c.character, c.ctrl, c.shift), c.code)
            << std::hex << c.character << " ctrl " << c.ctrl << " shift " << c.shift;
    }
}

// Tab yields a code only with Ctrl held, while Ctrl leaves the arrow's code unchanged.
TEST(EngineKeyCodesTest, KeysThatArriveAsVirtualKeys) {
    const struct {
        int virtualKey;
        bool ctrl, shift;
        int code;
    } cases[] = {
        {0x25, false, false, kLeft},    {0x27, true, false, kRight},   {0x26, false, false, kUp},
        {0x28, false, false, kDown},    {0x21, false, false, kPageUp}, {0x22, false, false, kPageDown},
        {0x2E, false, false, kDelete},  {0x2D, false, false, kInsert}, {0x24, false, false, kHome},
        {0x23, false, false, kEnd},     {0x13, false, false, kPause},  {0x11, false, false, kCtrl},
        {0x10, false, false, kShift},   {0x12, false, false, kAlt},    {0x09, true, false, kCtrlTab},
        {0x09, true, true, kCtrlShiftTab}, {0x09, false, false, 0},    {'A', false, false, 0},
        {0x70, false, false, 0},        {0x0D, false, false, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FromVirtualKey(c.virtualKey, c.ctrl, c.shift), c.code) << c.virtualKey;
}

// 8, 13 and 27 are matched before the Ctrl+letter range, so they carry no Ctrl bit; 3 falls
// through to it and gives 0x243.
TEST(EngineKeyCodesTest, KeyScanOfTheUsLayout) {
    const struct {
        int character;
        int scan;
    } cases[] = {
        {'a', 'A'}, {'A', 0x141}, {'5', '5'}, {'%', 0x135}, {')', 0x130}, {' ', 0x20}, {';', 0xBA},
        {':', 0x1BA}, {'"', 0x1DE}, {'~', 0x1C0}, {3, 0x243}, {8, 0x08}, {13, 0x0D}, {27, 0x1B},
        {200, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyScan(c.character), c.scan) << c.character;
}

// 0x108 and 0x408 lack the 0x200 bit and 0xE08 lies above the Ctrl forms, so none of them may
// answer as Backspace although their low byte is 8.
TEST(EngineKeyCodesTest, TheKeyWhoseStateAnswersForACode) {
    const struct {
        int code;
        int virtualKey;
    } cases[] = {{kLeft, 0x25}, {kCtrl, 0x11}, {'a', 'A'},   {'A', 'A'},   {'%', '5'},
                 {0x25A, 0x5A}, {0x343, 0x43}, {0x208, 0x08}, {0xE9, 0},    {0x108, 0},
                 {0x408, 0},    {0xE08, 0},    {0x20AC, 0},   {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyOf(c.code), c.virtualKey) << std::hex << c.code;
}

}  // namespace
}  // namespace engine_keys
