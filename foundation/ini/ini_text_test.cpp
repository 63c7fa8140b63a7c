/*
 * Pins down the INI text functions on strings alone, without files. Parse and Serialize are
 * checked together, on hand-written content, damaged lines and random bytes, since saving must not
 * alter a document that is already in the written form. The remaining tests take section lookup,
 * comment removal, line splitting and key replacement one at a time.
 */
#include "foundation/ini/ini_text.h"

#include <gtest/gtest.h>

#include "platform/random.h"

namespace {

using namespace KrIniText;

TEST(IniTextTest, ParsesSectionsAndWritesThemBack) {
    const SectionList sections = Parse("a=1\r\n[S]\r\nb=2\r\n[T]\r\n");
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].name, "NO_SECTION");
    EXPECT_EQ(sections[0].text, "a=1\n");
    EXPECT_EQ(sections[1].name, "S");
    EXPECT_EQ(sections[1].text, "b=2\n");
    EXPECT_EQ(sections[2].name, "T");
    EXPECT_EQ(sections[2].text, "");
    // Each named section ends with a blank line, even the empty T; the global lines get none.
    EXPECT_EQ(Serialize(sections), "a=1\r\n[S]\r\nb=2\r\n\r\n[T]\r\n\r\n");
}

TEST(IniTextTest, RoundTripKeepsCommentsBlanksAndDuplicates) {
    const std::string in =
        "; header comment\n"
        "   indented = 1\r"
        "\r\n\r\n   \t \n"
        "[A] trailing text\n"
        "//x=1\n"
        "[A]\r\n"
        "k=v\r\n"
        "[open\n"
        "z\n";
    // Duplicate [A] sections stay apart and in order. What changes is the layout: mixed line ends
    // become CR LF, blank lines go, the text after "[A]" is lost and "[open" gains its bracket.
    EXPECT_EQ(Serialize(Parse(in)),
              "; header comment\r\n"
              "   indented = 1\r\n"
              "[A]\r\n//x=1\r\n\r\n"
              "[A]\r\nk=v\r\n\r\n"
              "[open]\r\nz\r\n\r\n");
}

TEST(IniTextTest, OwnOutputRoundTripsByteForByte) {
    // Already in the form Serialize writes: CR LF throughout and one blank line after each named
    // section. Blanks around "Name = Ann" and the unevaluated "10*3" must survive.
    const std::string canonical =
        "CompanyName=Someone\r\n"
        ";kept comment\r\n"
        "[Player]\r\n"
        "  Name = Ann \r\n"
        "Score=10*3\r\n"
        "\r\n"
        "[Player]\r\n"
        "dup=1\r\n"
        "\r\n"
        "[Empty]\r\n"
        "\r\n";
    EXPECT_EQ(Serialize(Parse(canonical)), canonical);
}

TEST(IniTextTest, EmptyContentIsOneEmptyGlobalSection) {
    const SectionList sections = Parse("");
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].name, "NO_SECTION");
    EXPECT_EQ(Serialize(sections), "");
}

TEST(IniTextTest, DamagedLinesNeverBreakParsing) {
    // A header without "]" runs to the end of the line; a line without "="
    // is kept as text; binary bytes and NULs are kept as they are.
    const std::string binary("k=\x01\xff\x00z\n[b\x00]\n", 11);
    const SectionList sections = Parse(binary);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].text, std::string("k=\x01\xff\x00z\n", 7));
    EXPECT_EQ(sections[1].name, std::string("b\x00", 2));

    // A line of over 100 KB must come through whole, with no length limit.
    const std::string longLine = "key=" + std::string(100 * 1024, 'x');
    const SectionList big = Parse("[S]\n" + longLine + "\n");
    ASSERT_EQ(big.size(), 2u);
    EXPECT_EQ(big[1].text, longLine + "\n");
}

TEST(IniTextTest, ParseAndSerializeSettleAfterOneRoundOnRandomBytes) {
    // Mostly characters with a meaning in the format, to hit odd combinations often. The array has
    // no terminator of its own, so its size is exactly the 13 listed entries and the NUL is one of
    // them.
    const char alphabet[] = {'[', ']', '=', '\r', '\n', ' ', '\t', ';', '/', 'a', 'B', '\0', '\xff'};
    for (int round = 0; round < 200; ++round) {
        std::string content;
        const int length = platform::Random() % 200;
        for (int i = 0; i < length; ++i) content.push_back(alphabet[platform::Random() % sizeof alphabet]);
        const std::string once = Serialize(Parse(content));
        // Compares the second round with the first, not with content: the first may drop or add
        // characters, but after that the text must stay put.
        EXPECT_EQ(Serialize(Parse(once)), once);
    }
}

TEST(IniTextTest, FindSectionIgnoresCase) {
    const SectionList sections = Parse("[S]\n[s]\n[]\n");
    // Index 0 is the global section, so "[S]" is 1 and wins over the later "[s]" at 2.
    EXPECT_EQ(FindSection(sections, "s"), 1u);
    EXPECT_EQ(FindSection(sections, ""), 3u);
    EXPECT_EQ(FindSection(sections, "no_section"), 0u);
    EXPECT_FALSE(FindSection(sections, "t"));
}

TEST(IniTextTest, WithoutCommentsDropsCommentAndBlankLines) {
    // " //c" counts as a comment despite its indentation, while "  b=2" keeps its own, as only
    // line feeds are stripped at the ends.
    EXPECT_EQ(WithoutComments("\n;a=1\n  b=2\n //c\n\t\n//d=4\ne=5\n\n"), "  b=2\ne=5");
    EXPECT_EQ(WithoutComments(";only\n"), "");
    EXPECT_EQ(WithoutComments(""), "");
}

TEST(IniTextTest, SplitKeyLineCutsAtTheFirstEquals) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"  Speed = 5 ", "Speed", " 5 "}, {"x", "x", ""}, {"a=b=c", "a", "b=c"}, {"=v", "", "v"},
    };
    for (const Case& c : cases) {
        const KeyLine parts = SplitKeyLine(c.line);
        EXPECT_EQ(parts.key, c.key) << c.line;
        EXPECT_EQ(parts.value, c.value) << c.line;
    }
}

TEST(IniTextTest, ReplaceKeyRewritesEveryLineOfTheKey) {
    const std::string text = "a=1\n  SPEED = 5\n;speed=1\nspeed\nb=2\n";
    // All lines of the key change, the bare "speed" included; the spelling "SPEED" stays but the
    // blanks around it go.
    EXPECT_EQ(ReplaceKey(text, "speed", std::string("7")), "a=1\nSPEED=7\n;speed=1\nspeed=7\nb=2\n");
    EXPECT_EQ(ReplaceKey(text, "speed", std::nullopt), "a=1\n;speed=1\nb=2\n");
    EXPECT_EQ(ReplaceKey(text, "New", std::string("x")), text + "New=x\n");
    EXPECT_EQ(ReplaceKey("", "k", std::string("v")), "k=v\n");
}

}  // namespace
