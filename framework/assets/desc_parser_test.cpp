/*
 * Exercises DescParser from single tokens up to whole descriptor files. RecordingParser takes the
 * place of a real command handler and logs what reaches RunCommand, so a test feeds in text and
 * compares the log, the line numbers and errorText. The DescParserDefines tests look words up in a
 * small set of defines, and the DescParserFile tests write a temporary file and parse it from
 * disk. Many expected values are display text from ElementText, which makes a nested element tree
 * comparable as one string.
 */
#include "framework/assets/desc_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace Pyxa {
namespace {

// Records every command as display text with the line it began on; "Define
// name value" stores a define and "Fail" stops the file.
class RecordingParser : public DescParser {
public:
    std::vector<std::string> commands;
    std::vector<int> lines;

    bool RunCommand(ListDataElement& command) override {
        // Logging comes before the Fail check, so a command that fails is still in the log;
        // FailedCommandStopsTheFile relies on that.
        commands.push_back(ElementText(command));
        lines.push_back(commandLine);
        // children[0] is read without a check because the parser does not call this for blank text
        // or for text that opens with a list; EmptyAndMissingCommand covers both.
        const std::string name = ElementText(*command.children[0]);
        if (name == "Define" && command.children.size() == 3) {
            SetDefine(ElementText(*command.children[1]), command.children[2]->Clone());
        }
        if (name == "Fail") return ReportError("Failed");
        return true;
    }
    using DescParser::SetDefine;
};

std::unique_ptr<DataElement> Word(const std::string& text) {
    return std::make_unique<SingleDataElement>(text);
}

// Tokenises text at top level; the display text of the result or the error.
std::string TokenizeText(const std::string& text) {
    RecordingParser parser;
    ListDataElement list;
    std::size_t position = 0;
    if (!parser.Tokenize(text, list, false, position)) return "error: " + parser.errorText;
    return DescParser::ElementText(list);
}

struct TokenCase {
    const char* text;
    const char* expected;
};

// ElementText puts a comma and a space between elements, so an escaped comma shows as a,b while
// two elements would show as a, b. The parenthesis rules are not symmetrical: (a)b is two
// elements, because the closing parenthesis ends the list and b starts afresh, but word(1) is an
// error, because a list may not open in the middle of a token.
TEST(DescParserTokenize, Table) {
    const TokenCase cases[] = {
        {"", "()"},
        {"Cmd 1, 2 (3 4)", "(Cmd, 1, 2, (3, 4))"},
        {"Cmd 1,2,,(3,4)", "(Cmd, 1, 2, (3, 4))"},
        {"a\tb\nc", "(a, b, c)"},
        {"(1 (2 (3)) ) x", "((1, (2, (3))), x)"},
        {"Cmd (a)b", "(Cmd, (a), b)"},
        {"Cmd ()", "(Cmd, ())"},
        // Quotes stay in the token; separators and parentheses inside are text.
        {"Cmd 'a b, (c)'", "(Cmd, 'a b, (c)')"},
        {"Cmd \"it's\"", "(Cmd, \"it's\")"},
        {"Cmd 'say \"hi\"'", "(Cmd, 'say \"hi\"')"},
        {"Cmd x'y z'", "(Cmd, x'y z')"},
        // A backslash makes the next character part of the token.
        {"Cmd a\\ b", "(Cmd, a b)"},
        {"Cmd a\\,b", "(Cmd, a,b)"},
        {"Cmd \\(x\\)", "(Cmd, (x))"},
        {"Cmd '\\\\'", "(Cmd, '\\')"},
        {"Cmd 'a\\'b'", "(Cmd, 'a'b')"},
        {"Cmd end\\", "(Cmd, end)"},
        // Errors.
        {"Cmd word(1)", "error: Unexpected List Start"},
        {"Cmd 1)", "error: Unexpected List End"},
        {"Cmd (1 2", "error: Unterminated List"},
        {"Cmd ((1) 2", "error: Unterminated List"},
        {"Cmd 'never closed", "error: Unterminated Single Quotes"},
        {"Cmd \"never closed", "error: Unterminated Double Quotes"},
        {"Cmd ('open)", "error: Unterminated Single Quotes"},
    };
    for (const auto& c : cases) EXPECT_EQ(TokenizeText(c.text), c.expected) << c.text;
}

TEST(DescParserTokenize, NestedListGivesOneListElement) {
    RecordingParser parser;
    ListDataElement list;
    std::size_t position = 0;
    ASSERT_TRUE(parser.Tokenize("Cmd (1, 2 (3 4))", list, false, position));
    ASSERT_EQ(list.children.size(), 2u);
    const auto& args = static_cast<const ListDataElement&>(*list.children[1]);
    ASSERT_TRUE(args.isList);
    ASSERT_EQ(args.children.size(), 3u);
    EXPECT_FALSE(args.children[0]->isList);
    EXPECT_FALSE(args.children[1]->isList);
    EXPECT_TRUE(args.children[2]->isList);
    EXPECT_EQ(position, 16u);
}

TEST(DescParserTokenize, InsideListStopsAfterClosingParenthesis) {
    RecordingParser parser;
    ListDataElement list;
    // Position 1 is just past the opening parenthesis, where the content of the list begins. The
    // closing one is at index 4, so the call stops at 5 and leaves the rest for its caller.
    std::size_t position = 1;
    ASSERT_TRUE(parser.Tokenize("(a b) c", list, true, position));
    EXPECT_EQ(DescParser::ElementText(list), "(a, b)");
    EXPECT_EQ(position, 5u);
}

TEST(DescParserTokenize, DeepNestingIsRefusedWithoutRecursingUnbounded) {
    const std::string deep(100000, '(');
    EXPECT_EQ(TokenizeText("Cmd " + deep), "error: Lists Nested Too Deeply");
    // Exactly kMaxListDepth nested lists are still accepted, so the limit is inclusive. rfind with
    // position 0 is a starts-with test, which avoids spelling out the whole nested result.
    std::string allowed = "Cmd " + std::string(DescParser::kMaxListDepth, '(') +
                          std::string(DescParser::kMaxListDepth, ')');
    EXPECT_EQ(TokenizeText(allowed).rfind("(Cmd, ((", 0), 0u);
}

TEST(DescParserTokenize, BinaryGarbageNeverCrashes) {
    std::string garbage;
    // A fixed seed and unsigned arithmetic, which wraps by definition, feed the same bytes on
    // every run, so a failure can be repeated.
    unsigned seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 214013u + 2531011u;
        garbage.push_back(static_cast<char>((seed >> 16) & 0xFF));
    }
    RecordingParser parser;
    ListDataElement list;
    std::size_t position = 0;
    // Either result is acceptable for such input; the test passes if the call returns.
    parser.Tokenize(garbage, list, false, position);
    SUCCEED();
}

