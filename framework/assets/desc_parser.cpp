/*
 * Turns descriptor text into commands and gives handlers the means to read their arguments.
 * ParseFile collects characters until a command ends, then ParseCommandText tokenises the text
 * into a list and passes it to RunCommand, all before the next command is read. Defines stored by
 * one command are therefore visible to later ones. Tokens keep their quote characters, because the
 * conversions rely on them to tell a literal from a name to look up. The first failure stops the
 * file.
 */
#include "framework/assets/desc_parser.h"

#include "foundation/files/file_object.h"
#include "framework/base/number_parsing.h"
#include "framework/base/string_helpers.h"

namespace Pyxa {

namespace {

// A comma is just another blank, so "a,,b" yields two tokens and no empty one between them.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ','; }

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// Per-command state of the file reader.
struct CommandState {
    bool at_line_start = true;
    bool in_single = false;
    bool in_double = false;
    bool pending_backslash = false;
    bool comment_line = false;
    bool indented = false;
};

}  // namespace

bool DescParser::ParseFile(const std::string& path) {
    errorText.clear();
    FileHandle file = Kr::OpenFileArchiveFirst(kOpenReadOnly, KrString(path));
    // This failure leaves errorText empty, as it was cleared above and nothing is reported.
    if (!KrFileLockedIsOpen(file)) return false;

    bool ok = true;
    int line = 0;
    CommandState state;
    commandText.clear();

    auto append = [&](char c) {
        // Taken at the first character kept, so blank and comment lines before a command do not
        // count towards its start.
        if (commandText.empty()) commandLine = line + 1;
        commandText.push_back(c);
    };
    auto end_command = [&]() {
        if (!commandText.empty() && !ParseCommandText(commandText)) ok = false;
        commandText.clear();
        // The reset also sets at_line_start, so after a ';' the rest of the same line is treated
        // like a new line and may hold a '#' comment.
        state = CommandState();
    };

    // A character that showed the previous command was over, kept to be processed again as the
    // start of the next one; -1 means none.
    int held = -1;
    while (ok) {
        int ch = held >= 0 ? held : KrFileLockedGetChar(file);
        held = -1;
        if (ch < 0) break;
        const char c = static_cast<char>(ch);
        if (c == '\r') continue;

        // The collected text is left alone, so a comment line may stand in the middle of a command
        // that spans several lines.
        if (state.comment_line) {
            if (c == '\n') {
                ++line;
                state.comment_line = false;
                state.at_line_start = true;
                state.indented = false;
            }
            continue;
        }
        if (state.at_line_start) {
            // Leading blanks are dropped but remembered. Words on neighbouring lines stay apart
            // because the line break before them was already appended.
            if (c == ' ' || c == '\t') {
                state.indented = true;
                continue;
            }
            if (c == '\n') {
                ++line;
                state.indented = false;
                continue;
            }
            state.at_line_start = false;
            // Tested before '#', so an unindented comment line ends the running command too. The
            // held character cannot trigger this twice, since commandText is empty the second time
            // round.
            if ((flags & kUnindentedLineStartsCommand) && !state.indented && !commandText.empty()) {
                held = ch;
                end_command();
                continue;
            }
            if (c == '#') {
                state.comment_line = true;
                continue;
            }
        }

        // Inside quotes a backslash and its successor go through as a pair, so an escaped quote
        // does not close the string here. The backslash stays in the text because Tokenize is what
        // removes it.
        if (state.pending_backslash) {
            state.pending_backslash = false;
            append('\\');
            append(c);
        } else if (c == '\\' && (state.in_single || state.in_double)) {
            state.pending_backslash = true;
            continue;
        } else if (c == '\'' && !state.in_double) {
            state.in_single = !state.in_single;
            append(c);
        } else if (c == '"' && !state.in_single) {
            state.in_double = !state.in_double;
            append(c);
        } else if (c == ';' && (flags & kSemicolonEndsCommand) && !state.in_single &&
                   !state.in_double) {
            end_command();
            continue;
        } else {
            append(c);
        }
        // Reached by line breaks inside quotes as well, which keeps the line count right for
        // strings that span lines.
        if (c == '\n') {
            ++line;
            state.at_line_start = true;
            state.indented = false;
        }
    }
    // The end of the file completes the last command, so it needs no ';'.
    if (ok) end_command();

    // Both fields hold only while a command runs; code that wants the line of an error has to read
    // it in RunCommand or ReportError.
    commandText.clear();
    commandLine = 0;
    return ok;
}

bool DescParser::ParseCommandText(const std::string& text) {
    // Dies on return, so a handler must clone or move out whatever it wants to keep.
    ListDataElement command;
    std::size_t position = 0;
    if (!Tokenize(text, command, false, position)) return false;
    if (command.children.empty()) return true;
    if (command.children.front()->isList) return ReportError("Missing Command");
    return RunCommand(command);
}

bool DescParser::Tokenize(const std::string& text, ListDataElement& list, bool inside_list,
                          std::size_t& position) {
    return TokenizeAt(text, list, inside_list, position, inside_list ? 1 : 0);
}

bool DescParser::TokenizeAt(const std::string& text, ListDataElement& list, bool inside_list,
                            std::size_t& position, int depth) {
    bool in_single = false;
    bool in_double = false;
    // Stays valid while the list grows, because the vector holds owning pointers and moves those
    // rather than the elements.
    SingleDataElement* token = nullptr;  // the token being built, owned by list

    auto append = [&](char c) {
        if (token == nullptr) {
            auto fresh = std::make_unique<SingleDataElement>();
            token = fresh.get();
            list.children.push_back(std::move(fresh));
        }
        token->value.push_back(c);
    };

    while (position < text.size()) {
        const char c = text[position++];
        if (c == '\\') {
            if (position < text.size()) append(text[position++]);
            continue;
        }
        // A quote does not start a new token, so ab"c d" stays one token with its quotes in place.
        if (c == '\'' && !in_double) {
            in_single = !in_single;
            append(c);
            continue;
        }
        if (c == '"' && !in_single) {
            in_double = !in_double;
            append(c);
            continue;
        }
        if (in_single || in_double) {
            append(c);
            continue;
        }
        if (c == ')') {
            // position is already past the ')', so the caller's loop carries on with what follows
            // the nested list.
            if (inside_list) return true;
            return ReportError("Unexpected List End");
        }
        if (c == '(') {
            // A list needs a separator before it: "size (1, 2)" gives a word and a list, while
            // "size(1, 2)" is refused.
            if (token != nullptr) return ReportError("Unexpected List Start");
            // Bounds the recursion, and with it the stack that deeply nested input can use.
            if (depth >= kMaxListDepth) return ReportError("Lists Nested Too Deeply");
            auto nested = std::make_unique<ListDataElement>();
            ListDataElement& nested_ref = *nested;
            list.children.push_back(std::move(nested));
            if (!TokenizeAt(text, nested_ref, true, position, depth + 1)) return false;
            continue;
        }
        if (IsSeparator(c)) {
            token = nullptr;
            continue;
        }
        append(c);
    }
    if (in_single) return ReportError("Unterminated Single Quotes");
    if (in_double) return ReportError("Unterminated Double Quotes");
    if (inside_list) return ReportError("Unterminated List");
    return true;
}

bool DescParser::ToText(const DataElement& element, std::string& out) {
    if (element.isList) return false;
    const DataElement* resolved = &element;
    const std::string& word = static_cast<const SingleDataElement&>(element).value;
    // An unknown name is no error here and stands for itself, unlike in the list conversions. A
    // define is followed once: if its value is another name, that name is the result.
    if (!IsLiteralToken(word)) {
        if (const DataElement* defined = FindDefine(word)) resolved = defined;
    }
    if (resolved->isList) return false;
    out = StripQuotes(static_cast<const SingleDataElement*>(resolved)->value);
    return true;
}

bool DescParser::ToTextList(const DataElement& element, std::vector<std::string>& out) {
    const ListDataElement* source = nullptr;
    if (element.isList) {
        source = static_cast<const ListDataElement*>(&element);
    } else {
        const std::string& name = static_cast<const SingleDataElement&>(element).value;
        const DataElement* defined = FindDefine(name);
        if (defined == nullptr) return ReportDereference(name);
        // Fails without setting errorText, as do nested items below; only an undefined name is
        // reported.
        if (!defined->isList) return false;
        source = static_cast<const ListDataElement*>(defined);
    }
    // Works on a local list and local texts, so out changes only when every item has passed.
    ListDataElement resolved;
    if (!ResolveList(*source, resolved)) return false;
    std::vector<std::string> texts;
    texts.reserve(resolved.children.size());
    for (const auto& item : resolved.children) {
        if (item->isList) return false;
        texts.push_back(static_cast<const SingleDataElement&>(*item).value);
    }
    out = std::move(texts);
    return true;
}

bool DescParser::ToIntList(const DataElement& element, std::vector<int>& out) {
    std::vector<std::string> texts;
    if (!ToTextList(element, texts)) return false;
    std::vector<int> values(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!ParseInt(texts[i], &values[i])) return false;
    }
    out = std::move(values);
    return true;
}

