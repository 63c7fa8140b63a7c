/*
 * Checks section handles against real files in a temporary directory: the fixture writes INI
 * content to disk, opens it, and the tests read and write through handles on the result. The
 * number and boolean tests run tables of accepted and refused texts. The later tests cover writes,
 * the global section, the default handle, switching documents, immediate saving and walking the
 * sections in order.
 */
#include "foundation/ini/ini_section.h"

#include <gtest/gtest.h>

#include "foundation/testing/archive_writer.h"
#include "platform/testing/temp_dir.h"

namespace {

class IniSectionTest : public ::testing::Test {
protected:
    // A test that needs two files at once must pass a second name, or the later call overwrites
    // the first file on disk.
    KrInifile Load(const std::string& content, const std::string& name = "s.ini") {
        const std::string path = scratch_.File(name);
        // EXPECT_TRUE rather than ASSERT_TRUE, since the ASSERT macros can't be used in a function
        // that returns a value.
        EXPECT_TRUE(kr_testing::WriteBytes(path, content));
        return KrInifile::OpenString(path);
    }

    kr_testing::TempDir scratch_;
};

TEST_F(IniSectionTest, GetIntEvaluatesOnlyPlainExpressions) {
    const KrInifile ini = Load(
        "[N]\r\nexpr=10*32+5\r\nneg=-7\r\nhex=0x10\r\nspaced=1 + 2\r\ntight=1+2\r\nparen=(2+3)*4\r\n"
        "blank= \t\r\nword=ten\r\nzero=0\r\n");
    const auto n = KrInifile::SectionHandle::Open(ini, "N");
    struct Case {
        const char* key;
        int plain;
        int with_default;
    } cases[] = {
        {"expr", 325, 325}, {"neg", -7, -7},   {"hex", 0, 99},   {"spaced", 0, 99}, {"tight", 3, 3},
        {"paren", 20, 20},  {"blank", 0, 99},  {"word", 0, 99},  {"zero", 0, 0},    {"absent", 0, 99},
    };
    // Each key is read with default 0 and with default 99 to tell a parsed zero from a fallback:
    // "zero" gives 0 both times, while "hex" gives 0 and then 99.
    for (const Case& c : cases) {
        EXPECT_EQ(n.GetInt(c.key), c.plain) << c.key;
        EXPECT_EQ(n.GetInt(c.key, 99), c.with_default) << c.key;
    }
}

TEST_F(IniSectionTest, GetDecimalReadsOnlyPlainDecimals) {
    const KrInifile ini = Load("[N]\r\nplain=120\r\nneg=-7\r\nexpr=1+1\r\nhuge=99999999999\r\nword=ten\r\n");
    const auto n = KrInifile::SectionHandle::Open(ini, "N");
    EXPECT_EQ(n.GetDecimal("plain", 5), 120);
    EXPECT_EQ(n.GetDecimal("neg", 5), -7);
    // GetInt would evaluate this text to 2; here an expression is refused.
    EXPECT_EQ(n.GetDecimal("expr", 5), 5);
    // The number is beyond the int range and gives the default, not the nearest int.
    EXPECT_EQ(n.GetDecimal("huge", 5), 5);
    EXPECT_EQ(n.GetDecimal("word", 5), 5);
    EXPECT_EQ(n.GetDecimal("absent", 5), 5);
}

TEST_F(IniSectionTest, GetBoolKnowsTrueFalseOneAndZero) {
    const KrInifile ini = Load("[B]\r\nt1=true\r\nt2=True\r\nt3=1\r\nf1=FALSE\r\nf2=0\r\nz=01\r\ny=yes\r\nb= \r\n");
    const auto b = KrInifile::SectionHandle::Open(ini, "B");
    struct Case {
        const char* key;
        bool plain;
        bool default_true;
    } cases[] = {
        {"t1", true, true},  {"t2", true, true}, {"t3", true, true}, {"f1", false, false}, {"f2", false, false},
        {"z", false, true},  {"y", false, true}, {"b", false, true}, {"absent", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.GetBool(c.key), c.plain) << c.key;
        EXPECT_EQ(b.GetBool(c.key, true), c.default_true) << c.key;
    }
}

TEST_F(IniSectionTest, TypedWritesReadBack) {
    // The file starts empty, so section S comes into being with the first write.
    const KrInifile ini = Load("");
    const auto s = KrInifile::SectionHandle::Open(ini, "S");
    EXPECT_TRUE(s.SetBool("flag", false));
    EXPECT_TRUE(s.SetInt("n", -3));
    EXPECT_TRUE(s.SetString("text", "hello there"));
    EXPECT_EQ(s.GetString("flag"), "0");
    EXPECT_FALSE(s.GetBool("flag", true));
    EXPECT_EQ(s.GetString("n"), "-3");
    EXPECT_EQ(s.GetInt("n"), -3);
    // The key was written as "text": lookup ignores case.
    EXPECT_EQ(s.GetString("TEXT"), "hello there");
    // New keys are appended in the order of the writes, and the last line feed is stripped.
    EXPECT_EQ(s.GetText(), "flag=0\nn=-3\ntext=hello there");
    EXPECT_EQ(s.GetSectionName(), "S");
    EXPECT_EQ(s.GetPath(), ini.GetDocument()->GetPath());
}

TEST_F(IniSectionTest, GlobalSectionReadsKeysAboveTheFirstHeader) {
    const KrInifile ini = Load("MAX_SCORE=5000\r\n[S]\r\nMAX_SCORE=1\r\n");
    // The same key in [S] holds 1, so 5000 proves that the lookup stops at the first header.
    EXPECT_EQ(KrInifile::GetGlobalSection(ini).GetInt("MAX_SCORE", 10000), 5000);
    EXPECT_EQ(ini.GetGlobalSection().GetSectionName(), "NO_SECTION");
    EXPECT_EQ(KrInifile::GetGlobalSection(Load("[S]\r\n", "other.ini")).GetInt("MAX_SCORE", 10000), 10000);
}

TEST_F(IniSectionTest, DefaultHandleNeverReachesAFile) {
    const KrInifile::SectionHandle handle;
    EXPECT_EQ(handle.GetSectionName(), "INVALID INVALID INVALID");
    EXPECT_EQ(handle.GetString("k"), "");
    EXPECT_EQ(handle.GetPath(), "");
    // The write succeeds in memory although the document has no file to be saved to, which is why
    // Save fails below.
    EXPECT_TRUE(handle.SetString("k", "v"));
    EXPECT_EQ(handle.GetString("k"), "v");
    EXPECT_FALSE(handle.GetFile().Save());
    // A second default handle doesn't see "v": each one gets an empty document of its own.
    EXPECT_EQ(KrInifile::SectionHandle().GetString("k"), "");
}

TEST_F(IniSectionTest, AssignFileSwitchesTheDocumentAndKeepsTheName) {
    const KrInifile ini = Load("[P]\r\nname=Ann\r\n");
    KrInifile::SectionHandle handle;
    const KrInifile::SectionHandle source = KrInifile::SectionHandle::Open(ini, "Other");
    KrInifile::SectionHandle::AssignFile(handle, source);
    EXPECT_EQ(handle.GetSectionName(), "INVALID INVALID INVALID");
    EXPECT_EQ(handle.GetPath(), ini.GetDocument()->GetPath());
    KrInifile::SectionHandle profile = KrInifile::SectionHandle::Open(KrInifile::CreateEmpty(), "P");
    profile.AssignFile(ini);
    // The section name "P" was set before the switch and now finds its key in the new document.
    EXPECT_EQ(profile.GetString("name"), "Ann");
}

TEST_F(IniSectionTest, WritesThroughAWriteThroughFileSaveAtOnce) {
    const std::string path = scratch_.File("profile.plr");
    const KrInifile ini = KrInifile::OpenEx(path.c_str(), false, true);
    EXPECT_TRUE(KrInifile::GetGlobalSection(ini).SetInt("LastMovieSeen", 4));
    // The file is read with no Save call in between, so the write itself must have stored it.
    // Global keys get no header line.
    EXPECT_EQ(kr_testing::TempDir::Read(path), "LastMovieSeen=4\r\n");
}

TEST_F(IniSectionTest, SectionsAreFoundAndEnumeratedInOrder) {
    const KrInifile ini = Load("top=1\r\n[A]\r\n[B]\r\n");
    EXPECT_TRUE(KrInifile::HasSection(ini, "a"));
    EXPECT_TRUE(ini.HasSection("B"));
    EXPECT_FALSE(ini.HasSection("C"));
    // An empty name matches only a "[]" header, and this file has none.
    EXPECT_FALSE(ini.HasSection(""));
    KrInifile::SetString(ini, "C", "k", "v");

    std::vector<std::string> names;
    // One cursor carries the position through the loop; HasNextSection is asked before each
    // NextSection.
    KrInifile::SectionCursor cursor;
    while (KrInifile::HasNextSection(cursor, ini)) names.push_back(ini.NextSection(cursor).GetSectionName());
    EXPECT_EQ(names, (std::vector<std::string>{"NO_SECTION", "A", "B", "C"}));
    // Stepping past the last section gives a handle with the invalid name instead of failing.
    EXPECT_EQ(KrInifile::NextSection(cursor, ini).GetSectionName(), "INVALID INVALID INVALID");
}

}  // namespace
