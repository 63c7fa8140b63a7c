/*
 * Checks the tokenizer through its public calls. A helper flattens each item to a line of type
 * number, path, name, attributes and body, so a whole document can be compared as one list. Other
 * cases drive the reader directly for state the list does not show, load it with deep nesting and
 * noise, or go through the file layer with a temporary directory.
 */
#include "framework/assets/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace Pyxa {
namespace {

// Every item of a document as one line of text, then "error: <text>" when
// reading stopped on an error.
std::vector<std::wstring> ReadAll(const std::string& document, bool slash_paths = false) {
    XmlReader reader;
    reader.OpenText(document, "doc.xml");
    reader.SetSectionStartsWithSlash(slash_paths);
    std::vector<std::wstring> out;
    XmlItem item;
    while (reader.NextItem(item)) {
        std::wstring line = std::to_wstring(item.type) + L" [" + item.section + L"] " + item.name;
        for (const auto& name : item.attributeOrder)
            line += L" " + name + L"=" + item.attributes.at(name);
        if (item.type != XmlItem::kElementStart && item.type != XmlItem::kElementEnd)
            line += L" {" + item.value + L"}";
        out.push_back(line);
        // Ends the loop should the reader keep delivering items without using up its input.
        if (out.size() > 1000) break;
    }
    if (reader.HasError()) out.push_back(L"error: " + reader.GetErrorText());
    return out;
}

using Lines = std::vector<std::wstring>;

// The line breaks and indents between the tags give no text items, and the end line of Group still
// carries Group in its path.
TEST(XmlReader, ElementsTextAndSections) {
    EXPECT_EQ(ReadAll("<Res>\n  <Group id=\"g\">hello world</Group>\n</Res>\n"),
              (Lines{L"1 [] Res", L"1 [Res] Group id=g", L"3 [Res/Group] hello world {hello world}",
                     L"2 [Res/Group] Group", L"2 [Res] Res"}));
}

TEST(XmlReader, SectionPathWithLeadingSlash) {
    EXPECT_EQ(ReadAll("<a><b></b></a>", true),
              (Lines{L"1 [] a", L"1 [/a] b", L"2 [/a/b] b", L"2 [/a] a"}));
}

TEST(XmlReader, SelfClosingTagFollowedByEnd) {
    XmlReader reader;
    reader.OpenText("<Image id=\"a\" path=\"x.png\"/>", "doc.xml");
    XmlItem item;
    ASSERT_TRUE(reader.NextItem(item));
    EXPECT_EQ(item.type, XmlItem::kElementStart);
    EXPECT_EQ(item.name, L"Image");
    EXPECT_EQ(item.attributeOrder, (std::vector<std::wstring>{L"id", L"path"}));
    EXPECT_EQ(item.attributes.at(L"id"), L"a");
    EXPECT_EQ(item.attributes.at(L"path"), L"x.png");
    // The slash follows a quoted value here, so it is recorded as an entry of its own; directly
    // after a tag name or plain value it would not be.
    EXPECT_EQ(item.attributes.count(L"/"), 1u);
    EXPECT_EQ(reader.GetSection(), L"Image");
    ASSERT_TRUE(reader.NextItem(item));
    EXPECT_EQ(item.type, XmlItem::kElementEnd);
    EXPECT_EQ(item.name, L"Image");
    EXPECT_EQ(reader.GetSection(), L"");
    EXPECT_FALSE(reader.NextItem(item));
    EXPECT_FALSE(reader.HasError());
}

// Each document yields two lines because the self-closing slash supplies the end item. Apostrophes
// are ordinary characters, so c keeps them, and a repeated b holds the later value.
TEST(XmlReader, AttributeForms) {
    const struct {
        const char* document;
        const wchar_t* expected;
    } cases[] = {
        {"<a/>", L"1 [] a"},
        {"<a b=x/>", L"1 [] a b=x"},
        {"<a b/>", L"1 [] a b="},
        {"<a b = \"1\" c=2 d/>", L"1 [] a b=1 c=2 d="},
        {"<a b=\"<x>\"/>", L"1 [] a b=<x>"},
        {"<a b=\"sp ace\"c='q'/>", L"1 [] a b=sp ace c='q'"},
        {"<a b=1 b=2/>", L"1 [] a b=2"},
    };
    for (const auto& c : cases) {
        const Lines lines = ReadAll(c.document);
        ASSERT_EQ(lines.size(), 2u) << c.document;
        EXPECT_EQ(lines[0], c.expected) << c.document;
        EXPECT_EQ(lines[1], L"2 [a] a") << c.document;
    }
}

// Both kinds have an empty name, hence the two spaces before the brace. The shortest comment
// reaches its closing mark with nothing collected before it.
TEST(XmlReader, CommentsAndInstructions) {
    EXPECT_EQ(ReadAll("<?xml version=\"1.0\"?><!-- x --><r><!----><!--a-b--></r>"),
              (Lines{L"4 []  {xml version=\"1.0\"}", L"5 []  { x }", L"1 [] r", L"5 [r]  {}",
                     L"5 [r]  {a-b}", L"2 [r] r"}));
}

TEST(XmlReader, AddAttributeReportsNewNames) {
    XmlItem item;
    EXPECT_TRUE(item.AddAttribute(L"a", L"1"));
    EXPECT_TRUE(item.AddAttribute(L"/", L""));
    EXPECT_FALSE(item.AddAttribute(L"a", L"2"));
    EXPECT_EQ(item.attributes.at(L"a"), L"2");
    EXPECT_EQ(item.attributeOrder, (std::vector<std::wstring>{L"a"}));
}

// Just the last line is compared, as items read before the error come first. The byte cases fail
// in different places: 01 decodes and is refused by the tag handler, FF is no lead byte, C0 80 is
// an overlong zero, and ED A0 80 decodes to the surrogate D800.
TEST(XmlReader, Errors) {
    const struct {
        const char* document;
        const wchar_t* error;
    } cases[] = {
        {"<a></b>", L"End 'b' Doesn't Match Start 'a'"},
        {"<a><b></a>", L"End 'a' Doesn't Match Start 'b'"},
        {"</a>", L"Unexpected End"},
        {"<a></a></a>", L"Unexpected End"},
        {"<a><<b>", L"Unexpected '<'"},
        {"<a>1 > 2</a>", L"Unexpected '>'"},
        {">", L"Unexpected '>'"},
        {"<>", L"Unexpected '>'"},
        {"<a", L"Unexpected End of File"},
        {"<a b=\"open>", L"Unexpected End of File"},
        {"<a>trailing", L"Unexpected End of File"},
        {"<!-- never closed", L"Unexpected End of File"},
        {"<?pi", L"Unexpected End of File"},
        {"<a\x01>", L"Illegal Character"},
        {"<a>\xff</a>", L"Illegal Character"},
        {"<a>\xc0\x80</a>", L"Illegal Character"},
        {"<a>\xed\xa0\x80</a>", L"Illegal Character"},
    };
    for (const auto& c : cases) {
        const Lines lines = ReadAll(c.document);
        ASSERT_FALSE(lines.empty()) << c.document;
        EXPECT_EQ(lines.back(), std::wstring(L"error: ") + c.error) << c.document;
    }
}

TEST(XmlReader, ErrorIsKeptAndLineCounted) {
    XmlReader reader;
    reader.OpenText("<a>\n\n<b>\n</c>", "res.xml");
    XmlItem item;
    while (reader.NextItem(item)) {
    }
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(reader.GetErrorText(), L"End 'c' Doesn't Match Start 'b'");
    // Three line breaks precede the failing tag, and counting starts at 1.
    EXPECT_EQ(reader.GetLine(), 4);
    EXPECT_EQ(reader.GetFileName(), "res.xml");
    EXPECT_FALSE(reader.NextItem(item));
    EXPECT_EQ(reader.GetErrorText(), L"End 'c' Doesn't Match Start 'b'");
}

// Covers sequences of two, three and four bytes; C3 A9 gives 3 * 64 + 41 = 233, which is E9. The
// mark at the front must vanish, or it would start a text item.
TEST(XmlReader, WideCharactersAndByteOrderMark) {
    EXPECT_EQ(ReadAll("\xef\xbb\xbf<a t=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"/>"),
              (Lines{L"1 [] a t=\u00e9\u20ac\U0001F600", L"2 [a] a"}));
}

// At the deepest point the path holds 20000 names and 19999 slashes, in one string rather than in
// nested calls. The total is 20000 starts, one text and 20000 ends.
TEST(XmlReader, DeepNestingAndLongTextStayIterative) {
    std::string document;
    for (int i = 0; i < 20000; ++i) document += "<e>";
    document += std::string(100000, 't');
    for (int i = 0; i < 20000; ++i) document += "</e>";
    XmlReader reader;
    reader.OpenText(document, "deep.xml");
    XmlItem item;
    int items = 0;
    while (reader.NextItem(item)) ++items;
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(items, 40001);
    EXPECT_EQ(reader.GetSection(), L"");
}

TEST(XmlReader, BinaryGarbageEndsWithoutCrashing) {
    std::string garbage;
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    unsigned seed = 99;
    for (int i = 0; i < 50000; ++i) {
        seed = seed * 214013u + 2531011u;
        garbage.push_back(static_cast<char>((seed >> 16) & 0xFF));
    }
    XmlReader reader;
    reader.OpenText(garbage, "garbage.xml");
    XmlItem item;
    int items = 0;
    while (reader.NextItem(item) && items < 100000) ++items;
    EXPECT_TRUE(reader.HasError());
}

TEST(XmlReader, OpensFilesThroughTheFileLayer) {
    kr_testing::TempDir dir;
    dir.Write("Data/Res.XML", "<r>\n<i n=\"1\"/>\n</r>\n");
    XmlReader reader;
    EXPECT_FALSE(reader.OpenFile(dir / "data/missing.xml"));
    // The path differs from the written one in letter case, so this also needs the file layer to
    // match names regardless of case.
    ASSERT_TRUE(reader.OpenFile(dir / "data/res.xml"));
    std::vector<std::int32_t> types;
    XmlItem item;
    while (reader.NextItem(item)) types.push_back(item.type);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(types, (std::vector<std::int32_t>{1, 1, 2, 2}));
    // The last line break comes after the final end tag and is counted by the call that returns
    // false.
    EXPECT_EQ(reader.GetLine(), 4);
}

}  // namespace
}  // namespace Pyxa