bool DescParser::ToRealList(const DataElement& element, std::vector<double>& out) {
    std::vector<std::string> texts;
    if (!ToTextList(element, texts)) return false;
    std::vector<double> values(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!ParseDouble(texts[i], &values[i])) return false;
    }
    out = std::move(values);
    return true;
}

bool DescParser::ToElementList(const DataElement& element, ListDataElement& out) {
    if (element.isList) return ResolveList(static_cast<const ListDataElement&>(element), out);
    const std::string& name = static_cast<const SingleDataElement&>(element).value;
    const DataElement* defined = FindDefine(name);
    if (defined == nullptr) return ReportDereference(name);
    if (!defined->isList) return false;
    // A define's list is copied as stored, with names and quotes intact, whereas a list written in
    // place goes through ResolveList.
    out = static_cast<const ListDataElement&>(*defined);
    return true;
}

bool DescParser::ResolveList(const ListDataElement& source, ListDataElement& out) {
    // source and out must be different lists, or the input would be emptied here. On failure out
    // keeps the items resolved so far.
    out.children.clear();
    for (const auto& item : source.children) {
        if (item->isList) {
            auto nested = std::make_unique<ListDataElement>();
            if (!ResolveList(static_cast<const ListDataElement&>(*item), *nested)) return false;
            out.children.push_back(std::move(nested));
            continue;
        }
        const std::string& text = static_cast<const SingleDataElement&>(*item).value;
        // Must come before the literal test, which also accepts quoted text and would copy it with
        // its quotes.
        if (!text.empty() && IsQuote(text[0])) {
            out.children.push_back(std::make_unique<SingleDataElement>(StripQuotes(text)));
        } else if (IsLiteralToken(text)) {
            out.children.push_back(item->Clone());
        } else {
            const DataElement* defined = FindDefine(text);
            if (defined == nullptr) return ReportDereference(text);
            // The define's value is inserted as stored and not resolved again, so defines that
            // name each other cannot cause endless recursion.
            out.children.push_back(defined->Clone());
        }
    }
    return true;
}

