/*
 * Drives KrInifile end to end: a test writes an INI file, opens it by path, reads or changes it
 * through a handle, saves, and compares the file byte for byte. An open document is shared by path
 * for as long as some handle holds it, so tests that need the text from disk first let the earlier
 * handles go out of scope. "NO_SECTION" addresses the lines ahead of the first header.
 * Write-behind, held saves, the root folder source and the process archive are global settings, so
 * a test that sets one puts it back before it ends.
 */
#include "foundation/ini/ini_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "foundation/files/archive_open.h"
#include "foundation/files/path.h"
#include "foundation/testing/archive_writer.h"
#include "platform/testing/temp_dir.h"
#include "platform/files.h"
#include "platform/testing/folder_sync_recorder.h"
#include "platform/testing/writer_gate.h"
#include "platform/write_behind.h"

namespace {

using kr_testing::WriteBytes;

// GoogleTest builds a new fixture for each test, so files and documents cached by path do not
// carry over from one test to the next.
class IniFileTest : public ::testing::Test {
protected:
    // Writes content to a file of the scratch folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = scratch_.File(name);
        // EXPECT_TRUE, because ASSERT_TRUE returns without a value and would not compile in a
        // function that returns a string.
        EXPECT_TRUE(WriteBytes(path, content));
        return path;
    }

    kr_testing::TempDir scratch_;
};

TEST_F(IniFileTest, LoadsSectionsAndSavesTheirCanonicalForm) {
    const std::string path = Write("a.ini", "a=1\r\n[S]\r\nb=2\r\n[T]\r\n");
    const KrInifile ini = KrInifile::OpenString(path);
    EXPECT_EQ(KrInifile::GetString(ini, "NO_SECTION", "a"), "1");
    EXPECT_EQ(KrInifile::GetString(ini, "s", "B"), "2");
    EXPECT_TRUE(KrInifile::HasSection(ini, "T"));
    ASSERT_TRUE(KrInifile::Save(ini));
    // A named section is closed by a blank line even where the input had none. The lines ahead of
    // the first header get none, so [S] follows a=1 directly.
    EXPECT_EQ(kr_testing::TempDir::Read(path), "a=1\r\n[S]\r\nb=2\r\n\r\n[T]\r\n\r\n");
}

TEST_F(IniFileTest, UnchangedDocumentSavesBackByteForByte) {
    // Already in canonical form: both named sections end in a blank line. The repeated [Player]
    // must not be merged, and the padding around Name and the comment lines must survive.
    const std::string content =
        "CompanyName=Someone\r\n"
        "; a comment=1\r\n"
        "[Player]\r\n"
        "  Name = Ann \r\n"
        "//Hidden=1\r\n"
        "Score=10*3\r\n"
        "\r\n"
        "[Player]\r\n"
        "Name=Bob\r\n"
        "\r\n";
    const std::string path = Write("p.ini", content);
    ASSERT_TRUE(KrInifile::OpenString(path).Save());
    EXPECT_EQ(kr_testing::TempDir::Read(path), content);
}

TEST_F(IniFileTest, KeysMatchWithoutCaseAfterTrimming) {
    // Covers padding, a line without '=', a repeated key in two spellings, and both comment marks.
    const KrInifile ini = KrInifile::OpenString(
        Write("k.ini", "[S]\r\n  Speed = 5 \r\nx\r\ndup=first\r\nDUP=second\r\n;c=1\r\n//d=2\r\n"));
    struct Case {
        const char* key;
        // The first of two equal keys wins, so "dup" gives "first". A key with no '=' reads the
        // same as a missing one: empty. Commented lines are not found with or without their mark.
        const char* value;
    } cases[] = {{"speed", "5"}, {"x", ""}, {"dup", "first"}, {"c", ""}, {";c", ""}, {"d", ""}, {"none", ""}};
    for (const Case& c : cases) EXPECT_EQ(KrInifile::GetString(ini, "S", c.key), c.value) << c.key;
    EXPECT_EQ(KrInifile::GetString(ini, nullptr, "speed"), "");
    EXPECT_EQ(KrInifile::GetString(ini, "S", nullptr), "");
    // Section text leaves out comment lines but keeps the padding of the others, and joins them
    // with \n without a final one.
    EXPECT_EQ(KrInifile::GetSectionText(ini, "s"), "  Speed = 5 \nx\ndup=first\nDUP=second");
}

