/*
 * Checks the registry wrapper by writing through one object and reading back through the same or
 * another one. Values that the wrapper itself would not write, such as a two-byte number or text
 * without its NUL, are planted with raw platform calls on its write key. Out variables are often
 * preset to a telltale value, which shows whether a failed call left them alone or a successful
 * one filled them.
 */
#include "foundation/app/kr_reg.h"

#include <gtest/gtest.h>

#include "platform/last_error.h"
#include "platform/testing/temp_registry.h"

namespace {

class KrRegTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so this object is created before a test body and
    // destroyed after it.
    platform::testing::TempRegistry temp_;
};

TEST_F(KrRegTest, OpensTheProgramKeyForReadingAndWriting) {
    KrReg reg("Tuzzles");
    ASSERT_NE(reg.GetWriteKey(), nullptr);
    ASSERT_TRUE(reg.IsOpen());
    // The constructor stores the results of both its create and its open; the open comes last and
    // is what is seen here.
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_SUCCESS);
    EXPECT_TRUE(reg.WriteDword(5, "Volume"));
    std::uint32_t v = 0;
    EXPECT_TRUE(reg.ReadDword("Volume", v));
    EXPECT_EQ(v, 5u);

    KrConstReg direct;
    ASSERT_TRUE(direct.Open(platform::HKEY_CURRENT_USER, "Software\\Krandell\\Tuzzles"));
    // Written as "Volume" and found as "volume": value names ignore case.
    EXPECT_TRUE(direct.ReadDword("volume", v));
}

TEST_F(KrRegTest, SurroundingBackslashesOpenTheSameKey) {
    KrReg plain("Tuzzles");
    plain.WriteString("RootDir", "C:\\Games\\");
    for (const char* name : {"\\Tuzzles", "Tuzzles\\", "\\\\Tuzzles\\\\"}) {
        KrReg other(name);
        std::string text;
        EXPECT_TRUE(other.ReadString("RootDir", text)) << name;
        EXPECT_EQ(text, "C:\\Games\\") << name;
    }
    // Null counts as an empty name, so the path is the company prefix alone.
    KrReg null_name(nullptr);
    EXPECT_TRUE(null_name.IsOpen());  // "Software\Krandell\" itself
}

TEST_F(KrRegTest, TypesMustMatch) {
    KrReg reg("Tuzzles");
    ASSERT_TRUE(reg.WriteString("Name", "Ann"));
    std::uint32_t v = 99;
    EXPECT_FALSE(reg.ReadDword("Name", v));
    EXPECT_EQ(v, 99u);  // untouched
    // A string is stored under this name, so the write is refused; the read below shows that the
    // text survived.
    EXPECT_FALSE(reg.WriteDword(1, "Name"));
    std::string text;
    EXPECT_TRUE(reg.ReadString("Name", text));
    EXPECT_EQ(text, "Ann");

    ASSERT_TRUE(reg.WriteDword(1, "Flag"));
    EXPECT_FALSE(reg.WriteString("Flag", "x"));
    text = "kept";
    EXPECT_FALSE(reg.ReadString("Flag", text));
    EXPECT_EQ(text, "kept");
}

TEST_F(KrRegTest, ADwordMustBeFourBytes) {
    KrReg reg("Tuzzles");
    std::uint16_t two = 1;
    // WriteDword stores four bytes, so a short value has to be planted directly.
    ASSERT_EQ(platform::RegSetValue(reg.GetWriteKey(), "Short", platform::REG_DWORD, &two, 2), platform::ERROR_SUCCESS);
    std::uint32_t v = 0;
    EXPECT_FALSE(reg.ReadDword("Short", v));
}

