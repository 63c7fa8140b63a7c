/*
 * Converts, trims, compares and formats byte and wide strings without keeping any state: each
 * function reads its arguments and returns a new value. Case folding and white-space tests go
 * through the C library's character calls and so follow the current C locale, while the
 * conversions between bytes and wide characters work on the numeric values alone.
 */
#include "framework/base/string_helpers.h"

#include <type_traits>

#include <cctype>
#include <cstring>

namespace Pyxa {

std::string UpperCaseCopy(const std::string& s) {
    std::string out = s;
    // The C library's character functions take values of unsigned char; most negative char values
    // would be undefined behaviour.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::wstring NarrowToWide(const std::string& s) {
    std::wstring out;
    out.reserve(s.size());
    // Without the unsigned step a signed char holding 0xE9 would be sign-extended to a different
    // character.
    for (char c : s) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return out;
}

std::string WideToNarrow(const std::wstring& ws) {
    std::string out;
    out.reserve(ws.size());
    for (wchar_t c : ws) {
        if (c < 0 || c > 0xFF) return std::string();
        out.push_back(static_cast<char>(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string WideToUtf8(const std::wstring& ws) {
    std::string out;
    out.reserve(ws.size());
    for (wchar_t wc : ws) {
        auto c = static_cast<unsigned long>(static_cast<std::make_unsigned_t<wchar_t>>(wc));
        // Where wchar_t is 16 bits wide, the two halves of a surrogate pair arrive separately and
        // each becomes U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string TrimWhitespace(const std::string& s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    // All-space text ends with begin equal to end, so this takes zero characters.
    return s.substr(begin, end - begin);
}

int FindNoCase(const char* haystack, const char* needle) {
    const size_t hayLength = std::strlen(haystack);
    const size_t needleLength = std::strlen(needle);
    if (needleLength == 0) return hayLength == 0 ? -1 : 0;
    // Adding on the left avoids the unsigned wrap that hayLength - needleLength would give for a
    // needle longer than the haystack.
    for (size_t i = 0; i + needleLength <= hayLength; ++i) {
        size_t k = 0;
        while (k < needleLength && std::tolower(static_cast<unsigned char>(haystack[i + k])) ==
                                       std::tolower(static_cast<unsigned char>(needle[k])))
            ++k;
        if (k == needleLength) return static_cast<int>(i);
    }
    return -1;
}

bool LessNoCase(const std::string& a, const std::string& b) {
    // As the C library compares: up to the first NUL, letters folded.
    for (const char *x = a.c_str(), *y = b.c_str();; ++x, ++y) {
        const int cx = std::tolower(static_cast<unsigned char>(*x));
        const int cy = std::tolower(static_cast<unsigned char>(*y));
        // Equal strings reach the NUL together and give 0 < 0, false, as a strict ordering needs;
        // a prefix sorts first because its NUL is below any other character.
        if (cx != cy || cx == 0) return cx < cy;
    }
}

std::wstring CommaSeparatedNumber(int n) {
    if (n < 0) return std::wstring();
    const std::wstring digits = std::to_wstring(n);
    std::wstring out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the count of digits left is a multiple of three: 1234567 has 7
        // digits, so before indexes 1 and 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(L',');
        out.push_back(digits[i]);
    }
    return out;
}

std::wstring DecodeXmlEntities(const std::wstring& ws) {
    std::wstring out;
    out.reserve(ws.size());
    for (size_t i = 0; i < ws.size(); ++i) {
        if (ws[i] != L'&') {
            out.push_back(ws[i]);
            continue;
        }
        const size_t semicolon = ws.find(L';', i + 1);
        if (semicolon == std::wstring::npos) {
            out.push_back(L'&');
            continue;
        }
        const std::wstring name = ws.substr(i + 1, semicolon - i - 1);
        wchar_t c = L'&';
        if (name == L"lt") c = L'<';
        else if (name == L"amp") c = L'&';
        else if (name == L"gt") c = L'>';
        else if (name == L"quot") c = L'"';
        else if (name == L"apos") c = L'\'';
        else if (name == L"nbsp") c = L' ';
        else if (name == L"cr") c = L'\n';
        out.push_back(c);
        // The loop's own increment then steps past the semicolon. Output is not scanned again, so
        // an ampersand produced here cannot start another entity.
        i = semicolon;
    }
    return out;
}

}  // namespace Pyxa
