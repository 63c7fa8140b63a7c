/*
 * Checks both ways of finding an archive entry without touching the disk: archives are built as
 * strings, some of them cut or damaged on purpose, and read through a byte source over the string.
 * The first tests fix what the scan in FindEntry answers for case, separators, odd sizes and cut
 * headers. The index tests then ask EntryIndex the same names and compare its answers with the
 * scan's, so a change to one of the two has to be matched in the other. The last tests cover what
 * only the index offers, its count, its header and its check for wholeness.
 */
#include "foundation/files/archive_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/testing/archive_writer.h"

namespace {

using namespace KrArchiveFormat;
using kr_testing::ArchiveEntry;
using kr_testing::BuildArchive;

// The source keeps a reference to the string, not a copy, so the string must outlive it. A
// temporary archive passed in the middle of an expression lasts until that whole expression ends,
// which is long enough for a read made there.
ByteSource SourceOf(const std::string& bytes) {
    return [&bytes](std::uint64_t offset, void* out, std::uint32_t n) {
        // The offset is checked first so that the subtraction cannot go below zero, and no sum is
        // formed that could wrap. With 10 bytes, offset 8 and n = 4, only 2 bytes are left and the
        // read is refused.
        if (offset > bytes.size() || n > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, n);
        return true;
    };
}

std::optional<EntryLocation> Find(const std::string& bytes, std::string_view name) {
    return FindEntry(SourceOf(bytes), bytes.size(), NormalizeEntryName(name));
}

TEST(ArchiveFormatTest, NormalizesNamesToSingleBackslashes) {
    // Runs are shortened before slashes turn into backslashes. Three backslashes are one run and
    // leave one, but a slash followed by a backslash is two runs of one and leaves two.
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
    // The optional is read without a check because a built archive has its full 12-byte header,
    // even with no entries.
    EXPECT_TRUE(IsSupported(*ReadHeader(SourceOf(BuildArchive({})))));
    EXPECT_FALSE(IsSupported(*ReadHeader(SourceOf(BuildArchive({}, {.headerSize = 16})))));
    EXPECT_FALSE(IsSupported(*ReadHeader(SourceOf(BuildArchive({}, {.version = 0x00010002})))));
    // The length is given because the literal holds NUL bytes. The header size field is right, but
    // four bytes are not a whole header, so nothing is returned.
    EXPECT_FALSE(ReadHeader(SourceOf(std::string("\x0c\0\0\0", 4))).has_value());
}

TEST(ArchiveFormatTest, FindsEntriesWithoutRegardToCaseOrSlashes) {
    // The wanted entry stands second, so the scan has to step over the first one's data bytes to
    // reach it.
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
    // An entry without data at the very end starts where the archive ends. That is a valid place,
    // not a run past the end.
    EXPECT_EQ(empty->dataStart, bytes.size());
    EXPECT_FALSE(Find(bytes, "Sounds\\A.OG"));
    EXPECT_FALSE(Find(bytes, "missing"));
}

TEST(ArchiveFormatTest, DamagedSizesEndTheScan) {
    // A size that runs past the end stops the scan, even for a wrap-around value.
    std::string bytes = BuildArchive({{"a", "1"}});
    // Added to the 264-byte entry header in 32 bits, this size would wrap round to 248 and look
    // harmless. The scan has to compare without such a wrap.
    bytes += kr_testing::EntryHeader("huge", 0xFFFFFFF0u) + "zz";
    bytes += kr_testing::EntryHeader("after", 0);
    EXPECT_TRUE(Find(bytes, "a"));
    EXPECT_FALSE(Find(bytes, "huge"));
    EXPECT_FALSE(Find(bytes, "after"));

    // A truncated header at the end is the end of the archive.
    std::string truncated = BuildArchive({{"a", "1"}}) + kr_testing::EntryHeader("b", 0).substr(0, 100);
    // The 100 bytes left do contain the name, yet an entry counts only when all 264 bytes of its
    // header can be read.
    EXPECT_FALSE(Find(truncated, "b"));
}

TEST(ArchiveFormatTest, NameFieldWithoutTerminatorIsBounded) {
    // No byte of the field is NUL, so only the field's length can end the comparison. A name of
    // 260 characters fills it exactly, and one of 261 must fail without a read past the field.
    unsigned char field[kNameFieldSize];
    std::memset(field, 'a', sizeof field);
    EXPECT_TRUE(NameFieldEquals(field, std::string(260, 'A')));
    EXPECT_FALSE(NameFieldEquals(field, std::string(261, 'a')));
}

// The index answers as the scan does: for every name asked, the same entry.
void ExpectIndexMatchesScan(const std::string& bytes, const std::vector<std::string>& names) {
    const EntryIndex index(SourceOf(bytes), bytes.size());
    for (const std::string& name : names) {
        const std::string normal = NormalizeEntryName(name);
        const auto scanned = FindEntry(SourceOf(bytes), bytes.size(), normal);
        const auto indexed = index.Find(normal);
        // A failed ASSERT leaves only this helper, so the calling test goes on with its next
        // statement.
        ASSERT_EQ(indexed.has_value(), scanned.has_value()) << name;
        if (!scanned) continue;
        EXPECT_EQ(indexed->dataStart, scanned->dataStart) << name;
        EXPECT_EQ(indexed->size, scanned->size) << name;
    }
}

TEST(ArchiveIndexTest, FindsEntriesByAnyCaseAndSeparator) {
    const std::string bytes =
        BuildArchive({{"Music\\x.ogg", "xx"}, {"Sounds\\A.OGG", "abc"}, {"b", ""}, {"Pictures\\UI\\Cur.png", "p"}});
    const EntryIndex index(SourceOf(bytes), bytes.size());
    ASSERT_TRUE(index.GetHeader());
    EXPECT_EQ(index.Count(), 4u);
    for (const char* name : {"sounds//a.ogg", "sounds/a.ogg", "SOUNDS\\a.ogg", "Sounds\\\\A.Ogg", "sounds/\\a.ogg"}) {
        const auto found = index.Find(NormalizeEntryName(name));
        if (std::string_view(name) == "sounds/\\a.ogg") {
            EXPECT_FALSE(found) << name;  // a slash beside a backslash is two separators
            continue;
        }
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(bytes.substr(found->dataStart, found->size), "abc") << name;
    }
    // The names that should be missing include the empty one, a bare folder, one with a NUL inside
    // and one longer than the 260-byte field. The scan and the index compare names in different
    // ways, and these are where they could part.
    ExpectIndexMatchesScan(bytes, {"pictures/ui/cur.PNG", "PICTURES//UI//CUR.PNG", "b", "B", "Sounds\\A.OG", "missing",
                                   "", "music", std::string("b\0", 2), std::string(300, 'a')});
}

TEST(ArchiveIndexTest, FirstOfDuplicateNamesWins) {
    const std::string bytes = BuildArchive({{"a.txt", "first"}, {"A.TXT", "second"}, {"dir\\b", "1"}, {"DIR\\B", "22"}});
    const EntryIndex index(SourceOf(bytes), bytes.size());
    // Four entries are stored, but folded to lower case they make two keys.
    EXPECT_EQ(index.Count(), 2u);
    const auto a = index.Find("a.txt");
    ASSERT_TRUE(a);
    EXPECT_EQ(bytes.substr(a->dataStart, a->size), "first");
    ExpectIndexMatchesScan(bytes, {"a.txt", "A.txt", "dir/b", "Dir\\B"});
}

TEST(ArchiveIndexTest, DamagedDirectoryKeepsOnlyTheEntriesBeforeTheDamage) {
    // A size running past the end (also one that would wrap) ends the index
    // there; a cut header at the end is the end of the archive.
    std::string huge = BuildArchive({{"a", "1"}, {"b", "22"}});
    huge += kr_testing::EntryHeader("huge", 0xFFFFFFF0u) + "zz";
    huge += kr_testing::EntryHeader("after", 0);
    const std::string cut = BuildArchive({{"a", "1"}}) + kr_testing::EntryHeader("c", 0).substr(0, 100);
    // The header is whole but promises ten data bytes where five follow, so the entry itself is
    // left out too.
    const std::string past = BuildArchive({{"a", "1"}}) + kr_testing::EntryHeader("d", 10) + "short";
    struct Case {
        const std::string* bytes;
        std::size_t count;
    } cases[] = {{&huge, 2}, {&cut, 1}, {&past, 1}};
    for (const Case& c : cases) {
        const EntryIndex index(SourceOf(*c.bytes), c.bytes->size());
        EXPECT_EQ(index.Count(), c.count);
        EXPECT_TRUE(index.Find("a"));
        ExpectIndexMatchesScan(*c.bytes, {"a", "b", "huge", "after", "c", "d"});
    }
}

TEST(ArchiveIndexTest, IsWholeOnlyWhenItsEntriesRunToTheEndAsCounted) {
    const std::string sound = BuildArchive({{"a", "1"}, {"b", "22"}});
    std::string fewer = sound;
    // Byte 8 is the lowest byte of the little-endian count, after two four-byte fields, so this
    // turns 2 into 1.
    fewer[8] = 1;  // the header counts one entry of the two
    // The cut after an entry takes away the last entry's 2 data bytes and its header. What remains
    // ends cleanly, and only the header's count of two shows the loss; the same holds for the cut
    // to the header.
    struct Case {
        const char* name;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"sound", sound, true},
        {"no entries", BuildArchive({}), true},
        {"cut inside the data", sound.substr(0, sound.size() - 1), false},
        {"cut after an entry", sound.substr(0, sound.size() - 2 - kEntryHeaderSize), false},
        {"cut to the header", sound.substr(0, kHeaderSize), false},
        {"bytes after the last entry", sound + "x", false},
        {"another count", fewer, false},
        {"another version", BuildArchive({{"a", "1"}}, {.version = 0x00010002}), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EntryIndex(SourceOf(c.bytes), c.bytes.size()).IsWhole(), c.whole) << c.name;
    }
    EXPECT_FALSE(EntryIndex().IsWhole());
}

TEST(ArchiveIndexTest, UnsupportedOrMissingHeaderIndexesNothing) {
    const std::string wrongVersion = BuildArchive({{"a", "1"}}, {.version = 0x00010002});
    const EntryIndex versioned(SourceOf(wrongVersion), wrongVersion.size());
    // The header is kept although its version is refused, so a caller can tell an unknown version
    // from a file too short to have a header.
    ASSERT_TRUE(versioned.GetHeader());
    EXPECT_EQ(versioned.GetHeader()->version, 0x00010002u);
    EXPECT_EQ(versioned.Count(), 0u);

    const std::string tiny("\x0c\0\0", 3);
    const EntryIndex headless(SourceOf(tiny), tiny.size());
    EXPECT_FALSE(headless.GetHeader());
    EXPECT_FALSE(headless.Find("a"));
    EXPECT_FALSE(EntryIndex().GetHeader());
}

}  // namespace
