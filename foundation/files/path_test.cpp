/*
 * Checks the path functions both as plain text work, with a table of splits and fixed spellings,
 * and against real files in temporary folders. The tests that change the working folder or TMPDIR
 * put the old value back, because both belong to the whole process and would otherwise leak into
 * later tests.
 */
#include "foundation/files/path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/errors/foundation_error.h"
#include "platform/files.h"
#include "platform/testing/case_name.h"
#include "platform/testing/temp_dir.h"

namespace {

using kr_testing::TempDir;

// One row of the split table: the input and its four expected pieces. The pieces are compared with
// std::string values, so the text counts and not the pointers.
struct SplitCase {
    const char* path;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
};

// GoogleTest finds this by argument-dependent lookup and shows the path instead of the struct's
// raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, Pieces) {
    const SplitCase& c = GetParam();
    // The preset "x" exposes any piece that Split fails to empty or fill.
    std::string drive = "x", dir = "x", name = "x", ext = "x";
    ASSERT_TRUE(Path::Split(c.path, &drive, &dir, &name, &ext));
    EXPECT_EQ(drive, c.drive);
    EXPECT_EQ(dir, c.directory);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(ext, c.extension);
}

// The second row has its only dot inside a folder name, "file.tar.gz" splits at its last dot, and
// "C:x" has a drive without a directory. An empty path is a successful split into four empty
// pieces, unlike a null one.
INSTANTIATE_TEST_SUITE_P(Table, SplitTest,
                         ::testing::Values(SplitCase{"C:\\a\\b.txt", "C:", "\\a\\", "b", ".txt"},
                                           SplitCase{"a\\b.c\\d", "", "a\\b.c\\", "d", ""},
                                           SplitCase{".profile", "", "", "", ".profile"},
                                           SplitCase{"dir/sub/file.tar.gz", "", "dir/sub/", "file.tar", ".gz"},
                                           SplitCase{"C:x", "C:", "", "x", ""},
                                           SplitCase{"", "", "", "", ""}),
                         [](const auto& info) { return kr_testing::CaseName(info.index, info.param.path); });

