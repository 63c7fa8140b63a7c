#include "framework/base/format_string.h"

#include <cstdio>
#include <cwchar>
#include <vector>

namespace Pyxa {

namespace {

constexpr int kScratchSize = 160;
constexpr int kLargestStart = 1000000;  // growth stops once a buffer reaches this size

// Formats with print(buffer, size, fmt, args) into a 160-character scratch
// buffer, then doubling heap buffers until the text fits or a buffer of
// kLargestStart characters or more has been tried; too long a text is cut to
// that largest buffer.
template <typename Char, typename Print>
std::basic_string<Char> Format(const Char* fmt, va_list args, Print print) {
    Char scratch[kScratchSize];
    va_list copy;
    va_copy(copy, args);
    int needed = print(scratch, kScratchSize, fmt, copy);
    va_end(copy);
    if (needed >= 0 && needed < kScratchSize) return std::basic_string<Char>(scratch, needed);

    std::vector<Char> heap;
    size_t size = kScratchSize;
    for (;;) {
        size *= 2;
        heap.assign(size + 1, Char());
        va_copy(copy, args);
        needed = print(heap.data(), size + 1, fmt, copy);
        va_end(copy);
        if (needed >= 0 && static_cast<size_t>(needed) <= size) return std::basic_string<Char>(heap.data(), needed);
        if (size >= static_cast<size_t>(kLargestStart)) break;
    }
    // Does not fit the largest buffer: keep what the buffer holds.
    size_t length = 0;
    while (length < size && heap[length] != Char()) ++length;
    return std::basic_string<Char>(heap.data(), length);
}

int PrintNarrow(char* buffer, size_t size, const char* fmt, va_list args) {
    return std::vsnprintf(buffer, size, fmt, args);
}

int PrintWide(wchar_t* buffer, size_t size, const wchar_t* fmt, va_list args) {
    // vswprintf reports -1 both for a text that does not fit and for a bad
    // conversion; either way the next, larger buffer is tried.
    return std::vswprintf(buffer, size, fmt, args);
}

}  // namespace

std::string FormatStringV(const char* fmt, va_list args) { return Format<char>(fmt, args, PrintNarrow); }

std::wstring FormatStringV(const wchar_t* fmt, va_list args) { return Format<wchar_t>(fmt, args, PrintWide); }

std::string FormatString(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = FormatStringV(fmt, args);
    va_end(args);
    return out;
}

std::wstring FormatString(const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::wstring out = FormatStringV(fmt, args);
    va_end(args);
    return out;
}

}  // namespace Pyxa