TEST_F(IniFileTest, ChangesPersistThroughSave) {
    // The key stands twice in different spellings, with a commented copy between them, to show
    // which lines a change reaches.
    const std::string path = Write("c.ini", "[S]\r\nspeed=1\r\n;speed=old\r\nSPEED = 2\r\nkeep=1\r\n");
    {
        const KrInifile ini = KrInifile::OpenString(path);
        EXPECT_TRUE(KrInifile::SetString(ini, "S", "Speed", "9"));
        // Removing a key from a section that does not exist succeeds and must not create that
        // section: the saved text has no [keep].
        EXPECT_TRUE(KrInifile::SetString(ini, "keep", "gone", nullptr));  // nothing to remove
        EXPECT_TRUE(KrInifile::SetString(ini, "New", "Key", "v"));
        EXPECT_TRUE(ini.Save());
    }
    // Both live lines take the new value and keep the key spelling of the file, so "SPEED = 2"
    // becomes "SPEED=9". The commented line is left alone.
    EXPECT_EQ(kr_testing::TempDir::Read(path), "[S]\r\nspeed=9\r\n;speed=old\r\nSPEED=9\r\nkeep=1\r\n\r\n[New]\r\nKey=v\r\n\r\n");
    // The block above has dropped its handle, so this open reads what the save wrote.
    const KrInifile again = KrInifile::OpenString(path);
    EXPECT_EQ(KrInifile::GetString(again, "new", "key"), "v");
    // A null value removes every line with the key, here both speed and SPEED, while the commented
    // line stays in the saved file.
    EXPECT_TRUE(KrInifile::SetString(again, "S", "speed", nullptr));
    EXPECT_EQ(KrInifile::GetSectionText(again, "S"), "keep=1");
    EXPECT_TRUE(KrInifile::Save(again));
    EXPECT_EQ(kr_testing::TempDir::Read(path), "[S]\r\n;speed=old\r\nkeep=1\r\n\r\n[New]\r\nKey=v\r\n\r\n");
}

TEST_F(IniFileTest, HandlesShareOneDocumentUntilTheLastGoes) {
    const std::string path = Write("shared.ini", "k=disk\r\n");
    KrInifile first = KrInifile::OpenString(path);
    KrInifile::SetString(first, "NO_SECTION", "k", "memory");
    // Changes the file behind the open document. A second open that read the disk would show this
    // text instead of "memory".
    WriteBytes(path, "k=changed on disk\r\n");
    // Another spelling of the same file finds the cached document.
    const std::string other_spelling = Path::FolderOf(path) + "./SHARED.INI";
    const KrInifile second = KrInifile::OpenString(other_spelling);
    EXPECT_EQ(first.GetDocument(), second.GetDocument());
    EXPECT_EQ(KrInifile::GetString(second, "NO_SECTION", "k"), "memory");
    // Drops one of two handles. The document, with its unsaved change, has to live on for the
    // other.
    first = KrInifile();
    EXPECT_EQ(KrInifile::GetString(second, "NO_SECTION", "k"), "memory");
}

TEST_F(IniFileTest, ReleasedDocumentIsReadAgain) {
    const std::string path = Write("r.ini", "k=1\r\n");
    // The temporary handle dies at the end of this statement and takes the document with it, so
    // the next open has to read k=2 from disk.
    EXPECT_EQ(KrInifile::GetString(KrInifile::OpenString(path), "NO_SECTION", "k"), "1");
    WriteBytes(path, "k=2\r\n");
    EXPECT_EQ(KrInifile::GetString(KrInifile::OpenString(path), "NO_SECTION", "k"), "2");
}

