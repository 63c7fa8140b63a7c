#include "foundation/files/archive_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/testing/archive_writer.h"

namespace {

using namespace KrArchiveFormat;
using kr_testing::ArchiveEntry;
using kr_testing::BuildArchive;

ByteSource SourceOf(const std::string& bytes) {
    return [&bytes](std::uint64_t offset, void* out, std::uint32_t n) {
        if (offset > bytes.size() || n > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, n);
        return true;
    };
}

std::optional<EntryLocation> Find(const std::string& bytes, std::string_view name) {
    return FindEntry(SourceOf(bytes), bytes.size(), NormalizeEntryName(name));
}

TEST(ArchiveFormatTest, NormalizesNamesToSingleBackslashes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"sounds//a.ogg", "sounds\\a.ogg"}, {"sounds/a.ogg", "sounds\\a.ogg"},
        {"a\\\\\\b", "a\\b"},               {"a/\\b", "a\\\\b"},
        {"", ""},                           {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeEntryName(c.in), c.out) << c.in;
}

TEST(ArchiveFormatTest, HeaderMustHaveSizeTwelveAndVersionOneOne) {
    EXPECT_TRUE(IsSupported(*ReadHeader(SourceOf(BuildArchive({})))));
    EXPECT_FALSE(IsSupported(*ReadHeader(SourceOf(BuildArchive({}, {.headerSize = 16})))));
    EXPECT_FALSE(IsSupported(*ReadHeader(SourceOf(BuildArchive({}, {.version = 0x00010002})))));
    EXPECT_FALSE(ReadHeader(SourceOf(std::string("\x0c\0\0\0", 4))).has_value());
}

TEST(ArchiveFormatTest, FindsEntriesWithoutRegardToCaseOrSlashes) {
    const std::string bytes = BuildArchive({{"Music\\x.ogg", "xx"}, {"Sounds\\A.OGG", "abc"}, {"b", ""}});
    for (const char* name : {"sounds//a.ogg", "sounds/a.ogg", "SOUNDS\\a.ogg"}) {
        auto found = Find(bytes, name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->size, 3u);
        EXPECT_EQ(bytes.substr(found->dataStart, 3), "abc");
    }
    auto empty = Find(bytes, "b");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size, 0u);
    EXPECT_EQ(empty->dataStart, bytes.size());
    EXPECT_FALSE(Find(bytes, "Sounds\\A.OG"));
    EXPECT_FALSE(Find(bytes, "missing"));
}

TEST(ArchiveFormatTest, DamagedSizesEndTheScan) {
    // A size that runs past the end stops the scan, even for a wrap-around value.
    std::string bytes = BuildArchive({{"a", "1"}});
    bytes += kr_testing::EntryHeader("huge", 0xFFFFFFF0u) + "zz";
    bytes += kr_testing::EntryHeader("after", 0);
    EXPECT_TRUE(Find(bytes, "a"));
    EXPECT_FALSE(Find(bytes, "huge"));
    EXPECT_FALSE(Find(bytes, "after"));

    // A truncated header at the end is the end of the archive.
    std::string truncated = BuildArchive({{"a", "1"}}) + kr_testing::EntryHeader("b", 0).substr(0, 100);
    EXPECT_FALSE(Find(truncated, "b"));
}

TEST(ArchiveFormatTest, NameFieldWithoutTerminatorIsBounded) {
    unsigned char field[kNameFieldSize];
    std::memset(field, 'a', sizeof field);
    EXPECT_TRUE(NameFieldEquals(field, std::string(260, 'A')));
    EXPECT_FALSE(NameFieldEquals(field, std::string(261, 'a')));
}

}  // namespace