TEST_F(KrRegTest, AStringEndsAtItsFirstNul) {
    KrReg reg("Tuzzles");
    // sizeof counts 8 bytes: three letters, the inner NUL, three letters and the closing NUL.
    // Reading gives just "abc".
    const char data[] = "abc\0def";
    ASSERT_EQ(platform::RegSetValue(reg.GetWriteKey(), "S", platform::REG_SZ, data, sizeof data),
              platform::ERROR_SUCCESS);
    // Length 3 leaves the NUL out, so the reader has to supply its own terminator.
    ASSERT_EQ(platform::RegSetValue(reg.GetWriteKey(), "Unterminated", platform::REG_SZ, "xyz", 3),
              platform::ERROR_SUCCESS);
    std::string text;
    EXPECT_TRUE(reg.ReadString("S", text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(reg.ReadString("Unterminated", text));
    EXPECT_EQ(text, "xyz");
    // The three-argument form answers false but still fills in the default, unlike the plain one.
    EXPECT_FALSE(reg.ReadString("Missing", text, "fallback"));
    EXPECT_EQ(text, "fallback");
}

TEST_F(KrRegTest, BooleansAreBitZero) {
    KrReg reg("Tuzzles");
    const struct {
        std::uint32_t stored;
        bool expected;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {0xFFFFFFFEu, false}};
    for (const auto& c : cases) {
        reg.WriteDword(c.stored, "Switch");
        // Starting from the opposite value makes the check fail if the call leaves b alone.
        bool b = !c.expected;
        EXPECT_TRUE(reg.ReadBool("Switch", b));
        EXPECT_EQ(b, c.expected) << c.stored;
        b = !c.expected;
        // The default is the wrong answer here, so the test passes only if the stored bit is used.
        // 2 and 0xFFFFFFFE are false because bit 0 is clear, whatever the other bits hold.
        EXPECT_TRUE(reg.ReadBoolOrDefault(b, "Switch", !c.expected));
        EXPECT_EQ(b, c.expected) << c.stored;
    }
}

TEST_F(KrRegTest, ReadBoolOrDefaultCreatesAMissingSwitch) {
    KrReg reg("Tuzzles");
    bool b = false;
    EXPECT_TRUE(reg.ReadBoolOrDefault(b, "TraceToLogFile", true));
    EXPECT_TRUE(b);
    std::uint32_t v = 0;
    // The first read stored its default as a number, so a plain read now finds 1.
    EXPECT_TRUE(reg.ReadDword("TraceToLogFile", v));
    EXPECT_EQ(v, 1u);

    reg.WriteString("Text", "x");
    EXPECT_FALSE(reg.ReadBoolOrDefault(b, "Text", false));  // the default cannot be written over a string
    // b was true before the call, so it did receive the default although the write failed.
    EXPECT_FALSE(b);
}

TEST_F(KrRegTest, TheCurrentPlayerFileIsCreatedOnFirstRead) {
    KrReg reg("Tuzzles");
    std::string file;
    EXPECT_TRUE(reg.GetOrCreateCurrentPlayerFile("player1.plr", file));
    EXPECT_EQ(file, "player1.plr");
    // The first call stored "player1.plr", so this other default is ignored.
    EXPECT_TRUE(reg.GetOrCreateCurrentPlayerFile("other.plr", file));
    EXPECT_EQ(file, "player1.plr");
}

TEST_F(KrRegTest, SubKeysAreCreatedAndEnumerated) {
    KrReg app("Tuzzles");
    KrReg dialogs;
    // One call creates both levels, Dialogs and About below it.
    ASSERT_TRUE(KrReg::OpenSub("Dialogs\\About", app.GetWriteKey(), dialogs));
    EXPECT_TRUE(dialogs.WriteDword(10, "Left"));
    KrReg scores;
    ASSERT_TRUE(KrReg::OpenSub("HighScores", app.GetWriteKey(), scores));

    std::vector<std::string> seen;
    for (std::uint32_t i = 0;; ++i) {
        KrConstReg sub;
        if (!app.EnumSubKey(i, sub)) break;
        EXPECT_TRUE(sub.IsOpen());
        seen.push_back(std::to_string(i));
    }
    // Only direct children are counted, Dialogs and HighScores. About lies one level further down,
    // and index 2 is therefore the first to fail.
    EXPECT_EQ(seen.size(), 2u);
    KrConstReg past;
    EXPECT_FALSE(app.EnumSubKey(2, past));
    EXPECT_FALSE(past.IsOpen());

    KrConstReg about;
    // Sub key names ignore case as well, and a path may be opened relative to a read key.
    ASSERT_TRUE(about.Open(app.GetReadKey(), "dialogs\\about"));
    std::uint32_t v = 0;
    EXPECT_TRUE(about.ReadDword("LEFT", v));
    EXPECT_EQ(v, 10u);
}

TEST_F(KrRegTest, ANullParentLeavesTheKeyClosed) {
    KrReg out;
    EXPECT_FALSE(KrReg::OpenSub("X", nullptr, out));
    EXPECT_EQ(out.GetWriteKey(), nullptr);
    EXPECT_FALSE(out.IsOpen());
    KrConstReg read;
    EXPECT_FALSE(read.Open(nullptr, "X"));
    std::uint32_t v = 0;
    EXPECT_FALSE(read.ReadDword("x", v));
    EXPECT_FALSE(read.EnumSubKey(0, read));
}

TEST_F(KrRegTest, OpeningAMissingKeyStoresTheResultAsLastError) {
    KrConstReg reg;
    // Clears the last error so that the code checked below can only come from Open.
    platform::SetLastError(0);
    EXPECT_FALSE(reg.Open(platform::HKEY_CURRENT_USER, "Software\\Nobody"));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(reg.IsOpen());
}

TEST_F(KrRegTest, AnObjectWithoutAWriteKeyCannotWrite) {
    KrReg app("Tuzzles");
    KrReg read_only;
    // A null sub key opens the parent itself, which gives the object a read key without a write
    // key.
    ASSERT_TRUE(read_only.Open(app.GetReadKey(), nullptr));  // the read key only
    EXPECT_FALSE(read_only.WriteDword(1, "x"));
    EXPECT_FALSE(read_only.WriteString("x", "y"));
    EXPECT_FALSE(read_only.DeleteValue("x"));
    bool b = false;
    EXPECT_FALSE(read_only.ReadBoolOrDefault(b, "x", true));
    // The default arrives even though it could not be stored.
    EXPECT_TRUE(b);
}

TEST_F(KrRegTest, ValuesCanBeDeleted) {
    KrReg app("Tuzzles");
    app.WriteDword(1, "Gone");
    EXPECT_TRUE(app.DeleteValue("gone"));
    std::uint32_t v = 0;
    EXPECT_FALSE(app.ReadDword("Gone", v));
    // The value is already gone, and deleting an absent one counts as failure.
    EXPECT_FALSE(app.DeleteValue("Gone"));
}

}  // namespace
