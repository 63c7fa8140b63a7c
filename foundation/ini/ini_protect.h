#pragma once
// Protected INI sections: keys and values are stored scrambled, and every
// value carries an MD5 signature over salts, the value and the section name,
// so that a value edited by hand no longer reads back.  This guards profile
// files against casual editing; it is not encryption.

#include <string>
#include <string_view>

namespace KrIniProtect {

// Section names that start with this address the protected form of a section.
inline constexpr std::string_view kPrefix = "[^]";

// True (and the prefix removed from name) when name starts with the prefix.
bool StripPrefix(std::string& name);

// Each byte XOR the key string (period 47: every 47th byte is kept), then
// written as two letters 'A'..'P', low nibble first.  Twice as long.
std::string Scramble(std::string_view text);

// The reverse: empty for an odd length; letters outside 'A'..'P' are not
// rejected; the result ends at its first NUL byte.
std::string Unscramble(std::string_view text);

// The stored form of a value in the protected section named sectionName.
std::string SealValue(std::string_view value, std::string_view sectionName);

// The value of a stored form, or empty when the scramble, the signature or the
// section name does not check.
std::string OpenValue(std::string_view stored, std::string_view sectionName);

}  // namespace KrIniProtect
