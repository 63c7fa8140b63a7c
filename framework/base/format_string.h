#pragma once
// printf-style formatting into a new string.

#include <cstdarg>
#include <string>

namespace Pyxa {

// Formats into a 160-character scratch buffer, or a heap buffer that doubles
// until the text fits; output beyond the largest buffer (1,310,720 characters)
// is cut to that buffer.
std::string FormatString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same for wide text, sizes counted in wide characters.
std::wstring FormatString(const wchar_t* fmt, ...);

// The va_list forms of the two above.
std::string FormatStringV(const char* fmt, va_list args);
std::wstring FormatStringV(const wchar_t* fmt, va_list args);

}  // namespace Pyxa
