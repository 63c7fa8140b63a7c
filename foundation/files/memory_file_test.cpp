/*
 * Runs an in-memory file through the same locked calls and save streams that serve other handles:
 * values are written, read back after a rewind, and then reads and seeks are tried at the edges of
 * five bytes. Each handle keeps one position, so the expectations depend on the calls before them.
 */
#include "foundation/files/memory_file.h"

#include <gtest/gtest.h>

#include "foundation/files/save_stream.h"

namespace {

TEST(MemoryFileTest, SaveStreamRoundTrip) {
    FileHandle file = KrMemoryFile::Open();
    std::int32_t n = -7;
    std::string s = "name";
    ASSERT_TRUE(Kr::SerializeValue(n, SaveStream(file, false)));
    ASSERT_TRUE(Kr::SerializeString(s, SaveStream(file, false)));
    // Four bytes for the integer, four for the string's length and four for "name".
    EXPECT_EQ(KrFileLockedGetSize(file), 12u);
    EXPECT_EQ(Kr::KrFileLockedBytesLeft(file), 0u);

    ASSERT_TRUE(KrFileLockedSeek(file, 0, kSeekFromStart));
    std::int32_t m = 0;
    std::string t;
    EXPECT_TRUE(Kr::SerializeValue(m, SaveStream(file, true)));
    EXPECT_TRUE(Kr::SerializeString(t, SaveStream(file, true)));
    EXPECT_EQ(m, -7);
    EXPECT_EQ(t, "name");
    EXPECT_FALSE(Kr::SerializeValue(m, SaveStream(file, true)));  // at the end
}

TEST(MemoryFileTest, ReadsOnlyWholeElementsAndSeeksInside) {
    FileHandle file = KrMemoryFile::Open({1, 2, 3, 4, 5});
    std::uint8_t buf[4] = {};
    EXPECT_EQ(KrFileLockedRead(file, buf, 2, 3), 2u);
    EXPECT_EQ(KrFileLockedTell(file), 4);
    // From position 4 one byte is left, too few for a two-byte element.
    EXPECT_EQ(KrFileLockedRead(file, buf, 2, 1), 0u);
    EXPECT_EQ(KrFileLockedGetChar(file), 5);
    EXPECT_EQ(KrFileLockedGetChar(file), -1);
    EXPECT_FALSE(KrFileLockedSeek(file, 6, kSeekFromStart));
    EXPECT_FALSE(KrFileLockedSeek(file, -1, kSeekFromStart));
    EXPECT_TRUE(KrFileLockedSeek(file, -2, kSeekFromEnd));
    EXPECT_EQ(Kr::KrFileLockedBytesLeft(file), 2u);
}

}  // namespace
