#pragma once
// The INI text format: a document is an ordered list of (section name,
// section text) pairs.  A section's text holds its lines, each followed by
// one line feed.  These functions parse file content into that list, write
// the list back as file content, and read and rebuild the key=value lines of
// one section's text.  They know nothing of files, caching or locks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KrIniText {

// Name of the lines that come before the first section header.
inline constexpr const char* kGlobalSectionName = "NO_SECTION";

struct Section {
    std::string name;
    std::string text;
};
using SectionList = std::vector<Section>;

// Parses file content.  Lines end at every CR and LF (runs make no empty
// lines); lines of blanks only are dropped; a line starting with "[" opens a
// section named up to the first "]" (or the end of the line) and the rest of
// that line is dropped; every other line is kept as it is.  The result always
// starts with the "NO_SECTION" pair, then the sections in file order.
SectionList Parse(std::string_view content);

// File content for the list: "NO_SECTION" (any case) without a header, every
// other section as "[name]\r\n" + its text + "\r\n"; line feeds become CR LF.
std::string Serialize(const SectionList& sections);

// Index of the first section whose name equals the given one without regard
// to ASCII case; nothing when there is none.
std::optional<std::size_t> FindSection(const SectionList& sections, std::string_view name);

// A section's text without blank lines and comment lines (those whose first
// non-blank characters are ";" or "//"), kept lines unchanged and each
// followed by a line feed, with the line feeds at both ends removed.
std::string WithoutComments(std::string_view text);

// One line split at its first "=": the key trimmed of blanks, the value not
// yet trimmed.  A line without "=" is a key with an empty value.
struct KeyLine {
    std::string key;
    std::string value;
};
KeyLine SplitKeyLine(std::string_view line);

// The section text with the key's lines replaced by key "=" value, or removed
// when value is nothing; empty lines dropped; the key appended when no line
// held it and a value is given.  Keys match without regard to case; a
// replaced line keeps its own spelling of the key.
std::string ReplaceKey(std::string_view text, std::string_view key, const std::optional<std::string>& value);

// ASCII case-insensitive equality, as the runtime's _stricmp.
bool EqualsNoCase(std::string_view a, std::string_view b);

// The text without blanks (" \t\n\r") at either end.
std::string Trim(std::string_view text);

}  // namespace KrIniText