TEST_F(IniFileTest, WriteThroughSavesEveryChange) {
    const std::string path = Write("w.ini", "");
    // The last argument turns on write-through: the file is checked after each change without a
    // call to Save.
    const KrInifile ini = KrInifile::OpenEx(path.c_str(), false, true);
    EXPECT_TRUE(ini.IsWriteThrough());
    EXPECT_TRUE(KrInifile::SetString(ini, "S", "a", "1"));
    EXPECT_EQ(kr_testing::TempDir::Read(path), "[S]\r\na=1\r\n\r\n");
    // Lines without a section are written ahead of [S] even though they were added later, since
    // after a header they would belong to that section.
    EXPECT_TRUE(KrInifile::SetSectionText(ini, "NO_SECTION", "top\n"));
    EXPECT_EQ(kr_testing::TempDir::Read(path), "top\r\n[S]\r\na=1\r\n\r\n");
}

// A value changed while its held save is on its way to the disk, and
// changed back, is saved changed back: the commit is compared with what the
// queued save leaves, not with the file as the last finished save left it.
TEST_F(IniFileTest, AChangeUndoneWhileItsSaveWaitsIsSavedUndone) {
    const std::string path = Write("p.ini", "[S]\r\na=0\r\n\r\n");
    const KrInifile ini = KrInifile::OpenEx(path.c_str(), false, true);
    platform::SetWriteBehind(true);
    // With saves held, the changes below are saved by CommitSaves, although the handle is
    // write-through.
    KrInifile::HoldSaves();
    {
        platform::testing::WriterGate gate;
        ini.SetString("S", "a", "1");
        KrInifile::CommitSaves();
        gate.WaitForWrites(1);  // its save is on its way
        ini.SetString("S", "a", "0");
        KrInifile::CommitSaves();
    }
    KrInifile::ReleaseSaves();
    platform::SetWriteBehind(false);
    // The disk starts with a=0, the queued save carries a=1, and the last change sets a=0 again.
    // Compared with the disk, that change would look like none, and the queued a=1 would be the
    // final text.
    EXPECT_EQ(kr_testing::TempDir::Read(path), "[S]\r\na=0\r\n\r\n");
}

TEST_F(IniFileTest, MissingFileIsCreatedBySave) {
    const std::string path = scratch_.File("new.ini");
    const KrInifile ini = KrInifile::OpenString(path);
    // A missing file still gives a document: it has a full path and an empty NO_SECTION, and Save
    // creates the file.
    ASSERT_NE(ini.GetDocument(), nullptr);
    EXPECT_EQ(ini.GetDocument()->GetPath(), Path::FullPath(path));
    EXPECT_EQ(KrInifile::GetString(ini, "NO_SECTION", "k"), "");
    EXPECT_TRUE(KrInifile::HasSection(ini, "NO_SECTION"));
    EXPECT_TRUE(KrInifile::SetString(ini, "NO_SECTION", "k", "v"));
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(kr_testing::TempDir::Read(path), "k=v\r\n");
}

TEST_F(IniFileTest, FailedSaveKeepsTheOldFileAndTheChanges) {
    // Save does not create missing folders, so it fails here, and the value must stay readable in
    // memory.
    const std::string in_missing_folder = scratch_.File("no/such/folder.ini");
    const KrInifile lost = KrInifile::OpenString(in_missing_folder);
    KrInifile::SetString(lost, "S", "k", "v");
    EXPECT_FALSE(lost.Save());
    EXPECT_EQ(KrInifile::GetString(lost, "S", "k"), "v");

    // A folder under the file's name cannot be replaced by a file. Save has to report that and
    // leave the folder in place.
    std::filesystem::create_directory(scratch_.File("dir.ini"));
    const KrInifile directory = KrInifile::OpenString(scratch_.File("dir.ini"));
    KrInifile::SetString(directory, "S", "k", "v");
    EXPECT_FALSE(directory.Save());
    EXPECT_TRUE(std::filesystem::is_directory(scratch_.File("dir.ini")));
}