// Text made up of separators is no command and counts as success, while a command whose first
// element is a list fails. In neither case does RunCommand run.
TEST(DescParserCommand, EmptyAndMissingCommand) {
    RecordingParser parser;
    EXPECT_TRUE(parser.ParseCommandText("  ,\n "));
    EXPECT_TRUE(parser.commands.empty());
    EXPECT_FALSE(parser.ParseCommandText("(1 2) 3"));
    EXPECT_EQ(parser.errorText, "Missing Command");
    EXPECT_TRUE(parser.commands.empty());
}

// The outer quotes go and a doubled quote of the same kind inside becomes one. In 'a'''b' the
// three inner quotes come out as two, one from the pair and one left over. The other kind of quote
// is plain text.
TEST(DescParserText, StripQuotes) {
    const TokenCase cases[] = {
        {"plain", "plain"},
        {"'abc'", "abc"},
        {"\"abc\"", "abc"},
        {"'it''s'", "it's"},
        {"'a'''b'", "a''b"},
        {"\"say 'x'\"", "say 'x'"},
        {"'a\"b'", "a\"b"},
        {"''", "'"},
        {"'", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DescParser::StripQuotes(c.text), c.expected) << c.text;
}

// In these cases the first character decides: a digit, a sign or a quote makes a literal. Nothing
// is parsed as a number, so 9x is a literal while .5 counts as a name.
TEST(DescParserText, IsLiteralToken) {
    for (const char* literal : {"0", "9x", "-1", "+2", "'q'", "\"q\""})
        EXPECT_TRUE(DescParser::IsLiteralToken(literal)) << literal;
    for (const char* name : {"", "big", "_x", ".5", "(a)"})
        EXPECT_FALSE(DescParser::IsLiteralToken(name)) << name;
}

TEST(DescParserText, ElementTextOfNestedList) {
    ListDataElement list;
    list.children.push_back(Word("a"));
    auto inner = std::make_unique<ListDataElement>();
    inner->children.push_back(Word("'b c'"));
    inner->children.push_back(std::make_unique<ListDataElement>());
    list.children.push_back(std::move(inner));
    EXPECT_EQ(DescParser::ElementText(list), "(a, ('b c', ()))");
    EXPECT_EQ(DescParser::ElementText(SingleDataElement("x")), "x");
}

// Provides a plain word, a list and a quoted string as defines. Numbers keeps the word big as
// written, since SetDefine does not resolve what it stores; the tests use this to tell calls that
// resolve list elements from calls that hand them back as stored.
class DescParserDefines : public ::testing::Test {
protected:
    void SetUp() override {
        parser.SetDefine("big", Word("12"));
        auto list = std::make_unique<ListDataElement>();
        list->children.push_back(Word("1"));
        list->children.push_back(Word("big"));
        list->children.push_back(Word("'three'"));
        parser.SetDefine("Numbers", std::move(list));
        parser.SetDefine("quoted", Word("'q q'"));
    }
    RecordingParser parser;
};

TEST_F(DescParserDefines, NamesAreCaseInsensitive) {
    ASSERT_NE(parser.FindDefine("BIG"), nullptr);
    ASSERT_NE(parser.FindDefine("Big"), nullptr);
    EXPECT_EQ(DescParser::ElementText(*parser.FindDefine("bIg")), "12");
    EXPECT_EQ(parser.FindDefine("small"), nullptr);
}

// A word is replaced by its define, then loses its quotes; a word without a define stands for
// itself. An element that is a list, or names one, fails without touching text or errorText.
TEST_F(DescParserDefines, ToText) {
    std::string text;
    EXPECT_TRUE(parser.ToText(SingleDataElement("Big"), text));
    EXPECT_EQ(text, "12");
    EXPECT_TRUE(parser.ToText(SingleDataElement("quoted"), text));
    EXPECT_EQ(text, "q q");
    EXPECT_TRUE(parser.ToText(SingleDataElement("undefined"), text));
    EXPECT_EQ(text, "undefined");
    EXPECT_TRUE(parser.ToText(SingleDataElement("'it''s'"), text));
    EXPECT_EQ(text, "it's");
    text = "kept";
    EXPECT_FALSE(parser.ToText(SingleDataElement("numbers"), text));
    EXPECT_FALSE(parser.ToText(ListDataElement(), text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(parser.errorText, "");
}

TEST_F(DescParserDefines, ResolveList) {
    ListDataElement source;
    source.children.push_back(Word("Big"));
    source.children.push_back(Word("'x''y'"));
    source.children.push_back(Word("-4"));
    auto nested = std::make_unique<ListDataElement>();
    nested->children.push_back(Word("numbers"));
    source.children.push_back(std::move(nested));
    ListDataElement out;
    out.children.push_back(Word("stale"));
    ASSERT_TRUE(parser.ResolveList(source, out));
    // A define is cloned as it was stored; it is not resolved again.
    EXPECT_EQ(DescParser::ElementText(out), "(12, x'y, -4, ((1, big, 'three')))");

    // Here an unknown name is an error, whereas ToText returns it as text.
    source.children.push_back(Word("Nowhere"));
    EXPECT_FALSE(parser.ResolveList(source, out));
    EXPECT_EQ(parser.errorText, "Unable to Dereference \"Nowhere\"");
}

TEST_F(DescParserDefines, ToTextList) {
    std::vector<std::string> texts;
    // Each element of the list is resolved in its turn, so the stored word big arrives as 12 and
    // 'three' arrives without quotes.
    ASSERT_TRUE(parser.ToTextList(SingleDataElement("NUMBERS"), texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "12", "three"}));

    ListDataElement list;
    list.children.push_back(Word("big"));
    list.children.push_back(Word("\"s\""));
    ASSERT_TRUE(parser.ToTextList(list, texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"12", "s"}));

    list.children.push_back(std::make_unique<ListDataElement>());
    EXPECT_FALSE(parser.ToTextList(list, texts));

    // Cleared so the next check proves that naming a define that is not a list fails silently,
    // while an unknown name sets errorText.
    parser.errorText.clear();
    EXPECT_FALSE(parser.ToTextList(SingleDataElement("big"), texts));
    EXPECT_EQ(parser.errorText, "");
    EXPECT_FALSE(parser.ToTextList(SingleDataElement("Missing"), texts));
    EXPECT_EQ(parser.errorText, "Unable to Dereference \"Missing\"");
}

TEST_F(DescParserDefines, ToIntAndRealLists) {
    ListDataElement list;
    list.children.push_back(Word("big"));
    list.children.push_back(Word("-3"));
    list.children.push_back(Word("0x10"));
    std::vector<int> ints;
    ASSERT_TRUE(parser.ToIntList(list, ints));
    EXPECT_EQ(ints, (std::vector<int>{12, -3, 16}));

    ListDataElement reals;
    reals.children.push_back(Word("1.5"));
    reals.children.push_back(Word("big"));
    std::vector<double> values;
    ASSERT_TRUE(parser.ToRealList(reals, values));
    EXPECT_EQ(values, (std::vector<double>{1.5, 12.0}));

    // "three" does not parse: the whole list fails and out is left alone.
    EXPECT_FALSE(parser.ToIntList(SingleDataElement("numbers"), ints));
    EXPECT_EQ(ints, (std::vector<int>{12, -3, 16}));
    EXPECT_FALSE(parser.ToRealList(SingleDataElement("numbers"), values));
}

TEST_F(DescParserDefines, ToElementList) {
    ListDataElement out;
    // A list reached through its name comes back as stored, with big unresolved; a list written in
    // place, as below, has its words resolved, so big becomes 12.
    ASSERT_TRUE(parser.ToElementList(SingleDataElement("Numbers"), out));
    EXPECT_EQ(DescParser::ElementText(out), "(1, big, 'three')");

    ListDataElement list;
    list.children.push_back(Word("big"));
    ASSERT_TRUE(parser.ToElementList(list, out));
    EXPECT_EQ(DescParser::ElementText(out), "(12)");

    EXPECT_FALSE(parser.ToElementList(SingleDataElement("big"), out));
    EXPECT_FALSE(parser.ToElementList(SingleDataElement("gone"), out));
    EXPECT_EQ(parser.errorText, "Unable to Dereference \"gone\"");
}

class DescParserFile : public ::testing::Test {
protected:
    bool Parse(const std::string& content) {
        return parser.ParseFile(dir.Write("desc.txt", content));
    }
    kr_testing::TempDir dir;
    RecordingParser parser;
};

TEST_F(DescParserFile, CommandsCommentsAndLines) {
    ASSERT_TRUE(Parse("# heading; not a command\r\n"
                      "\n"
                      "Define big 12;\r\n"
                      "  # indented comment\n"
                      "Show Big #not a comment; Two\n"
                      "  (1, 2);\n"
                      "Last 'a;b'"));
    EXPECT_EQ(parser.commands,
              (std::vector<std::string>{"(Define, big, 12)", "(Show, Big, #not, a, comment)",
                                        "(Two, (1, 2))", "(Last, 'a;b')"}));
    EXPECT_EQ(parser.lines, (std::vector<int>{3, 5, 5, 7}));
    EXPECT_EQ(parser.commandLine, 0);
    EXPECT_TRUE(parser.commandText.empty());
    std::string text;
    ASSERT_TRUE(parser.ToText(SingleDataElement("BIG"), text));
    EXPECT_EQ(text, "12");
}

TEST_F(DescParserFile, BackslashesInsideAndOutsideQuotes) {
    ASSERT_TRUE(Parse("A 'x\\\\y' \"q\\\"r\" p\\ q;"));
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"(A, 'x\\y', \"q\"r\", p q)"}));
}

