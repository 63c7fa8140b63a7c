#pragma once
// Text rules of the tweakable values: the tag that names a marked value's
// place in its source file, and the three readers of a mark's argument.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Pyxa {

// A tag is the source file's path followed directly by "ordinal,line"
// (two unsigned decimal numbers); the path must end in a non-digit.
struct ModValTag {
    std::string path;
    int ordinal = 0;
    int line = 0;
};

// Splits a tag; false when it does not end in "digits,digits" behind a path
// of at least one character, or a number is beyond the int range.
bool SplitModValTag(std::string_view text, ModValTag* tag);

// Identifiers the integer reader knows by name.
using ModValDefineTable = std::map<std::string, std::int32_t>;

// Each reader looks at the text right after a mark's '(' and gives false
// (with the result cleared) when the argument is not of its kind:
// - a double-quoted text with the escapes \" \\ \n \t (anything after the
//   closing quote is not examined);
// - an identifier found in `defines` (followed by anything), or an optional
//   '-' and decimal digits, or 0x / 0X and hexadecimal digits, followed at
//   once by ')';
// - an optional '-', decimal digits, optionally '.' and more digits,
//   followed at once by ')' or "f)".
bool ParseModValString(std::string_view text, std::string* value);
bool ParseModValInt(std::string_view text, const ModValDefineTable& defines, std::int32_t* value);
bool ParseModValDouble(std::string_view text, double* value);

}  // namespace Pyxa