TEST_F(IniFileTest, ReadOnlyFileLoadsButIsNotReplaced) {
    const std::string path = Write("ro.ini", "a=1\r\n");
    // Replacing a file by rename needs write permission on the folder, not on the file, so Save
    // has to respect the read-only mode of the file itself.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // File permissions do not bind the superuser: the platform denies the writes instead.
    std::optional<platform::ScopedWriteDenied> denied;
    if (geteuid() == 0) denied.emplace(path);
    const KrInifile ini = KrInifile::OpenString(path);
    EXPECT_EQ(KrInifile::GetString(ini, "NO_SECTION", "a"), "1");
    KrInifile::SetString(ini, "NO_SECTION", "a", "2");
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(kr_testing::TempDir::Read(path), "a=1\r\n");
    // The failed save leaves the two apart: the file has a=1, the document a=2.
    EXPECT_EQ(KrInifile::GetString(ini, "NO_SECTION", "a"), "2");
}

TEST_F(IniFileTest, SaveKeepsTheFilePermissions) {
    namespace fs = std::filesystem;
    const std::string path = Write("mode.ini", "a=1\r\n");
    // Mode 0644. A file put in place by rename brings its own mode along, so the save has to carry
    // over the mode of the old file.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read;
    fs::permissions(path, mode);
    ASSERT_TRUE(KrInifile::OpenString(path).Save());
    EXPECT_EQ(fs::status(path).permissions(), mode);
}

TEST_F(IniFileTest, SaveLeavesNoTemporaryFileBehind) {
    const std::string path = Write("t.ini", "a=1\r\n");
    const KrInifile ini = KrInifile::OpenString(path);
    KrInifile::SetString(ini, "NO_SECTION", "a", "2");
    ASSERT_TRUE(ini.Save());
    // Counts the folder's entries; a default-made iterator marks the end. One entry means that
    // only t.ini is left.
    const auto files = std::distance(std::filesystem::directory_iterator(scratch_.Path()),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1);
}

TEST_F(IniFileTest, SaveSyncsTheFolderAndClearsTemporaryFilesOfAKilledSave) {
    const std::string path = Write("t.ini", "a=1\r\n");
    std::string stale;
    // Only the name is needed, so the stream is closed at once and the empty file stays beside the
    // INI file.
    std::fclose(platform::CreateTempFileBeside(path, &stale));  // as a save killed before its rename leaves
    const KrInifile ini = KrInifile::OpenString(path);
    KrInifile::SetString(ini, "NO_SECTION", "a", "2");
    kr_testing::FolderSyncRecorder syncs;
    ASSERT_TRUE(ini.Save());
    // A rename is certain to outlast a power loss only once the folder holding the name is synced
    // too.
    EXPECT_TRUE(syncs.Saw(scratch_.Path()));
    EXPECT_FALSE(platform::PathExists(stale));
    const auto files = std::distance(std::filesystem::directory_iterator(scratch_.Path()),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1);
}

TEST_F(IniFileTest, HandleWithoutDocumentDoesNothing) {
    // A null path gives a handle without a document: reads return empty, while changes and saves
    // return false.
    const KrInifile none = KrInifile::OpenEx(nullptr, true, true);
    EXPECT_EQ(none.GetDocument(), nullptr);
    EXPECT_EQ(KrInifile::GetString(none, "S", "k"), "");
    EXPECT_FALSE(KrInifile::SetString(none, "S", "k", "v"));
    EXPECT_FALSE(none.Save());
    EXPECT_FALSE(KrInifile::HasSection(none, "NO_SECTION"));

    // Unlike the handle above, this one has a document but no path, so changes work and only Save
    // fails. Such documents are not shared: a second CreateEmpty gives another one.
    const KrInifile empty = KrInifile::CreateEmpty();
    EXPECT_TRUE(KrInifile::SetString(empty, "S", "k", "v"));
    EXPECT_EQ(KrInifile::GetString(empty, "S", "k"), "v");
    EXPECT_FALSE(empty.Save());
    EXPECT_NE(KrInifile::CreateEmpty().GetDocument(), empty.GetDocument());
}