TEST_F(DescParserFile, EachCommandStartsAtLineStart) {
    // After a ';' the next command starts afresh, so a '#' there opens a comment.
    ASSERT_TRUE(Parse("A 1; # rest of line\nB x#y;"));
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"(A, 1)", "(B, x#y)"}));
    EXPECT_EQ(parser.lines, (std::vector<int>{1, 2}));
}

TEST_F(DescParserFile, FailedCommandStopsTheFile) {
    EXPECT_FALSE(Parse("Define a 1;\nFail now;\nNever;"));
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"(Define, a, 1)", "(Fail, now)"}));
    EXPECT_EQ(parser.errorText, "Failed");
    // The line is reset on failure too, and defines made before the failing command stay in place.
    EXPECT_EQ(parser.commandLine, 0);
    EXPECT_NE(parser.FindDefine("A"), nullptr);
}

TEST_F(DescParserFile, TokenizerErrorStopsTheFile) {
    EXPECT_FALSE(Parse("One;\nTwo x(1);\nThree;"));
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"(One)"}));
    EXPECT_EQ(parser.errorText, "Unexpected List Start");
}

// Each ; after the open quote is part of the string, so the rest of the file is one command that
// fails before it is run.
TEST_F(DescParserFile, UnterminatedQuoteSwallowsTheRest) {
    EXPECT_FALSE(Parse("Say 'oops;\nNext;\n"));
    EXPECT_EQ(parser.errorText, "Unterminated Single Quotes");
    EXPECT_TRUE(parser.commands.empty());
}