TEST(PathTest, SplitFailures) {
    std::string drive = "x";
    EXPECT_FALSE(Path::Split(nullptr, &drive, nullptr, nullptr, nullptr));
    // The preset is gone although the split failed, since the clearing comes before the null
    // check.
    EXPECT_EQ(drive, "");
    EXPECT_FALSE(Path::Split(":x", nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(Path::FolderOf(":x"), "");
}

TEST(PathTest, DerivedPieces) {
    const char* p = "C:\\games\\Tuzzles.exe";
    EXPECT_EQ(Path::FolderOf(p), "C:\\games\\");
    EXPECT_EQ(Path::DriveOf(p), "C:");
    EXPECT_EQ(Path::NameExt(p), "Tuzzles.exe");
    EXPECT_EQ(Path::GetFileName(p), "Tuzzles");
    EXPECT_EQ(Path::ExtOf(p), ".exe");
    EXPECT_EQ(Path::GetExtension(std::string(p)), ".exe");
    EXPECT_EQ(Path::WithoutDrive(p), "\\games\\Tuzzles.exe");
}

TEST(PathTest, RootAndRelative) {
    // A lone separator is relative and a root at once: IsRelative accepts any one-character path
    // before it looks for separators.
    EXPECT_TRUE(Path::IsRelative("\\"));
    EXPECT_TRUE(Path::IsRelative("C:x"));
    EXPECT_FALSE(Path::IsRelative("C:\\x"));
    EXPECT_FALSE(Path::IsRelative("\\x"));
    EXPECT_FALSE(Path::IsRelative("/x"));
    EXPECT_FALSE(Path::IsRelative(""));
    EXPECT_FALSE(Path::IsRelative(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(Path::IsRelative("config\\a.ini"));

    EXPECT_TRUE(Path::IsRoot("C:\\"));
    EXPECT_TRUE(Path::IsRoot("/"));
    // A root needs the separator after the colon; the bare drive has only two characters.
    EXPECT_FALSE(Path::IsRoot("C:"));
    EXPECT_FALSE(Path::IsRoot("C:\\x"));
}

TEST(PathTest, FullPathIsLexical) {
    const std::string cwd = platform::CurrentDirectory();
    EXPECT_EQ(Path::FullPath("/a/b/../c/./d"), "/a/c/d");
    EXPECT_EQ(Path::FullPath("\\a\\\\b\\"), "/a/b/");
    EXPECT_EQ(Path::FullPath("/.."), "/");
    // The expected text is a plain join, so it matches only while the working folder has no
    // trailing separator of its own.
    EXPECT_EQ(Path::FullPath("x\\y.ini"), cwd + "/x/y.ini");
    EXPECT_EQ(Path::FullPath(""), "");
}

TEST(PathTest, FullPathRaisesWhenTheWorkingFolderIsGone) {
    // A type of its own lets the catch clause tell the handler's exception from any other.
    struct Raised {
        FatalErrorInfo info;
    };
    const auto old_cwd = std::filesystem::current_path();
    // Declared outside the inner block because the checks run after the working folder is restored
    // and the guard is gone.
    FatalErrorInfo caught{};
    bool raised = false;
    {
        TempDir dir;
        std::filesystem::create_directory(dir / "gone");
        ASSERT_EQ(::chdir((dir / "gone").c_str()), 0);
        // Removing the folder while the process stands in it makes the lookup of the working
        // folder fail with the "No such file or directory" reason expected below.
        std::filesystem::remove(dir / "gone");
        // The throw leaves FullPath at the point where it raises, so nothing after that call runs.
        FatalErrorGuard guard([](const FatalErrorInfo& info) { throw Raised{info}; });
        try {
            Path::FullPath("x.txt");
        } catch (const Raised& r) {
            caught = r.info;
            raised = true;
        }
        // Restored before the checks, so that a failed ASSERT cannot return with the process still
        // in a removed folder.
        std::filesystem::current_path(old_cwd);
    }
    ASSERT_TRUE(raised);
    EXPECT_STREQ(caught.message, "GetFullPathName(x.txt) failed : No such file or directory");
    EXPECT_STREQ(caught.function, "GetFullPathNameA");
    EXPECT_STREQ(caught.detail, "");
}

TEST(PathTest, ShortPathAndDrivesHaveNoMeaningHere) {
    EXPECT_EQ(Path::ShortPath("/a/Long Name.txt"), "/a/Long Name.txt");
    EXPECT_EQ(Path::ShortPath(nullptr), "?");
    // The trailing backslash is trimmed and the letter raised before the prefix goes on.
    EXPECT_EQ(Path::ResolveDrive("c:\\"), "\\\\NOTFOUND\\C:");
}

TEST(PathTest, MakeDirsCreatesTheChain) {
    TempDir dir;
    const std::string chain = dir.Path() + "a\\b\\c";
    EXPECT_TRUE(MakeDirs(chain));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    EXPECT_TRUE(MakeDirs(chain + "\\"));  // already there
    EXPECT_TRUE(MakeDirs(dir.Path() + "A/B/d/"));  // any case, either separator
    // Holds only if "A/B" above was resolved to the existing "a/b" instead of becoming a second
    // chain.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/d"));
    EXPECT_FALSE(MakeDirs(""));
    EXPECT_FALSE(MakeDirs(static_cast<const char*>(nullptr)));
}

TEST(PathTest, ExistenceTests) {
    TempDir dir;
    dir.Write("Sub/File.txt", "x");
    EXPECT_TRUE(FileExists(dir / "sub\\file.TXT"));
    EXPECT_FALSE(FileExists(dir / "none"));
    EXPECT_FALSE(FileExists(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(IsDirectory(dir / "none"));
    EXPECT_FALSE(IsDirectory(dir / "sub/file.txt"));
    EXPECT_TRUE(IsDirectory(dir / "SUB"));
}

TEST(PathTest, SameFile) {
    TempDir dir;
    dir.Write("Config/Data.INI", "x");
    dir.Write("Config/Other.ini", "y");
    const std::string base = dir.Path();
    EXPECT_TRUE(Path::SameFile(base + "Config/Data.INI", base + "config\\data.ini"));
    // The texts differ but the last components match ignoring case, so the answer comes from the
    // identity on disk.
    EXPECT_TRUE(Path::SameFile(base + "Config/../Config/Data.INI", base + "CONFIG/DATA.ini"));
    // Both files exist, but their last components differ, which decides it before any lookup.
    EXPECT_FALSE(Path::SameFile(base + "Config/Data.INI", base + "Config/Other.ini"));
    // An existing file and a missing one are never the same.
    EXPECT_FALSE(Path::SameFile(base + "Config/Data.INI", base + "Gone/Data.INI"));
    // Two missing files compare by their full paths.
    EXPECT_TRUE(Path::SameFile(base + "x/../Gone.txt", base + "GONE.TXT"));
    EXPECT_TRUE(Path::SameFile("", ""));
    EXPECT_FALSE(Path::SameFile("a", ""));
}

TEST(PathTest, SameFileThroughRelativeAndAbsoluteSpellings) {
    TempDir dir;
    dir.Write("f.txt", "x");
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    // One spelling is relative and the other absolute, so they can only meet through FullPath and
    // the identity.
    EXPECT_TRUE(Path::SameFile("F.TXT", dir / "f.txt"));
    // Done while the temporary folder still exists, since its holder is destroyed at the end of
    // the test.
    std::filesystem::current_path(old);
}

TEST(PathTest, TempFileNamesAreTakenInOrder) {
    TempDir dir;
    const char* old_tmpdir = std::getenv("TMPDIR");
    // Copied because the text behind getenv's pointer may change once setenv runs; afterwards the
    // old pointer is only tested for null.
    const std::string saved = old_tmpdir ? old_tmpdir : "";
    ::setenv("TMPDIR", dir.Path().c_str(), 1);
    const KrString first = MakeTempFileName(".htm");
    // The missing dot is added, and as "KRT0.htm" now exists the number moves on to 1.
    const KrString second = MakeTempFileName("htm");
    // Numbers are counted per full name, so another extension starts at 0 again.
    const KrString third = MakeTempFileName();
    // A variable that was unset must be unset again, which is not the same as setting it to an
    // empty text.
    if (old_tmpdir) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(first, dir / "KRT0.htm");
    EXPECT_EQ(second, dir / "KRT1.htm");
    EXPECT_EQ(third, dir / "KRT0.TMP");
    EXPECT_TRUE(std::filesystem::exists(std::string(first)));  // created, so no one else can take it
}

}  // namespace