TEST_F(IniFileTest, DefaultAppliesToEmptyValues) {
    // The blank value is a single space and is trimmed to nothing, so it gets the default just
    // like a missing key.
    const KrInifile ini = KrInifile::OpenString(Write("d.ini", "set=x\r\nblank= \r\n"));
    EXPECT_EQ(ini.GetString("NO_SECTION", "set", "d"), "x");
    EXPECT_EQ(ini.GetString("NO_SECTION", "blank", "d"), "d");
    EXPECT_EQ(ini.GetString("NO_SECTION", "missing", "d"), "d");
}

TEST_F(IniFileTest, DamagedLinesAreKeptOrSkippedWithoutHarm) {
    // 100 KB on one line, far beyond what a fixed line buffer would usually hold.
    const std::string long_value(100 * 1024, 'v');
    std::string content = "no equals sign\r\n[Open section\r\nk=1\r\n";
    // The length is given because the bytes contain a zero: 4 before '=', '=' itself, 2 after it,
    // and \r\n make 9. Without it the string would end at '='.
    content += std::string("\x01\x02\xfe\xff=\x00\x80\r\n", 9);
    content += "big=" + long_value + "\r\n";
    content += "[]\r\nempty=name\r\n";
    const std::string path = Write("damaged.ini", content);
    const KrInifile ini = KrInifile::OpenString(path);
    EXPECT_EQ(KrInifile::GetString(ini, "NO_SECTION", "no equals sign"), "");
    EXPECT_EQ(KrInifile::GetString(ini, "open section", "k"), "1");
    EXPECT_EQ(KrInifile::GetString(ini, "Open section", "big"), long_value);
    // "[]" is a section whose name is empty, and the empty name finds it.
    EXPECT_EQ(KrInifile::GetString(ini, "", "empty"), "name");
    ASSERT_TRUE(ini.Save());
    // Saving closes the open header and adds the blank lines after sections; the binary line and
    // the long value come back unchanged.
    std::string expected = "no equals sign\r\n[Open section]\r\nk=1\r\n";
    expected += std::string("\x01\x02\xfe\xff=\x00\x80\r\n", 9);
    expected += "big=" + long_value + "\r\n\r\n[]\r\nempty=name\r\n\r\n";
    EXPECT_EQ(kr_testing::TempDir::Read(path), expected);
}

TEST_F(IniFileTest, RandomBinaryFilesLoadWithoutHarm) {
    std::string garbage;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. Unsigned
    // overflow wraps by definition, and bits 16 to 23 are used because the low bits of such a
    // generator repeat after short periods.
    unsigned state = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        state = state * 1103515245u + 12345u;
        garbage.push_back(static_cast<char>(state >> 16));
    }
    const std::string path = Write("garbage.ini", garbage);
    const KrInifile ini = KrInifile::OpenString(path);
    KrInifile::SectionCursor cursor;
    int sections = 0;
    // Walks all sections and reads from each, so that the parsing of text and numbers also meets
    // the garbage.
    while (KrInifile::HasNextSection(cursor, ini)) {
        const auto section = KrInifile::NextSection(cursor, ini);
        (void)section.GetText();
        (void)section.GetInt("x");
        ++sections;
    }
    // At least one, since NO_SECTION exists even when no line looks like a header.
    EXPECT_GE(sections, 1);
    EXPECT_TRUE(KrInifile::SetString(ini, "S", "k", "v"));
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(KrInifile::GetString(KrInifile::OpenString(path), "S", "k"), "v");
}

