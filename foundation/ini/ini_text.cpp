/*
 * Converts INI text to a list of sections and back, and edits the lines of a single section. Parse
 * reduces the line ends to single line feeds, the form in which the line functions expect a
 * section's text, and Serialize turns them back into CR LF. WithoutComments and ReplaceKey walk
 * that text line by line and build a new string, leaving their input as it was. No state is kept
 * between calls.
 */
#include "foundation/ini/ini_text.h"

namespace KrIniText {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Folds A to Z only, so bytes outside ASCII must match exactly, whatever the locale.
char FoldKeyCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAllBlank(std::string_view line) {
    for (char c : line) {
        if (!IsBlank(c)) return false;
    }
    return true;
}

// Calls f for every line of text, cut at line feeds; a final line without a
// line feed counts too.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        f(text.substr(start, end - start));
        // Steps over the line feed. When the last line has none, start ends up one past the size,
        // which ends the loop.
        start = end + 1;
    }
}

std::string_view TrimLeftView(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return text.substr(i);
}

void AppendWithCrLf(std::string& out, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
        out.append(text.substr(start, lf - start));
        out += "\r\n";
        start = lf + 1;
    }
    // The rest after the last line feed; nothing is added when the text ends with one.
    out.append(text.substr(start));
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldKeyCase(a[i]) != FoldKeyCase(b[i])) return false;
    }
    return true;
}

std::string Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

SectionList Parse(std::string_view content) {
    SectionList sections;
    // Lines are collected here until a header closes the section. Starting with the global one
    // puts it in the result even for empty content.
    Section current{kGlobalSectionName, {}};
    std::size_t start = 0;
    while (start < content.size()) {
        // CR LF is cut twice: the CR ends the line, and the LF then yields an empty line that the
        // blank test drops.
        std::size_t end = content.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = content.size();
        const std::string_view line = content.substr(start, end - start);
        start = end + 1;
        // Must come before line.front(), which is undefined on an empty view.
        if (IsAllBlank(line)) continue;
        // Only a bracket in the first column opens a section; an indented one is kept as text.
        if (line.front() == '[') {
            sections.push_back(std::move(current));
            const std::size_t close = line.find(']', 1);
            const std::size_t nameEnd = close == std::string_view::npos ? line.size() : close;
            // For "[A] trailing" close is 2 and the name is the one character "A"; for "[open"
            // nameEnd is 5 and the name is "open".
            current = Section{std::string(line.substr(1, nameEnd - 1)), {}};
        } else {
            current.text.append(line);
            current.text.push_back('\n');
        }
    }
    // No header follows the last section, so it is stored here.
    sections.push_back(std::move(current));
    return sections;
}

std::string Serialize(const SectionList& sections) {
    std::string out;
    for (const Section& section : sections) {
        if (EqualsNoCase(section.name, kGlobalSectionName)) {
            AppendWithCrLf(out, section.text);
        } else {
            out += '[';
            out += section.name;
            out += "]\r\n";
            AppendWithCrLf(out, section.text);
            // The blank line is only a separator: Parse drops it, so it doesn't pile up over
            // repeated load and save.
            out += "\r\n";
        }
    }
    return out;
}

std::optional<std::size_t> FindSection(const SectionList& sections, std::string_view name) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (EqualsNoCase(sections[i].name, name)) return i;
    }
    return std::nullopt;
}

std::string WithoutComments(std::string_view text) {
    std::string out;
    ForEachLine(text, [&](std::string_view line) {
        const std::string_view rest = TrimLeftView(line);
        // The trimmed view serves only for this test; the line is kept with its indentation.
        if (rest.empty() || rest.front() == ';' || rest.starts_with("//")) return;
        out.append(line);
        out.push_back('\n');
    });
    const std::size_t begin = out.find_first_not_of('\n');
    if (begin == std::string::npos) return {};
    const std::size_t end = out.find_last_not_of('\n');
    return out.substr(begin, end - begin + 1);
}

KeyLine SplitKeyLine(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return KeyLine{Trim(line), {}};
    return KeyLine{Trim(line.substr(0, eq)), std::string(line.substr(eq + 1))};
}

std::string ReplaceKey(std::string_view text, std::string_view key, const std::optional<std::string>& value) {
    std::string out;
    bool matched = false;
    ForEachLine(text, [&](std::string_view line) {
        if (line.empty()) return;
        const KeyLine parts = SplitKeyLine(line);
        // A commented-out line such as ";speed=1" has the key ";speed", so it doesn't match
        // "speed" and stays.
        if (EqualsNoCase(parts.key, key)) {
            matched = true;
            // Leaves the lambda for this line only, before anything is written, which removes the
            // line.
            if (!value) return;
            out += parts.key;
            out += '=';
            out += *value;
        } else {
            out.append(line);
        }
        out.push_back('\n');
    });
    // Removing an absent key adds nothing; matched also stops a second copy when existing lines
    // were rewritten.
    if (!matched && value) {
        out.append(key);
        out += '=';
        out += *value;
        out.push_back('\n');
    }
    return out;
}

}  // namespace KrIniText
