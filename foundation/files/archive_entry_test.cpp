/*
 * Checks archive entries on small archives written to a scratch folder and opened through the
 * ordinary file functions. The cases cover which names and headers are accepted, how reads and
 * seeks stop at the entry's limits, and how entries sharing one archive keep separate cursors.
 * Many archives put a neighbour after the entry under test, so that an overrun would bring in
 * foreign bytes instead of meeting the end of the file.
 */
#include "foundation/files/archive_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "foundation/files/path.h"
#include "foundation/testing/archive_writer.h"
#include "platform/testing/temp_dir.h"

namespace {

using kr_testing::ArchiveEntry;
using kr_testing::ArchiveOptions;
using kr_testing::BuildArchive;

class ArchiveEntryTest : public ::testing::Test {
protected:
    // Writes the archive and opens it read-only, as the program does.
    FileHandle MakeArchive(const std::vector<ArchiveEntry>& entries, const ArchiveOptions& options = {}) {
        // Each call uses the same file name, so a test that builds several archives has to finish
        // with one before making the next.
        const std::string path = scratch_.File("prog.DAT");
        EXPECT_TRUE(kr_testing::WriteBytes(path, BuildArchive(entries, options)));
        return OpenFileObject(kOpenReadOnly, path);
    }

    kr_testing::TempDir scratch_;
};

TEST_F(ArchiveEntryTest, WrongHeaderSizeOrVersionFindsNothing) {
    const std::vector<ArchiveEntry> entries = {{"a.txt", "abc"}};
    const FileHandle bad_size = MakeArchive(entries, {.headerSize = 13});
    const FileHandle wrong_size_entry = OpenArchiveEntry(bad_size, "a.txt");
    EXPECT_FALSE(wrong_size_entry->IsOpen());
    // The header size is checked before the path is set, so here the path stays empty.
    EXPECT_EQ(wrong_size_entry->GetPath(), "");

    const FileHandle bad_version = MakeArchive(entries, {.version = 0x00010002});
    const FileHandle wrong_version_entry = OpenArchiveEntry(bad_version, "a.txt");
    EXPECT_FALSE(wrong_version_entry->IsOpen());
    // The path is known before the version is checked.
    EXPECT_EQ(wrong_version_entry->GetPath(), Path::FolderOf(bad_version->GetPath()) + "a.txt");

    EXPECT_TRUE(OpenArchiveEntry(MakeArchive(entries), "a.txt")->IsOpen());
}

TEST_F(ArchiveEntryTest, MissingOrUnopenedArchiveFindsNothing) {
    // Three ways to find nothing: a file that does not exist, a null handle, and an open archive
    // without the name. An object is returned in each case, so IsOpen can be asked of it.
    const FileHandle missing = OpenFileObject(kOpenReadOnly, scratch_.File("none.DAT"));
    EXPECT_FALSE(OpenArchiveEntry(missing, "a.txt")->IsOpen());
    EXPECT_FALSE(OpenArchiveEntry(FileHandle(), "a.txt")->IsOpen());
    EXPECT_FALSE(OpenArchiveEntry(MakeArchive({{"a.txt", "abc"}}), "b.txt")->IsOpen());
}

TEST_F(ArchiveEntryTest, NamesMatchWithoutRegardToCaseOrDoubledSlashes) {
    const FileHandle archive = MakeArchive({{"Music\\x.ogg", "m"}, {"Sounds\\A.OGG", "abc"}});
    // The three spellings normalise to one separator between folder and file. Their case is kept
    // at that point and ignored only when names are compared.
    for (const char* name : {"sounds//a.ogg", "sounds/a.ogg", "SOUNDS\\\\a.ogg"}) {
        const FileHandle entry = OpenArchiveEntry(archive, name);
        ASSERT_TRUE(entry->IsOpen()) << name;
        EXPECT_EQ(entry->GetSize(), 3u);
        EXPECT_EQ(entry->GetChar(), 'a');
    }
    // The path carries the requested spelling in lower case, not the stored "Sounds\A.OGG".
    EXPECT_EQ(OpenArchiveEntry(archive, "sounds//a.ogg")->GetPath(),
              Path::FolderOf(archive->GetPath()) + "sounds\\a.ogg");
}

TEST_F(ArchiveEntryTest, AbsoluteNamesNeverFindAnEntry) {
    // The archive really holds entries under the absolute names, so the refusal must come from the
    // check for a relative name and not from a failed lookup.
    const FileHandle archive = MakeArchive({{"\\a.txt", "x"}, {"C:\\a.txt", "y"}, {"a.txt", "z"}});
    for (const char* name : {"\\a.txt", "/a.txt", "C:\\a.txt", "c:/a.txt"}) {
        const FileHandle entry = OpenArchiveEntry(archive, name);
        EXPECT_FALSE(entry->IsOpen()) << name;
        EXPECT_EQ(entry->GetPath(), "") << name;
    }
}

TEST_F(ArchiveEntryTest, SeekAndReadStopAtTheEntryEnd) {
    const FileHandle archive = MakeArchive({{"before", "XX"}, {"ten", "0123456789"}, {"after", "YY"}});
    const FileHandle entry = OpenArchiveEntry(archive, "ten");
    ASSERT_TRUE(entry->IsOpen());
    EXPECT_TRUE(entry->Seek(3, kSeekFromEnd));
    EXPECT_EQ(entry->Tell(), 7);
    char buffer[12] = {};
    // Four elements of 3 bytes are asked for with 3 bytes left, so one whole element is delivered.
    EXPECT_EQ(entry->Read(buffer, 3, 4), 1u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(entry->Tell(), 10);
    EXPECT_TRUE(entry->IsEof());
    EXPECT_EQ(entry->Read(buffer, 1, 1), 0u);
    // An element size of 0 is answered before the remaining bytes are divided by it.
    EXPECT_EQ(entry->Read(buffer, 0, 5), 0u);

    // Seeks outside the entry fail and keep the cursor.
    EXPECT_TRUE(entry->Seek(0, kSeekFromEnd));
    EXPECT_EQ(entry->Tell(), 10);
    // Counting 11 back from the end of a ten-byte entry lands one byte before its start.
    EXPECT_FALSE(entry->Seek(11, kSeekFromEnd));
    EXPECT_FALSE(entry->Seek(-1, kSeekFromStart));
    EXPECT_FALSE(entry->Seek(1, kSeekFromCurrent));
    // 3 is none of the known origins.
    EXPECT_FALSE(entry->Seek(0, 3));
    EXPECT_EQ(entry->Tell(), 10);
    EXPECT_TRUE(entry->Seek(-4, kSeekFromCurrent));
    EXPECT_EQ(entry->Tell(), 6);
    EXPECT_TRUE(entry->Seek(0, kSeekFromStart));
    EXPECT_FALSE(entry->IsEof());
}

TEST_F(ArchiveEntryTest, GetCharReadsEveryByteThenMinusOne) {
    // The length is given because the text begins with a NUL. Byte 0xff must come back as 255 and
    // not as the end mark -1. The handle from MakeArchive is a temporary, so the entry's own
    // handle has to keep the archive usable.
    const FileHandle entry = OpenArchiveEntry(MakeArchive({{"a", std::string("\x00\xff z", 4)}, {"b", "Q"}}), "a");
    EXPECT_EQ(entry->GetChar(), 0x00);
    EXPECT_EQ(entry->GetChar(), 0xff);
    EXPECT_EQ(entry->GetChar(), ' ');
    EXPECT_EQ(entry->GetChar(), 'z');
    EXPECT_EQ(entry->GetChar(), -1);
    EXPECT_EQ(entry->GetChar(), -1);
}

TEST_F(ArchiveEntryTest, EmptyEntryIsFoundAndAtItsEnd) {
    // The next entry's header follows at once where the empty entry's data would be, so the reads
    // below must be stopped by the size of 0.
    const FileHandle entry = OpenArchiveEntry(MakeArchive({{"empty", ""}, {"next", "data"}}), "empty");
    ASSERT_TRUE(entry->IsOpen());
    EXPECT_EQ(entry->GetSize(), 0u);
    EXPECT_TRUE(entry->IsEof());
    char buffer[8];
    EXPECT_EQ(entry->Read(buffer, 1, 8), 0u);
    EXPECT_EQ(entry->GetChar(), -1);
    EXPECT_EQ(entry->GetLine(buffer, sizeof buffer), nullptr);
    FileBuffer bytes;
    EXPECT_FALSE(entry->ReadBuffer(bytes, 1));
    EXPECT_EQ(bytes.Size(), 0u);
}

TEST_F(ArchiveEntryTest, GetLineNeverRunsPastTheEntry) {
    // The entry has no final newline, so its second line must stop at the entry's limit and not
    // run on to the newline stored in the next one.
    const FileHandle entry = OpenArchiveEntry(MakeArchive({{"lines", "ab\ncd"}, {"next", "XYZ\n"}}), "lines");
    char buffer[64];
    ASSERT_NE(entry->GetLine(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "ab\n");
    ASSERT_NE(entry->GetLine(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "cd");
    EXPECT_TRUE(entry->IsEof());
    EXPECT_EQ(entry->GetLine(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(entry->GetLine(nullptr, 5), nullptr);
    // Rewound so that the null below comes from the capacity of 0 and not from the entry's end.
    EXPECT_TRUE(entry->Seek(0, kSeekFromStart));
    EXPECT_EQ(entry->GetLine(buffer, 0), nullptr);
}

TEST_F(ArchiveEntryTest, ReadBufferTakesWhatIsLeft) {
    const FileHandle entry = OpenArchiveEntry(MakeArchive({{"e", "abcdef"}, {"n", "Z"}}), "e");
    FileBuffer bytes;
    EXPECT_TRUE(entry->ReadBuffer(bytes, 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()), "abcd");
    // Two of the six bytes remain: they are delivered, the answer is false, and they replace the
    // earlier "abcd" in the buffer.
    EXPECT_FALSE(entry->ReadBuffer(bytes, 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()), "ef");
    EXPECT_TRUE(entry->IsEof());
}

TEST_F(ArchiveEntryTest, WritesAlwaysFail) {
    const FileHandle entry = OpenArchiveEntry(MakeArchive({{"e", "abc"}}), "e");
    FileBuffer bytes;
    bytes.SetData(1, "x");
    // These overrides answer by themselves without reaching the archive, so the refusal does not
    // depend on how the archive was opened.
    EXPECT_FALSE(entry->PutString("x"));
    EXPECT_EQ(entry->Write("x", 1, 1), 0u);
    EXPECT_FALSE(entry->WriteBuffer(bytes));
    EXPECT_FALSE(entry->Reopen("w+b"));
}

TEST_F(ArchiveEntryTest, HandleIsTheArchiveStreamAtTheCursor) {
    const FileHandle entry = OpenArchiveEntry(MakeArchive({{"skip", "XX"}, {"e", "abc"}}), "e");
    ASSERT_TRUE(entry->Seek(1, kSeekFromStart));
    std::FILE* stream = entry->GetHandle();
    ASSERT_NE(stream, nullptr);
    // Offset 1 counts from the entry's data; reading 'b' shows that the entry's start was added to
    // it.
    EXPECT_EQ(std::fgetc(stream), 'b');
}

TEST_F(ArchiveEntryTest, TwoEntriesReadInTurnKeepTheirOwnPlaces) {
    const FileHandle archive = MakeArchive({{"one", "abcdef"}, {"two", "UVWXYZ"}});
    const FileHandle one = OpenArchiveEntry(archive, "one");
    const FileHandle two = OpenArchiveEntry(archive, "two");
    // The same entry under another spelling, opened as a separate object with a cursor of its own.
    const FileHandle one_again = OpenArchiveEntry(archive, "ONE");
    std::string a, b, c;
    char pair[2];
    // Each pass moves the shared archive three times. After three passes the cursors stand at 6, 3
    // and 3.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(one->Read(pair, 2, 1), 1u);
        a.append(pair, 2);
        b.push_back(static_cast<char>(two->GetChar()));
        c.push_back(static_cast<char>(one_again->GetChar()));
    }
    EXPECT_EQ(a, "abcdef");
    EXPECT_EQ(b, "UVW");
    EXPECT_EQ(c, "abc");
    EXPECT_EQ(two->Tell(), 3);
}

TEST_F(ArchiveEntryTest, EntriesReadFromTwoThreadsAtOnce) {
    std::string first, second;
    // Letters in one entry and digits in the other make a byte read from the wrong place show up
    // in the comparison.
    for (int i = 0; i < 3000; ++i) {
        first.push_back(static_cast<char>('a' + i % 26));
        second.push_back(static_cast<char>('0' + i % 10));
    }
    const FileHandle archive = MakeArchive({{"first", first}, {"second", second}});
    // Each thread opens its own entry, so the archive is all they share. GetChar locks for a
    // single byte, which gives the threads many chances to interleave.
    auto read_all = [&archive](const char* name, std::string* out) {
        const FileHandle entry = OpenArchiveEntry(archive, name);
        for (int c = entry->GetChar(); c >= 0; c = entry->GetChar()) out->push_back(static_cast<char>(c));
    };
    std::string got_first, got_second;
    std::thread other(read_all, "first", &got_first);
    read_all("second", &got_second);
    // Joined before the comparison, because the other thread writes got_first.
    other.join();
    EXPECT_EQ(got_first, first);
    EXPECT_EQ(got_second, second);
}

}  // namespace