std::string DescParser::ElementText(const DataElement& element) {
    if (!element.isList) return static_cast<const SingleDataElement&>(element).value;
    std::string text = "(";
    bool first = true;
    for (const auto& item : static_cast<const ListDataElement&>(element).children) {
        if (!first) text += ", ";
        first = false;
        text += ElementText(*item);
    }
    return text + ")";
}

bool DescParser::IsLiteralToken(const std::string& text) {
    // Empty text counts as a name, which sends it to the define lookup. Only the first character
    // decides, so "-x" is a literal.
    if (text.empty()) return false;
    const char c = text[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || IsQuote(c);
}

std::string DescParser::StripQuotes(const std::string& text) {
    if (text.empty() || !IsQuote(text[0])) return text;
    const char q = text[0];
    std::string out;
    out.reserve(text.size());
    // In every run of q characters the first is dropped and the rest remain.
    char previous = '\0';
    for (char c : text) {
        // For 'it''s' the opening quote goes, the second of the doubled pair stays because
        // previous is a quote, and the closing one goes, giving it's.
        if (c != q || previous == q) out.push_back(c);
        previous = c;
    }
    return out;
}

bool DescParser::ReportError(const std::string& message) {
    errorText = message;
    return false;
}

const DataElement* DescParser::FindDefine(const std::string& name) const {
    // Looks up the same upper-cased form that SetDefine stores. The map keeps ownership, so the
    // pointer is good only until that name is defined again.
    auto it = defines_.find(UpperCaseCopy(name));
    return it == defines_.end() ? nullptr : it->second.get();
}

void DescParser::SetDefine(const std::string& name, std::unique_ptr<DataElement> element) {
    defines_[UpperCaseCopy(name)] = std::move(element);
}

bool DescParser::ReportDereference(const std::string& name) {
    return ReportError("Unable to Dereference \"" + name + "\"");
}

}  // namespace Pyxa
