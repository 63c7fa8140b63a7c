/*
 * Checks the platform file functions against real files: path lookup, streams, folders, renames,
 * appends, injected faults and mapping. The tests work mostly in a temporary folder of their own
 * and often name a file in another letter case than the disk has, so path lookup is exercised
 * along with the function under test. Several clear the last error before a call that must fail,
 * so that an older code cannot pass for the expected one. The fault tests put the fault object in
 * an inner block and then repeat the access after it, to show that the fault ends with the object.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "platform/last_error.h"
#include "platform/testing/folder_sync_recorder.h"
#include "platform/testing/temp_dir.h"

namespace {

using kr_testing::TempDir;

// Googletest builds a new fixture object for each test, so every test starts with a folder holding
// just Config/Factory_Data.INI, whose mixed case gives the other spellings something to differ
// from.
class ResolvePathTest : public ::testing::Test {
protected:
    void SetUp() override { file_ = dir_.Write("Config/Factory_Data.INI", "data"); }

    TempDir dir_;
    // The full path in the spelling on disk, which is what a successful lookup must return.
    std::string file_;
};

TEST_F(ResolvePathTest, AnySpellingFindsTheFile) {
    const std::string base = dir_.Path();
    // The spellings vary the separator, the case and both at once. The third and fourth double the
    // separator, which leaves an empty component that has to be dropped before the names are
    // matched.
    for (const char* spelling : {"Config\\Factory_Data.INI", "config/factory_data.ini", "CONFIG\\\\FACTORY_DATA.INI",
                                 "CONFIG//Factory_data.ini", "config\\factory_data.INI"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(platform::ResolvePath(base + spelling), file_);
    }
}

TEST_F(ResolvePathTest, ExactMatchWinsAndTiesAreDeterministic) {
    // With these two writes the folder holds Config, config and CONFIG side by side, which needs a
    // file system that tells letter case apart.
    dir_.Write("config/factory_data.ini", "lower");
    dir_.Write("CONFIG/x.txt", "upper");
    const std::string base = dir_.Path();
    // Exact spellings pick their own file.
    EXPECT_EQ(platform::ResolvePath(base + "Config/Factory_Data.INI"), base + "Config/Factory_Data.INI");
    EXPECT_EQ(platform::ResolvePath(base + "config/factory_data.ini"), base + "config/factory_data.ini");
    // Neither spelling exact: the byte-wise smallest name of the folder wins.
    EXPECT_EQ(platform::ResolvePath(base + "cOnFiG/x.txt"), base + "CONFIG/x.txt");
    // Byte-wise, CONFIG sorts before Config because 'O' (0x4F) is below 'o' (0x6F), and before
    // config because 'C' is below 'c'. Asking for the folder alone shows the tie rule by itself,
    // since x.txt exists in just one of the three.
    EXPECT_EQ(platform::ResolvePath(base + "cOnFiG"), base + "CONFIG");
}

TEST_F(ResolvePathTest, MissingPartsKeepTheGivenSpelling) {
    const std::string base = dir_.Path();
    // CONFIG finds Config, then New matches nothing, so from there on the given spelling stays and
    // only the separators change.
    EXPECT_EQ(platform::ResolvePath(base + "CONFIG\\New\\File.TXT"), base + "Config/New/File.TXT");
    // A trailing separator is kept, as '/', although empty components between names are dropped.
    EXPECT_EQ(platform::ResolvePath(base + "config\\"), base + "Config/");
    EXPECT_EQ(platform::ResolvePath(""), "");
    EXPECT_EQ(platform::ResolvePath("\\"), "/");
}

TEST_F(ResolvePathTest, WritesCreateWithTheGivenSpelling) {
    // The folder part is matched to the existing Config while the missing file name is taken as
    // given, so no second folder named CONFIG appears.
    std::FILE* f = platform::OpenStream(dir_.Path() + "CONFIG\\Fresh.Ini", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Looks with the standard library and not with PathExists, whose lookup ignores case and would
    // accept a wrongly spelled file.
    EXPECT_TRUE(std::filesystem::exists(dir_.Path() + "Config/Fresh.Ini"));
}

TEST_F(ResolvePathTest, OpenStreamReadsThroughAnySpelling) {
    std::FILE* f = platform::OpenStream(dir_.Path() + "config\\FACTORY_data.ini", "rb");
    ASSERT_NE(f, nullptr);
    // Eight zeroed bytes for a four-byte file: the read comes up short at 4 and the zeros left
    // behind end the string for the comparison below.
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof(buffer), f), 4u);
    EXPECT_STREQ(buffer, "data");
    std::fclose(f);
}

TEST_F(ResolvePathTest, MissingFileSetsLastError) {
    EXPECT_EQ(platform::OpenStream(dir_.Path() + "nope.txt", "rb"), nullptr);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
}

// On Linux plain fopen can open a folder with "rb" and fail only at the first read, so a null
// result here means that OpenStream turns folders away itself.
TEST_F(ResolvePathTest, AFolderDoesNotOpenAsAStream) {
    ASSERT_EQ(platform::MakeDirectory(dir_.Path() + "Folder"), platform::MakeDirectoryResult::kCreated);
    EXPECT_EQ(platform::OpenStream(dir_.Path() + "folder", "rb"), nullptr);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_ACCESS_DENIED);
}

TEST_F(ResolvePathTest, SyncStreamFlushesWhatWasWritten) {
    std::FILE* f = platform::OpenStream(dir_.Path() + "synced.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("kept", f);
    EXPECT_TRUE(platform::SyncStream(f));
    // Read while the stream is still open: without the flush the four bytes could still sit in its
    // buffer and the file would look empty.
    EXPECT_EQ(TempDir::Read(dir_.Path() + "synced.txt"), "kept");
    std::fclose(f);
    EXPECT_FALSE(platform::SyncStream(nullptr));
}

TEST(FilesTest, DirectoryTestsAndCreation) {
    TempDir dir;
    dir.Write("A/file.txt", "x");
    EXPECT_TRUE(platform::IsDirectory(dir / "a"));
    EXPECT_FALSE(platform::IsDirectory(dir / "a\\FILE.txt"));
    EXPECT_TRUE(platform::PathExists(dir / "a\\FILE.txt"));
    EXPECT_FALSE(platform::PathExists(dir / "missing"));
    EXPECT_FALSE(platform::PathExists(""));

    EXPECT_EQ(platform::MakeDirectory(dir / "New"), platform::MakeDirectoryResult::kCreated);
    // NEW resolves to the folder New made just above, so the result is "already exists" and not a
    // second folder differing in case.
    EXPECT_EQ(platform::MakeDirectory(dir / "NEW"), platform::MakeDirectoryResult::kAlreadyExists);
    // Neither x nor x/y exists, and one call makes one folder, not the chain above it.
    EXPECT_EQ(platform::MakeDirectory(dir / "x/y/z"), platform::MakeDirectoryResult::kFailed);
}

TEST(FilesTest, ListDirectoryIsSorted) {
    TempDir dir;
    dir.Write("b.txt", "");
    dir.Write("A.txt", "");
    dir.Write("sub/c.txt", "");
    auto entries = platform::ListDirectory(dir.Path());
    // Three entries: two files and sub. The file inside sub is not counted, as the listing does
    // not descend, and "." and ".." are left out.
    ASSERT_EQ(entries.size(), 3u);
    // Upper case sorts first byte-wise: 'A' is 0x41 and 'b' is 0x62.
    EXPECT_EQ(entries[0].name, "A.txt");
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[2].name, "sub");
    EXPECT_TRUE(entries[2].is_directory);
    EXPECT_FALSE(entries[0].is_directory);
    EXPECT_TRUE(platform::ListDirectory(dir / "missing").empty());
}

TEST(FilesTest, SizeAndIdentity) {
    TempDir dir;
    const std::string path = dir.Write("Data.bin", "12345");
    EXPECT_EQ(platform::FileSize(dir / "DATA.BIN"), 5u);
    EXPECT_FALSE(platform::FileSize(dir / "none").has_value());
    auto a = platform::IdentityOf(path);
    auto b = platform::IdentityOf(dir / "data.bin");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    dir.Write("other.bin", "x");
    // Both files exist at the same moment, so the system cannot have given the inode of one to the
    // other.
    EXPECT_NE(*a, *platform::IdentityOf(dir / "other.bin"));
}

TEST(FilesTest, NewFilesRenameAndRemove) {
    TempDir dir;
    EXPECT_TRUE(platform::CreateNewFile(dir / "new.tmp"));
    // The second call must fail although the file is empty: creation is exclusive and never reuses
    // what is there.
    EXPECT_FALSE(platform::CreateNewFile(dir / "new.tmp"));
    EXPECT_EQ(std::filesystem::status(dir / "new.tmp").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    dir.Write("target.txt", "old");
    std::string temp;
    std::FILE* f = platform::CreateTempFileBeside(dir / "TARGET.txt", &temp);
    ASSERT_NE(f, nullptr);
    // The temporary file has to share the target's folder, because a rename replaces atomically
    // only within one file system. Path() ends with a slash, so parent_path() here just strips it.
    EXPECT_EQ(std::filesystem::path(temp).parent_path(), std::filesystem::path(dir.Path()).parent_path());
    std::fputs("new", f);
    std::fclose(f);
    // Target.TXT is matched to target.txt on disk, so the rename replaces that file instead of
    // adding one with a new spelling.
    EXPECT_TRUE(platform::RenameFile(temp, dir / "Target.TXT"));
    EXPECT_EQ(TempDir::Read(dir / "target.txt"), "new");

    EXPECT_TRUE(platform::RemoveFile(dir / "TARGET.TXT"));
    EXPECT_FALSE(platform::PathExists(dir / "target.txt"));
    EXPECT_FALSE(platform::RemoveFile(dir / "target.txt"));
}

TEST(FilesTest, ARenameThatMustNotReplaceLeavesAnExistingTargetAlone) {
    TempDir dir;
    dir.Write("a.txt", "a");
    dir.Write("b.txt", "b");
    platform::SetLastError(platform::ERROR_SUCCESS);
    // B.TXT counts as taken because b.txt matches it without regard to case. Both files must keep
    // their contents afterwards.
    EXPECT_FALSE(platform::RenameFileNoReplace(dir / "a.txt", dir / "B.TXT"));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_ALREADY_EXISTS);
    EXPECT_EQ(TempDir::Read(dir / "a.txt"), "a");
    EXPECT_EQ(TempDir::Read(dir / "b.txt"), "b");

    EXPECT_FALSE(platform::RenameFileNoReplace(dir / "missing.txt", dir / "c.txt"));
    EXPECT_FALSE(platform::PathExists(dir / "c.txt"));

    kr_testing::FolderSyncRecorder syncs;
    EXPECT_TRUE(platform::RenameFileNoReplace(dir / "A.txt", dir / "c.txt"));
    EXPECT_FALSE(platform::PathExists(dir / "a.txt"));
    EXPECT_EQ(TempDir::Read(dir / "c.txt"), "a");
    // The recorder is asked for the folder without its trailing slash, hence the last character
    // cut off.
    EXPECT_TRUE(syncs.Saw(dir.Path().substr(0, dir.Path().size() - 1)));
}

TEST(FilesTest, ARenameSyncsItsFolder) {
    TempDir dir;
    dir.Write("sub/a.tmp", "new");
    kr_testing::FolderSyncRecorder syncs;
    // The target's folder is given as SUB but exists as sub, and the sync is expected under the
    // spelling on disk.
    EXPECT_TRUE(platform::RenameFile(dir / "sub/a.tmp", dir / "SUB/a.txt"));
    EXPECT_TRUE(syncs.Saw(dir / "sub"));
    EXPECT_FALSE(syncs.Saw(dir.Path()));
}

TEST(FilesTest, StaleTempFilesOfOneFileAreRemoved) {
    TempDir dir;
    std::string temp;
    // Closing without a rename leaves the temporary file behind, just as a writer killed half way
    // would.
    std::fclose(platform::CreateTempFileBeside(dir / "a.ini", &temp));
    dir.Write(".a.ini.tmp", "x");      // not one of ours: another length
    dir.Write(".b.ini.Qx81Za", "x");   // another file's
    dir.Write("a.ini", "kept");
    // A.INI stands for a.ini, so the count is 1: the two lookalikes written above and a.ini itself
    // must survive.
    EXPECT_EQ(platform::RemoveStaleTempFilesBeside(dir / "A.INI"), 1);
    EXPECT_FALSE(platform::PathExists(temp));
    EXPECT_TRUE(platform::PathExists(dir / ".a.ini.tmp"));
    EXPECT_TRUE(platform::PathExists(dir / ".b.ini.Qx81Za"));
    EXPECT_TRUE(platform::PathExists(dir / "a.ini"));
}

TEST(FilesTest, TempAndWorkingFolders) {
    EXPECT_EQ(platform::TempDirectory().back(), '/');
    EXPECT_EQ(platform::CurrentDirectory(), std::filesystem::current_path().string());
}

TEST(FilesTest, ExecutablePathAndItsOverride) {
    const std::string real = platform::ExecutablePath();
    EXPECT_TRUE(std::filesystem::exists(real));
    // Ties the test to the name of its own program: renaming the test binary means changing this
    // line too.
    EXPECT_EQ(std::filesystem::path(real).filename(), "platform_test");
    platform::SetExecutablePathOverride("/opt/game/Tuzzles");
    EXPECT_EQ(platform::ExecutablePath(), "/opt/game/Tuzzles");
    // The override is shared by the whole process, so it must be cleared here or later tests in
    // the same run would see the false path.
    platform::SetExecutablePathOverride("");
    EXPECT_EQ(platform::ExecutablePath(), real);
}

TEST(FilesTest, AppendFileAddsToTheEndAndCreatesMissingFiles) {
    TempDir dir;
    dir.Write("log.txt", "one\n");
    // The first name exists and grows from "one\n" to "one\ntwo\n"; the second is missing and is
    // created by the open.
    for (const char* name : {"log.txt", "new.txt"}) {
        platform::AppendFile file(dir / name);
        ASSERT_TRUE(file.IsOpen()) << name;
        EXPECT_TRUE(file.Write("two\n", 4));
        EXPECT_TRUE(file.Close());
        // A closed file refuses further writes, so "x" appears in neither result below.
        EXPECT_FALSE(file.Write("x", 1));
    }
    EXPECT_EQ(TempDir::Read(dir / "log.txt"), "one\ntwo\n");
    EXPECT_EQ(TempDir::Read(dir / "new.txt"), "two\n");
    // A missing file is created, but a missing folder is not.
    EXPECT_FALSE(platform::AppendFile(dir / "missing/x.txt").IsOpen());
}

TEST(FilesTest, ModifiedTimeInSecondsSince1970) {
    TempDir dir;
    const std::string path = dir.Write("f.txt", "x");
    // The file clock's own epoch is not fixed by the standard, so the time is converted from the
    // system clock, which counts from 1970.
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1234567890}}));
    EXPECT_EQ(platform::ModifiedTime(dir / "F.TXT"), 1234567890);
    EXPECT_EQ(platform::ModifiedTime(dir / "missing.txt"), std::nullopt);
    EXPECT_EQ(platform::ModifiedTime(""), std::nullopt);
}

TEST(FilesTest, AWriteDeniedFileOpensOnlyForReading) {
    TempDir dir;
    const std::string path = dir.Write("ro.txt", "kept");
    {
        // The fault is set with another spelling than the opens below use, so it has to be matched
        // on the resolved path.
        platform::ScopedWriteDenied denied(dir / "RO.txt");
        // One mode for each way of writing: truncate, append and update in place. The refusal of
        // "wb" must come before the file is emptied, which the final check for "kept" would
        // reveal.
        for (const char* mode : {"wb", "ab", "r+b"}) {
            platform::SetLastError(0);
            EXPECT_EQ(platform::OpenStream(path, mode), nullptr) << mode;
            EXPECT_EQ(platform::GetLastError(), platform::ERROR_ACCESS_DENIED) << mode;
        }
        EXPECT_FALSE(platform::AppendFile(path).IsOpen());
        std::FILE* reading = platform::OpenStream(path, "rb");
        ASSERT_NE(reading, nullptr);
        std::fclose(reading);
    }
    std::FILE* writing = platform::OpenStream(path, "r+b");
    ASSERT_NE(writing, nullptr);
    std::fclose(writing);
    EXPECT_EQ(TempDir::Read(path), "kept");
}

// A file that cannot be read (another account's), whoever runs the test:
// every open fails as a private file's does; the file is still there.
TEST(FilesTest, AReadDeniedFileCannotBeOpened) {
    TempDir dir;
    const std::string path = dir.Write("private.txt", "kept");
    {
        platform::ScopedReadDenied denied(path);
        // Unlike a write denial, this one also refuses "rb", and "wb" fails with it although it
        // reads nothing.
        for (const char* mode : {"rb", "r+b", "wb"}) {
            platform::SetLastError(0);
            // OpenStream reports through both the last error and errno, so both are cleared in
            // each round.
            errno = 0;
            EXPECT_EQ(platform::OpenStream(path, mode), nullptr) << mode;
            EXPECT_EQ(platform::GetLastError(), platform::ERROR_ACCESS_DENIED) << mode;
            EXPECT_EQ(errno, EACCES) << mode;
        }
        errno = 0;
        EXPECT_EQ(platform::OpenForReading(path), -1);
        EXPECT_EQ(errno, EACCES);
        // Denied must stay distinct from missing, so that a caller does not take an unreadable
        // file for one it may create afresh.
        EXPECT_TRUE(platform::PathExists(path));
    }
    const int fd = platform::OpenForReading(path);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(TempDir::Read(path), "kept");
}

// A folder whose files cannot be written, for each cause: nothing in it
// changes, and the last error tells the cause apart.
TEST(FilesTest, AFaultedFolderRefusesWritesWithItsCause) {
    struct Case {
        platform::WriteFault fault;
        std::uint32_t error;
    };
    for (const Case c : {Case{platform::WriteFault::kNotWritable, platform::ERROR_ACCESS_DENIED},
                         Case{platform::WriteFault::kDiskFull, platform::ERROR_DISK_FULL}}) {
        SCOPED_TRACE(c.error);
        // A new folder for each cause, so what one round leaves behind cannot affect the next.
        TempDir dir;
        const std::string kept = dir.Write("data/kept.dat", "kept");
        const std::string elsewhere = dir / "other.dat";
        const std::string bytes(20000, 'x');  // more than a stream's buffer
        {
            platform::ScopedWriteFault fault(dir / "Data", c.fault);
            // A whole file put in place through a temporary one, as the saves are.
            std::string temp;
            platform::SetLastError(0);
            std::FILE* file = platform::CreateTempFileBeside(kept, &temp);
            // The causes part here: a folder that is not writable refuses the temporary file
            // itself, while a full disk lets it be created and fails once bytes have to reach it.
            if (c.fault == platform::WriteFault::kNotWritable) {
                EXPECT_EQ(file, nullptr);
                EXPECT_EQ(platform::GetLastError(), c.error);
                EXPECT_FALSE(platform::RenameFile(elsewhere, kept));
                // Removing a file changes its folder, so it is refused along with creating and
                // renaming.
                EXPECT_FALSE(platform::RemoveFile(kept));
                EXPECT_FALSE(platform::CreateNewFile(dir / "data/new.dat"));
            } else {
                ASSERT_NE(file, nullptr);
                platform::SetLastError(0);
                // Ten bytes may just be buffered, 20000 cannot be, and the sync comes last. The
                // chain stops at the first step that fails, so the last error read below is that
                // step's, whichever it was.
                const bool written = platform::WriteStream(file, bytes.data(), 10) &&
                                     platform::WriteStream(file, bytes.data(), bytes.size()) &&
                                     platform::SyncStream(file);
                EXPECT_FALSE(written);
                EXPECT_EQ(platform::GetLastError(), c.error);
                platform::CloseStream(file);
                // Removal still works on a full disk, and a writer needs it to clean up after a
                // failed save.
                EXPECT_TRUE(platform::RemoveFile(temp));
                // A small write fails at the latest when it is flushed.
                std::FILE* small = platform::OpenStream(dir / "data/small.dat", "wb");
                ASSERT_NE(small, nullptr);
                // Three bytes fit in the stream's buffer, so the write reports success although
                // they can never be stored. Callers must check the sync or close as well.
                EXPECT_TRUE(platform::WriteStream(small, "abc", 3));
                platform::SetLastError(0);
                EXPECT_FALSE(platform::SyncStream(small));
                EXPECT_EQ(platform::GetLastError(), c.error);
                std::fclose(small);
                EXPECT_EQ(TempDir::Read(dir / "data/small.dat"), "");
                // Reading goes on.
                std::FILE* reading = platform::OpenStream(kept, "r+b");
                ASSERT_NE(reading, nullptr);
                char back[4] = {};
                EXPECT_EQ(std::fread(back, 1, 4, reading), 4u);
                // The four bytes carry no terminating zero, so the length is given.
                EXPECT_EQ(std::string(back, 4), "kept");
                std::fclose(reading);
                // Removed so that the count of entries below is 1 for both causes.
                platform::RemoveFile(dir / "data/small.dat");
            }
            platform::SetLastError(0);
            platform::AppendFile append(kept);
            // One check serves both causes: a read-only folder fails at IsOpen and Write is not
            // called, while a full disk opens the file and fails in Write.
            EXPECT_FALSE(append.IsOpen() && append.Write("more", 4));
            EXPECT_EQ(platform::GetLastError(), c.error);
            // The result is ignored because Close returns false when the open itself was refused.
            append.Close();
            EXPECT_EQ(TempDir::Read(kept), "kept");
            EXPECT_EQ(platform::ListDirectory(dir / "data").size(), 1u) << "nothing new in the folder";
            // Outside the folder all is as ever.
            std::FILE* other = platform::OpenStream(elsewhere, "wb");
            ASSERT_NE(other, nullptr);
            EXPECT_TRUE(platform::WriteStream(other, "ok", 2));
            EXPECT_TRUE(platform::CloseStream(other));
        }
        // The fault ends with its object.
        std::FILE* again = platform::OpenStream(kept, "wb");
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(platform::WriteStream(again, "new", 3));
        EXPECT_TRUE(platform::CloseStream(again));
        EXPECT_EQ(TempDir::Read(kept), "new");
    }
}

TEST(MappedFileTest, MapsWholeFilesWithinTheLimit) {
    TempDir dir;
    dir.Write("map.bin", "0123456789");
    dir.Write("empty.bin", "");
    platform::MappedFile view;
    ASSERT_TRUE(view.Open(dir / "MAP.bin", 0xFFFFFFFFu));
    EXPECT_EQ(view.Size(), 10u);
    // A mapping holds just the file's ten bytes with no terminating zero, so the string is built
    // with an explicit length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.Data()), 10), "0123456789");
    view.Close();
    EXPECT_FALSE(view.IsOpen());

    // An empty file is refused because a mapping of length zero is not possible.
    EXPECT_FALSE(view.Open(dir / "empty.bin", 0xFFFFFFFFu));
    // The limit is inclusive, so 9 is the largest value that still rejects this ten-byte file.
    EXPECT_FALSE(view.Open(dir / "map.bin", 9));
    EXPECT_FALSE(view.Open(dir / "missing.bin", 0xFFFFFFFFu));
    EXPECT_FALSE(view.Open(dir.Path(), 0xFFFFFFFFu));
}

}  // namespace
