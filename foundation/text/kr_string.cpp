/*
 * Implements text operations that take plain std::string arguments and either return a new
 * KrString or change the argument in place. The printf-style functions all end in FormatV, which
 * formats under one process-wide mutex. The splitting functions consume their input: the piece is
 * returned and the rest stays in the string. Searches report positions as int with -1 for no
 * match, and the replacing loop takes such a search as a parameter. Comparisons without regard to
 * case share one ASCII folding.
 */
#include "foundation/text/kr_string.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/errors/foundation_error.h"
#include "foundation/threads/signals.h"
#include "platform/dialog.h"

namespace {

// Only A to Z change, whatever the locale; bytes above 127, such as parts of UTF-8 characters,
// pass through unchanged.
char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when the n bytes at a and b are equal without regard to case.
bool EqualNoCase(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

// Treats null like "", so callers can test a pointer before strlen or a search touches it.
bool IsEmptyText(const char* text) { return text == nullptr || *text == '\0'; }

// Formatted texts up to this many characters are built on the stack.
constexpr std::size_t kStackFormatLimit = 2048;

// Holds the process-wide formatting mutex; a failed wait is the foundation
// error, which never returns.
class FormatLock {
public:
    FormatLock() {
        if (!GetFormatMutex().Lock()) {
            RaiseFoundationError("!!! MUTEX_LOCK_FAILED_ON_VSPRINTF !!!", "KrString::FormatV", "");
        }
    }
    ~FormatLock() { GetFormatMutex().Unlock(); }
    // A copy would unlock the mutex a second time when destroyed.
    FormatLock(const FormatLock&) = delete;
    FormatLock& operator=(const FormatLock&) = delete;
};

}  // namespace

// --- Construction and concatenation ---------------------------------------

KrString KrString::Concat(const std::string& a, const std::string& b) { return KrString(a + b); }

KrString KrString::ConcatChars(const std::string& a, const char* b) {
    KrString result(a);
    if (b) result += b;
    return result;
}

KrString KrString::PrefixChars(const char* a, const std::string& b) {
    // Building a std::string from a null pointer is undefined, hence the substitute.
    KrString result(a ? a : "");
    result += b;
    return result;
}

KrString KrString::FromInt(int n) { return KrString(std::to_string(n)); }

KrString KrString::Format(const char* format, ...) {
    KrString result;
    va_list args;
    va_start(args, format);
    FormatV(result, format, args);
    va_end(args);
    return result;
}

// Replaces the old content. FormatV writes the target only after formatting is done, so an
// argument may point into the target's own text.
void KrString::FormatTo(std::string& target, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(target, format, args);
    va_end(args);
}

void KrString::AppendFormat(std::string& target, const char* format, ...) {
    // FormatV overwrites its output, so the new text is built apart and then appended.
    std::string text;
    va_list args;
    va_start(args, format);
    FormatV(text, format, args);
    va_end(args);
    target += text;
}

// Formats in two passes: the first only measures, the second writes into a buffer known to be
// large enough. Up to 2048 characters use the stack buffer, whose extra byte holds the terminator;
// 2049 or more go to the heap. A null format counts as empty, and a formatting error leaves the
// output empty.
void KrString::FormatV(std::string& out, const char* format, va_list args) {
    if (!format) format = "";
    char stack_buffer[kStackFormatLimit + 1];
    std::unique_ptr<char[]> heap_buffer;
    const char* text = stack_buffer;
    std::size_t length = 0;
    {
        FormatLock lock;
        va_list measure;
        // vsnprintf uses up the list it is given, so measuring works on a copy and args stays
        // fresh for the second pass.
        va_copy(measure, args);
        const int n = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        length = n > 0 ? static_cast<std::size_t>(n) : 0;
        char* buffer = stack_buffer;
        if (length > kStackFormatLimit) {
            heap_buffer.reset(new char[length + 1]);
            buffer = heap_buffer.get();
        }
        if (n >= 0) {
            std::vsnprintf(buffer, length + 1, format, args);
        } else {
            buffer[0] = '\0';
        }
        text = buffer;
    }
    // The heap buffer is declared outside the locked block, so it is still alive here, after the
    // mutex has been released. Passing the length also keeps zero bytes written by %c.
    out.assign(text, length);
}

KrString KrString::FromWindowText(const platform::Window* window) {
    if (!window || window->GetText().empty()) return KrString();
    return KrString(window->GetText().c_str());
}

// --- Pieces ------------------------------------------------------------------

KrString KrString::Substr(const std::string& s, int start, int count) {
    // A negative start moves to 0 without shortening count. A start at or past the end gives an
    // empty result, where std::string::substr would throw for one past the end. A negative count
    // means up to the end, and too large a count is cut: ("abc", 1, 9) gives "bc".
    if (start < 0) start = 0;
    if (static_cast<std::size_t>(start) >= s.size()) return KrString();
    if (count < 0) return KrString(s.substr(static_cast<std::size_t>(start)));
    return KrString(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

KrString KrString::SubstrFrom(const std::string& s, int start) { return Substr(s, start, -1); }

KrString KrString::Left(const std::string& s, int n) {
    if (n <= 0) return KrString();
    return KrString(s.substr(0, static_cast<std::size_t>(n)));
}

KrString KrString::Right(const std::string& s, int n) {
    if (n <= 0) return KrString();
    // Without this test the subtraction below would wrap around for n larger than the size.
    if (static_cast<std::size_t>(n) >= s.size()) return KrString(s);
    return KrString(s.substr(s.size() - static_cast<std::size_t>(n)));
}

KrString KrString::WithoutSuffix(const std::string& s, const char* suffix) {
    // EndsWith is false for a null or empty suffix, so strlen below never sees null.
    if (!EndsWith(s, suffix)) return KrString(s);
    return KrString(s.substr(0, s.size() - std::strlen(suffix)));
}

// --- Splitting ----------------------------------------------------------------

KrString KrString::SplitOff(std::string& s, const char* delimiters, bool from_back) {
    // Cuts at one delimiter, which is dropped. "a,b,c" gives "a" and leaves "b,c" from the front,
    // or gives "c" and leaves "a,b" from the back. Without a delimiter the whole text is the piece
    // and s becomes empty. Neighbouring delimiters yield empty pieces, so an empty result doesn't
    // mean the end; look at s for that.
    const char* set = delimiters ? delimiters : "";
    const std::size_t p = from_back ? s.find_last_of(set) : s.find_first_of(set);
    KrString piece;
    if (p == std::string::npos || *set == '\0') {
        piece = s;
        s.clear();
    } else if (from_back) {
        piece = s.substr(p + 1);
        s.erase(p);
    } else {
        piece = s.substr(0, p);
        s.erase(0, p + 1);
    }
    return piece;
}

KrString KrString::SplitOffAt(std::string& s, char delimiter) {
    const char set[2] = {delimiter, '\0'};
    return SplitOff(s, set, false);
}

KrString KrString::InsideBrackets(const std::string& s, const char* opener, const char* closer) {
    // ExtractBalanced erases what it reads, so it works on a copy and the caller's text stays
    // whole.
    std::string copy(s);
    return ExtractBalanced(copy, opener, closer);
}

// Takes a bracketed part off the front of s and returns its inside. For "(a(b))c" the depth goes
// 1, 2, 1, 0, the result is "a(b)" and s keeps "c". The first opener must match in case; later
// openers and closers need not. If s doesn't start with the opener or the brackets don't balance,
// the result is empty and s is unchanged, whereas "()" also gives an empty result but is removed
// from s.
KrString KrString::ExtractBalanced(std::string& s, const char* opener, const char* closer) {
    if (IsEmptyText(opener) || IsEmptyText(closer) || !StartsWith(s, opener)) return KrString();
    const std::size_t open_len = std::strlen(opener);
    const std::size_t close_len = std::strlen(closer);
    std::size_t pos = open_len;
    int depth = 1;
    while (depth > 0 && pos < s.size()) {
        // The opener is tried first, so a closer with the same text would never be recognised and
        // the depth could not fall.
        if (pos + open_len <= s.size() && EqualNoCase(s.data() + pos, opener, open_len)) {
            ++depth;
            pos += open_len;
        } else if (pos + close_len <= s.size() && EqualNoCase(s.data() + pos, closer, close_len)) {
            --depth;
            pos += close_len;
        } else {
            ++pos;
        }
    }
    if (depth > 0) return KrString();
    KrString inner(s.substr(open_len, pos - close_len - open_len));
    s.erase(0, pos);
    return inner;
}

// --- Search and tests ---------------------------------------------------------

bool KrString::Contains(const std::string& s, const char* text) {
    // An empty search text counts as contained in any string, but null does not.
    return text != nullptr && s.find(text) != std::string::npos;
}

bool KrString::ContainsChar(const std::string& s, char c) { return s.find(c) != std::string::npos; }

int KrString::Find(const std::string& s, const char* text, int start) {
    if (!text) return -1;
    // Here a negative start is moved to 0, whereas FindNoCase answers it with -1.
    if (start < 0) start = 0;
    const std::size_t p = s.find(text, static_cast<std::size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int KrString::FindNoCase(const std::string& s, const char* text, int start) {
    if (!text || start < 0 || static_cast<std::size_t>(start) >= s.size()) return -1;
    const char* from = s.c_str() + start;
    const char* hit = FindNoCaseChars(from, text);
    // The hit points into the same buffer as s.c_str(), so the difference is an index from the
    // start of s, not from start.
    return hit ? static_cast<int>(hit - s.c_str()) : -1;
}

const char* FindNoCaseChars(const char* haystack, const char* needle) {
    if (!haystack || !needle) return nullptr;
    const std::size_t hay_len = std::strlen(haystack);
    const std::size_t needle_len = std::strlen(needle);
    if (needle_len > hay_len) return nullptr;
    // An empty needle matches at the front of a non-empty haystack only.
    if (needle_len == 0) return hay_len > 0 ? haystack : nullptr;
    for (std::size_t i = 0; i + needle_len <= hay_len; ++i) {
        if (EqualNoCase(haystack + i, needle, needle_len)) return haystack + i;
    }
    return nullptr;
}

int KrString::FindFirstOf(const std::string& s, const char* set) {
    if (IsEmptyText(set)) return -1;
    const char* text = s.c_str();
    // strcspn stops at the first character of the set or at the terminator; landing on the
    // terminator means none was found.
    const std::size_t p = std::strcspn(text, set);
    return text[p] == '\0' ? -1 : static_cast<int>(p);
}

int KrString::CountChar(const std::string& s, char c) {
    int count = 0;
    for (const char* p = s.c_str(); *p; ++p) {
        if (*p == c) ++count;
    }
    return count;
}

bool KrString::StartsWith(const std::string& s, const char* prefix) {
    // An empty prefix is no match here, unlike the usual convention; the three related tests below
    // follow the same rule.
    if (IsEmptyText(prefix) || s.empty()) return false;
    const std::size_t n = std::strlen(prefix);
    return s.size() >= n && s.compare(0, n, prefix) == 0;
}

bool KrString::StartsWithNoCase(const std::string& s, const char* prefix) {
    if (IsEmptyText(prefix) || s.empty()) return false;
    const std::size_t n = std::strlen(prefix);
    return s.size() >= n && EqualNoCase(s.data(), prefix, n);
}

bool KrString::EndsWith(const std::string& s, const char* suffix) {
    if (IsEmptyText(suffix) || s.empty()) return false;
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool KrString::EndsWithNoCase(const std::string& s, const char* suffix) {
    if (IsEmptyText(suffix) || s.empty()) return false;
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && EqualNoCase(s.data() + s.size() - n, suffix, n);
}

bool KrString::Equals(const std::string& s, const char* text) {
    // Null equals the empty text, and the comparison ends at the first zero byte.
    return std::strcmp(s.c_str(), text ? text : "") == 0;
}

bool KrString::EqualsNoCase(const std::string& s, const char* text) {
    const char* a = s.c_str();
    const char* b = text ? text : "";
    for (; *a && *b; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b)) return false;
    }
    // True only when both texts ended together: for "ab" and "abc" this compares the terminator
    // with 'c'.
    return *a == *b;
}

// --- Changes in place ---------------------------------------------------------

void KrString::TrimLeft(std::string& s, const char* set) {
    if (IsEmptyText(set)) return;
    const std::size_t p = s.find_first_not_of(set);
    // When the text consists only of characters from the set, nothing is found and all of it goes.
    s.erase(0, p == std::string::npos ? s.size() : p);
}

void KrString::TrimRight(std::string& s, const char* set) {
    if (IsEmptyText(set)) return;
    const std::size_t p = s.find_last_not_of(set);
    s.erase(p == std::string::npos ? 0 : p + 1);
}

std::string& KrString::ToUpper(std::string& s) {
    for (char& c : s) c = UpperCase(c);
    return s;
}

std::string& KrString::ToLower(std::string& s) {
    for (char& c : s) c = FoldCase(c);
    return s;
}

// Only a blank starts a new word, and the other letters are lowered: "hELLO wORLD-x" becomes
// "Hello World-x".
KrString KrString::CapitalizeWords(const std::string& s) {
    KrString result;
    result.reserve(s.size());
    bool word_start = true;
    for (char c : s) {
        if (c == ' ') {
            result += c;
            word_start = true;
        } else {
            result += word_start ? UpperCase(c) : FoldCase(c);
            word_start = false;
        }
    }
    return result;
}

void KrString::Reverse(std::string& s) { std::string(s.rbegin(), s.rend()).swap(s); }

// Copying the kept characters takes one pass, where erasing them singly would shift the rest each
// time.
void KrString::RemoveAll(std::string& s, char c) {
    std::string out;
    out.reserve(s.size());
    for (char x : s) {
        if (x != c) out += x;
    }
    s.swap(out);
}

void KrString::CollapseRuns(std::string& s, char c) {
    std::string out;
    out.reserve(s.size());
    for (char x : s) {
        // Compares with the last character kept, so any run of c shrinks to one while repeats of
        // other characters stay.
        if (x == c && !out.empty() && out.back() == c) continue;
        out += x;
    }
    s.swap(out);
}

void KrString::EnsureSuffix(std::string& s, const char* suffix) {
    if (!suffix) return;
    // EndsWith is false for an empty suffix as well, but appending that changes nothing.
    if (!EndsWith(s, suffix)) s += suffix;
}

// The finder must return the index of a match at or after the given start, or a negative number.
// The search resumes behind the inserted text, so a replacement may contain the search text: "-"
// to "+-" turns "2-3" into "2+-3" and ends. Matches that form across a deletion from earlier
// characters are not seen: removing "ab" from "aabb" leaves "ab".
void KrString::ReplaceAllWith(std::string& s, const char* search, const char* replacement, FindOperation find) {
    if (IsEmptyText(search) || replacement == nullptr || find == nullptr) return;
    const std::size_t search_len = std::strlen(search);
    const std::size_t replacement_len = std::strlen(replacement);
    int pos = find(s, search, 0);
    while (pos >= 0) {
        s.replace(static_cast<std::size_t>(pos), search_len, replacement);
        const std::size_t next = static_cast<std::size_t>(pos) + replacement_len;
        if (next >= s.size()) break;
        pos = find(s, search, static_cast<int>(next));
    }
}

void KrString::ReplaceAll(std::string& s, const char* search, const char* replacement) {
    ReplaceAllWith(s, search, replacement, &KrString::Find);
}