TEST_F(IniFileTest, ProtectedSectionsReadBackAndDetectHandEdits) {
    const std::string path = scratch_.File("profile.ini");
    {
        const KrInifile ini = KrInifile::OpenString(path);
        // The prefix is part of the call, not of the file: the section is saved as [Stats].
        EXPECT_TRUE(KrInifile::SetString(ini, "[^]Stats", "Coins", "1200"));
        EXPECT_TRUE(KrInifile::SetString(ini, "[^]Stats", "Level", "7"));
        EXPECT_EQ(KrInifile::GetString(ini, "[^]Stats", "coins"), "1200");
        // The plain name sees only the scrambled lines.
        EXPECT_EQ(KrInifile::GetString(ini, "Stats", "Coins"), "");
        ASSERT_TRUE(ini.Save());
    }
    const std::string saved = kr_testing::TempDir::Read(path);
    // Scrambled text has only the letters A to P, so neither the digits nor the lower-case letters
    // of the key can show up.
    EXPECT_EQ(saved.find("1200"), std::string::npos);
    EXPECT_EQ(saved.find("Coins"), std::string::npos);
    EXPECT_EQ(KrInifile::GetString(KrInifile::OpenString(path), "[^]Stats", "Coins"), "1200");

    // Change one letter of the first value, as someone editing the file would.
    std::string edited = saved;
    // Scrambled keys contain no '=', so the first one after the header ends the key. Three further
    // on is the third letter of the value, the low half of its second byte, which turns the 2 of
    // 1200 into another character.
    const std::size_t value = edited.find('=', edited.find("[Stats]")) + 3;
    edited[value] = edited[value] == 'A' ? 'B' : 'A';
    WriteBytes(path, edited);
    const KrInifile reread = KrInifile::OpenString(path);
    EXPECT_EQ(KrInifile::GetString(reread, "[^]Stats", "Coins"), "");
    // Values are signed one by one, so the edit costs only Coins.
    EXPECT_EQ(KrInifile::GetString(reread, "[^]Stats", "Level"), "7");

    // A value moved to another section does not read there either.
    KrInifile::SetSectionText(reread, "Other", KrInifile::GetSectionText(reread, "Stats"));
    EXPECT_EQ(KrInifile::GetString(reread, "[^]Other", "Level"), "");
    // A value that no longer opens can still be removed by its key. One line is left, hence no \n
    // in the section text.
    EXPECT_TRUE(KrInifile::SetString(reread, "[^]Stats", "Coins", nullptr));
    EXPECT_EQ(KrInifile::GetSectionText(reread, "Stats").find('\n'), std::string::npos);
}

TEST_F(IniFileTest, RelativePathsUseTheRootFolder) {
    // Static, because the lambda captures nothing and can reach the folder only this way.
    static std::string root;
    root = scratch_.Path();
    Write("game.ini", "CompanyName=Rooted\r\n");
    Kr::SetIniRootDirSource([]() -> KrString { return root; });
    const KrInifile ini = KrInifile::Open("game.ini");
    // Reset before the value is read: the folder matters only while Open resolves the name, and
    // later tests must not see it.
    Kr::SetIniRootDirSource(nullptr);
    EXPECT_EQ(KrInifile::GetString(ini, "NO_SECTION", "CompanyName"), "Rooted");
}

TEST_F(IniFileTest, ArchiveFirstReadsTheEntryAndSavesThePlainFile) {
    const std::string archive = scratch_.File("prog.DAT");
    // The entry uses a backslash and capitals, while the path below uses a slash and lower case;
    // the lookup has to match them.
    ASSERT_TRUE(WriteBytes(archive, kr_testing::BuildArchive({{"Config\\Tips.ini", "[A]\r\ntip=packed\r\n"}})));
    ASSERT_TRUE(Kr::OpenProcessArchive(archive));
    const std::string path = scratch_.File("config/tips.ini");
    {
        const KrInifile packed = KrInifile::OpenEx(path.c_str(), true, false);
        EXPECT_EQ(KrInifile::GetString(packed, "A", "tip"), "packed");
        // The folder exists only inside the archive so far, and Save would fail without it.
        std::filesystem::create_directory(scratch_.File("config"));
        EXPECT_TRUE(packed.Save());
    }
    {
        // The packed handle is gone and the archive is not asked first, so this reads the plain
        // file that Save wrote, although the archive is still open.
        const KrInifile plain = KrInifile::OpenEx(path.c_str(), false, false);
        EXPECT_EQ(KrInifile::GetString(plain, "A", "tip"), "packed");
    }
    Kr::CloseProcessArchive();
    EXPECT_EQ(kr_testing::TempDir::Read(path), "[A]\r\ntip=packed\r\n\r\n");
}

