#pragma once
// The descriptor command language of asset description files.
//
// A descriptor file is a sequence of commands; a command is a name followed
// by arguments: words, numbers, quoted strings and parenthesised lists.
// DescParser reads a file, splits it into commands, turns each command into a
// list of data elements and hands it to the subclass's RunCommand.  Names
// stored as defines (case-insensitive) stand for values where a handler
// dereferences them through the conversions below.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/assets/data_element.h"

namespace Pyxa {

class DescParser {
public:
    // Flag bits.
    static constexpr unsigned kSemicolonEndsCommand = 1;  // ';' outside quotes ends a command
    static constexpr unsigned kUnindentedLineStartsCommand = 2;
    // Lists nested deeper than this are refused ("Lists Nested Too Deeply").
    static constexpr int kMaxListDepth = 100;

    DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;
    virtual ~DescParser() = default;

    // Reads and runs a whole file (archive entries included).  False when the
    // file cannot be opened or a command failed; the commands run before the
    // failure keep their effects.
    bool ParseFile(const std::string& path);
    // Tokenises one command and runs it.
    bool ParseCommandText(const std::string& text);
    // Appends the elements of text, from position on, to list.  With
    // inside_list a ')' ends the list and position is left just after it.
    bool Tokenize(const std::string& text, ListDataElement& list, bool inside_list,
                  std::size_t& position);

    // --- Conversions for command handlers; false on failure --------------
    // A single element, dereferenced once through the defines, unquoted.
    bool ToText(const DataElement& element, std::string& out);
    // A list (resolved) or a name of a define holding a list; every item single.
    bool ToTextList(const DataElement& element, std::vector<std::string>& out);
    bool ToIntList(const DataElement& element, std::vector<int>& out);
    bool ToRealList(const DataElement& element, std::vector<double>& out);
    // A list (resolved) or a name of a define holding a list (children cloned).
    bool ToElementList(const DataElement& element, ListDataElement& out);
    // Copies source into out (emptied first): nested lists resolved, quoted
    // items unquoted, literals copied, other names replaced by their define.
    bool ResolveList(const ListDataElement& source, ListDataElement& out);

    // Display text: a single element's value, a list as "(a, b, (c))".
    static std::string ElementText(const DataElement& element);
    // True when text starts with a digit, '-', '+' or a quote character.
    static bool IsLiteralToken(const std::string& text);
    // Removes the enclosing quote character's occurrences; a doubled quote
    // gives one.  Text not starting with a quote is returned unchanged.
    static std::string StripQuotes(const std::string& text);

    // Stores message in errorText and returns false.
    virtual bool ReportError(const std::string& message);
    // The element defined under name (any case), or null.
    virtual const DataElement* FindDefine(const std::string& name) const;

    unsigned flags = kSemicolonEndsCommand;
    std::string errorText;
    int commandLine = 0;  // 1-based line where the current command began
    std::string commandText;

protected:
    // Runs one command (its first element is single); false stops the file.
    virtual bool RunCommand(ListDataElement& command) = 0;
    // Stores element under the upper-cased name, replacing any earlier one.
    void SetDefine(const std::string& name, std::unique_ptr<DataElement> element);

private:
    bool TokenizeAt(const std::string& text, ListDataElement& list, bool inside_list,
                    std::size_t& position, int depth);
    bool ReportDereference(const std::string& name);

    std::map<std::string, std::unique_ptr<DataElement>> defines_;
};

}  // namespace Pyxa
