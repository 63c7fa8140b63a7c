#pragma once
// Byte-string and wide-string helpers of the framework.

#include <string>

namespace Pyxa {

// Copy with every byte passed through the C library's upper-case mapping.
std::string UpperCaseCopy(const std::string& s);

// Each byte zero-extended to one wide character (no code-page conversion).
std::wstring NarrowToWide(const std::string& s);

// Wide to bytes as the "C" locale of the target runtime does it: characters
// 0..255 become one byte each; any other character makes the whole text
// unconvertible, and the result is empty.
std::string WideToNarrow(const std::wstring& ws);

// Wide text as UTF-8, for the desktop (window titles, message boxes);
// characters that are not Unicode scalar values become U+FFFD.
std::string WideToUtf8(const std::wstring& ws);

// Copy without leading and trailing white space (isspace); all-space text
// gives an empty string.
std::string TrimWhitespace(const std::string& s);

// First position where needle matches haystack ignoring case, or -1.  An
// empty needle gives 0 for a non-empty haystack and -1 for an empty one.
int FindNoCase(const char* haystack, const char* needle);

// Case-insensitive "a < b": the ordering of maps keyed by names.
bool LessNoCase(const std::string& a, const std::string& b);

// Comparator for std::map and std::set keyed by names regardless of case.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return LessNoCase(a, b); }
};

// "0" for 0; for n > 0 the digits with "," before every group of three from
// the right (1,234,567); empty for n < 0.
std::wstring CommaSeparatedNumber(int n);

// Replaces the entities lt, amp, gt, quot, apos, nbsp (a plain space) and cr
// (a line feed); "&" followed by any other name up to the next ";" becomes a
// lone "&"; "&" without a later ";" stays as it is.
std::wstring DecodeXmlEntities(const std::wstring& ws);

}  // namespace Pyxa