TEST_F(IniFileTest, ThreadsShareOneDocument) {
    const std::string path = scratch_.File("threads.ini");
    auto writer = [&path](const char* section) {
        for (int i = 0; i < 200; ++i) {
            const KrInifile ini = KrInifile::OpenString(path);
            KrInifile::SetString(ini, section, ("k" + std::to_string(i)).c_str(), "v");
        }
    };
    // Opened before the writers start and kept to the end. Nothing is saved here, so without it a
    // writer's handle could be the last one, and its keys would vanish with the document.
    const KrInifile held = KrInifile::OpenString(path);
    std::thread other(writer, "A");
    writer("B");
    other.join();
    for (const char* section : {"A", "B"}) {
        EXPECT_EQ(KrInifile::GetString(held, section, "k0"), "v");
        EXPECT_EQ(KrInifile::GetString(held, section, "k199"), "v");
    }
}

// A writer killed at any moment leaves the old or a new file whole: the child
// saves one of three documents over and over and reports each save through a
// pipe; the parent kills it after a few saves.
TEST_F(IniFileTest, SaveKilledMidwayLeavesAWholeFile) {
    const std::string path = scratch_.File("killed.ini");
    std::vector<std::string> versions;
    std::vector<std::string> saved_forms;
    for (char fill : {'a', 'b', 'c'}) {
        std::string text;
        // About 275 KB per version, filled with one letter, so a save takes some time and a mix of
        // two versions would match none of the expected texts.
        for (int line = 0; line < 4000; ++line) text += "key" + std::to_string(line) + "=" + std::string(60, fill) + "\n";
        versions.push_back(text);
        // The exact bytes that a complete save of this version leaves, for comparison after the
        // kill.
        saved_forms.push_back(KrIniText::Serialize({{"NO_SECTION", ""}, {"S", text}}));
    }
    {
        // Saved and released before the first fork, so there is a whole file to lose and the child
        // opens it afresh.
        const KrInifile ini = KrInifile::OpenString(path);
        KrInifile::SetSectionText(ini, "S", versions[0]);
        ASSERT_TRUE(ini.Save());
    }
    const std::string first = kr_testing::TempDir::Read(path);

    for (int round = 0; round < 6; ++round) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            const KrInifile ini = KrInifile::OpenString(path);
            // Starts at 1 so that the first save already changes the text, and i % 3 then changes
            // it on every turn. The limit lets the child end by itself if it is not killed.
            for (int i = 1; i < 100000; ++i) {
                KrInifile::SetSectionText(ini, "S", versions[static_cast<std::size_t>(i % 3)]);
                // _exit skips the exit handlers and stdio buffers inherited from the parent, which
                // would otherwise run or be written twice.
                if (!ini.Save()) _exit(2);
                if (write(report[1], "s", 1) != 1) _exit(3);
            }
            _exit(0);
        }
        // With the parent's write end closed, a child that dies early makes read return 0 and
        // fails the test instead of blocking it forever.
        close(report[1]);
        char byte;
        // Waits for 1 save in round 0 and up to 6 in round 5, so the kill falls at different
        // points of the work.
        for (int saves = 0; saves < 1 + round; ++saves) ASSERT_EQ(read(report[0], &byte, 1), 1);
        kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped it can write nothing more, so the file read below is final.
        waitpid(child, &status, 0);
        close(report[0]);

        const std::string after = kr_testing::TempDir::Read(path);
        bool whole = after == first;
        for (const std::string& form : saved_forms) whole = whole || after == form;
        EXPECT_TRUE(whole) << "round " << round << ": " << after.size() << " bytes";
    }
}

}  // namespace
