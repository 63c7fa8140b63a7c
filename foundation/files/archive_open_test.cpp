/*
 * Runs the process-wide archive against real files in a temporary folder that holds a small
 * archive and one loose file beside it. The tests open the archive, ask for program files in the
 * different modes and tell by the content whether the entry or the loose file came back. The open
 * archive is state shared by the whole process, so it is closed after each test and the next one
 * starts without it.
 */
#include "foundation/files/archive_open.h"

#include <gtest/gtest.h>

#include "foundation/files/archive_entry.h"
#include "foundation/files/archive_format.h"
#include "foundation/files/path.h"
#include "foundation/testing/archive_writer.h"
#include "platform/testing/temp_dir.h"

namespace {

class ArchiveOpenTest : public ::testing::Test {
protected:
    // Only writes the files. Each test opens the archive itself, so the case without an open
    // archive can be tested as well.
    void SetUp() override {
        archive_path_ = scratch_.File("prog.DAT");
        ASSERT_TRUE(kr_testing::WriteBytes(archive_path_,
                                           kr_testing::BuildArchive({{"Sounds\\A.OGG", "packed"}})));
        ASSERT_TRUE(kr_testing::WriteBytes(scratch_.File("loose.txt"), "loose"));
    }
    void TearDown() override { Kr::CloseProcessArchive(); }

    // Expects a file that stands at its start, as a new open leaves it. The text is cut to the
    // bytes really read, so a short read shows up as a different string.
    static std::string Content(const FileHandle& file) {
        std::string text(file->GetSize(), '\0');
        text.resize(file->Read(text.data(), 1, text.size()));
        return text;
    }