// With the flag set, a line that begins in the first column starts a command, and a line indented
// by spaces or a tab continues it. The ; becomes an ordinary token.
TEST_F(DescParserFile, UnindentedLineStartsCommandWithFlag) {
    parser.flags = DescParser::kUnindentedLineStartsCommand;
    ASSERT_TRUE(Parse("First 1\n  2 ; 3\nSecond\n\tx\n"));
    EXPECT_EQ(parser.commands,
              (std::vector<std::string>{"(First, 1, 2, ;, 3)", "(Second, x)"}));
    EXPECT_EQ(parser.lines, (std::vector<int>{1, 3}));
}

TEST_F(DescParserFile, MissingFileFailsAndClearsError) {
    parser.errorText = "old";
    EXPECT_FALSE(parser.ParseFile(dir / "none.txt"));
    EXPECT_EQ(parser.errorText, "");
}

TEST_F(DescParserFile, PathIsResolvedWithoutRegardToCase) {
    dir.Write("Fonts/Desc.TXT", "Hello;");
    EXPECT_TRUE(parser.ParseFile(dir / "fonts/desc.txt"));
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"(Hello)"}));
}

TEST_F(DescParserFile, LongLinesAndGarbageAreHandled) {
    std::string content = "Long " + std::string(200000, 'x') + ";\n";
    // All byte values follow except ;, which would end a command inside the garbage. The result of
    // Parse is not checked, as the garbage may fail after the long command has run.
    for (int i = 0; i < 256; ++i) content.push_back(static_cast<char>(i == ';' ? 'z' : i));
    Parse(content);
    ASSERT_FALSE(parser.commands.empty());
    // The opening parenthesis, Long, the comma and the space take 7 characters and the closing
    // parenthesis 1, which makes the 8.
    EXPECT_EQ(parser.commands[0].size(), 200000u + 8u);
}

// Covers Clone, the copy constructor and assignment. The source is altered after copying, so a
// copy that shared its child would read changed; the old element shows that assignment replaces
// what was there.
TEST(DataElement, CloneAndCopyAreDeep) {
    ListDataElement list;
    list.children.push_back(Word("a"));
    auto inner = std::make_unique<ListDataElement>();
    inner->children.push_back(Word("b"));
    list.children.push_back(std::move(inner));

    auto clone = list.Clone();
    ListDataElement copy(list);
    ListDataElement assigned;
    assigned.children.push_back(Word("old"));
    assigned = list;
    static_cast<SingleDataElement&>(*list.children[0]).value = "changed";
    const DataElement* copies[] = {clone.get(), &copy, &assigned};
    for (const DataElement* e : copies)
        EXPECT_EQ(DescParser::ElementText(*e), "(a, (b))");
    EXPECT_TRUE(clone->isList);
    EXPECT_FALSE(SingleDataElement("x").Clone()->isList);
}

}  // namespace
}  // namespace Pyxa