    kr_testing::TempDir scratch_;
    std::string archive_path_;
};

TEST_F(ArchiveOpenTest, NoArchiveFileLeavesNothingOpen) {
    EXPECT_FALSE(Kr::OpenProcessArchive(scratch_.File("missing.DAT")));
    EXPECT_FALSE(GetOpenArchive());
    // Even for a file that does not exist the handle is not empty, only its object is not open, so
    // it can be followed without a check.
    EXPECT_FALSE(Kr::OpenProgramFile(scratch_.File("sounds/a.ogg"), false, true)->IsOpen());
}

TEST_F(ArchiveOpenTest, ArchiveFirstOpensTheEntry) {
    ASSERT_TRUE(Kr::OpenProcessArchive(archive_path_));
    ASSERT_TRUE(KrFileLockedIsOpen(GetOpenArchive()));
    const FileHandle entry = Kr::OpenProgramFile(scratch_.File("sounds/a.ogg"), false, true);
    ASSERT_TRUE(entry->IsOpen());
    EXPECT_EQ(Content(entry), "packed");
    // Without the archive-first flag the folder tree is asked.
    EXPECT_FALSE(Kr::OpenProgramFile(scratch_.File("sounds/a.ogg"), false, false)->IsOpen());
}

TEST_F(ArchiveOpenTest, FileTheArchiveLacksStillOpensReadOnly) {
    ASSERT_TRUE(Kr::OpenProcessArchive(archive_path_));
    const FileHandle loose = Kr::OpenProgramFile(scratch_.File("loose.txt"), false, true);
    ASSERT_TRUE(loose->IsOpen());
    EXPECT_EQ(Content(loose), "loose");
    // Opened "rb": writing is refused, as without an archive.
    EXPECT_FALSE(loose->PutString("x"));
}

TEST_F(ArchiveOpenTest, MappedAndReadWriteRequestsGetThoseKinds) {
    ASSERT_TRUE(Kr::OpenProcessArchive(archive_path_));
    const FileHandle mapped = Kr::OpenProgramFile(scratch_.File("loose.txt"), true, true);
    ASSERT_TRUE(mapped->IsOpen());
    EXPECT_EQ(mapped->GetHandle(), nullptr);  // the mapped kind has no stream
    // The mapped object is still held here. Mapped and plain files are registered apart, so this
    // request gets an object of its own.
    const FileHandle writable = Kr::OpenProgramFile(scratch_.File("loose.txt"), false, false);
    EXPECT_TRUE(writable->PutString("L"));
}

TEST_F(ArchiveOpenTest, RelativeNameIsThePathInsideTheArchiveFolder) {
    EXPECT_EQ(ArchiveRelativeName("/g/prog.DAT", "/g/sounds/a.ogg"), "sounds/a.ogg");
    // Folder and path are compared loosely, but the part returned keeps the caller's own spelling.
    EXPECT_EQ(ArchiveRelativeName("/G/prog.DAT", "/g\\Sounds\\a.ogg"), "Sounds\\a.ogg");
    EXPECT_EQ(ArchiveRelativeName("/g/prog.DAT", "/other/a.ogg"), "");
    // The folder is /g/ with its separator, one character longer than this path.
    EXPECT_EQ(ArchiveRelativeName("/g/prog.DAT", "/g"), "");
}

TEST_F(ArchiveOpenTest, PathsOutsideTheArchiveFolderOpenThePlainFile) {
    // A second folder gives a path with no name relative to the archive, so the lookup is left
    // before the index is asked.
    kr_testing::TempDir elsewhere;
    ASSERT_TRUE(kr_testing::WriteBytes(elsewhere.File("sounds_a.ogg"), "plain"));
    ASSERT_TRUE(Kr::OpenProcessArchive(archive_path_));
    const FileHandle plain = Kr::OpenProgramFile(elsewhere.File("sounds_a.ogg"), false, true);
    ASSERT_TRUE(plain->IsOpen());
    EXPECT_EQ(Content(plain), "plain");
}

TEST_F(ArchiveOpenTest, IndexedArchiveAnswersAsTheEntryScan) {
    // Duplicates (first wins), any case and either separator, and a damaged
    // entry that ends the directory.
    const std::string path = scratch_.File("game.DAT");
    // The last entry claims 5000 data bytes and has three, which ends the directory after the two
    // duplicates.
    ASSERT_TRUE(kr_testing::WriteBytes(
        path, kr_testing::BuildArchive({{"Pictures\\UI\\Cur.PNG", "first"}, {"pictures\\ui\\cur.png", "second"}}) +
                  kr_testing::EntryHeader("Pictures\\late.png", 5000) + "cut"));
    ASSERT_TRUE(Kr::OpenProcessArchive(path));
    for (const char* name : {"pictures/ui/cur.png", "PICTURES\\UI\\CUR.PNG", "Pictures//UI\\cur.png"}) {
        const FileHandle entry = Kr::OpenProgramFile(scratch_.File(name), false, true);
        ASSERT_TRUE(entry->IsOpen()) << name;
        EXPECT_EQ(Content(entry), "first") << name;
        // The entry's path is spelled as it was asked for, not as the archive stores it.
        EXPECT_EQ(entry->GetPath(), Path::FolderOf(path) + KrArchiveFormat::NormalizeEntryName(name)) << name;
        // This overload is given no index and must still arrive at the same entry.
        const FileHandle scanned = OpenArchiveEntry(GetOpenArchive(), name);
        ASSERT_TRUE(scanned->IsOpen()) << name;
        EXPECT_EQ(Content(scanned), "first") << name;
    }
    EXPECT_FALSE(Kr::OpenProgramFile(scratch_.File("pictures/late.png"), false, true)->IsOpen());
    EXPECT_FALSE(OpenArchiveEntry(GetOpenArchive(), "pictures/late.png")->IsOpen());
}

TEST_F(ArchiveOpenTest, ClosingTheArchiveUnplugsIt) {
    ASSERT_TRUE(Kr::OpenProcessArchive(archive_path_));
    // TearDown closes once more after this, so closing with no archive open must do no harm.
    Kr::CloseProcessArchive();
    EXPECT_FALSE(GetOpenArchive());
    EXPECT_FALSE(Kr::OpenProgramFile(scratch_.File("sounds/a.ogg"), false, true)->IsOpen());
}

}  // namespace
