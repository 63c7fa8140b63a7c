#pragma once
// KrString: the foundation's byte string and the text operations every layer
// uses.
//
// KrString is a std::string (8-bit characters, explicit length) with the
// operations below as static companions: KrString::TrimRight(s, " \t\n\r").
// They accept any std::string.  Texts passed as `const char*` are
// NUL-terminated; positions are zero-based byte indexes and -1 means "not
// found".  Comparisons "NoCase" fold ASCII letters only.  A KrString is also
// what the program throws as a fatal message.
//
// Formatting takes the process-wide formatting mutex; failing to get it
// within its time-out raises the foundation error
// "!!! MUTEX_LOCK_FAILED_ON_VSPRINTF !!!".

#include <cstdarg>
#include <string>
#include <utility>

struct SaveStream;
namespace platform {
class Window;
}

#if defined(__GNUC__)
#define KR_PRINTF_FORMAT(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))
#else
#define KR_PRINTF_FORMAT(format_index, first_arg)
#endif

// The foundation's usual blank set.
inline constexpr const char* kBlanks = " \t\n\r";

class KrString : public std::string {
public:
    using std::string::string;
    using std::string::operator=;
    KrString() = default;
    KrString(const std::string& s) : std::string(s) {}  // NOLINT: implicit on purpose
    KrString(std::string&& s) : std::string(std::move(s)) {}  // NOLINT

    // --- Construction and concatenation -----------------------------------
    static KrString Concat(const std::string& a, const std::string& b);
    static KrString ConcatChars(const std::string& a, const char* b);
    static KrString PrefixChars(const char* a, const std::string& b);
    // n in decimal ("%d").
    static KrString FromInt(int n);
    static KrString Format(const char* format, ...) KR_PRINTF_FORMAT(1, 2);
    // Replaces the target's content with the formatted text.
    static void FormatTo(std::string& target, const char* format, ...) KR_PRINTF_FORMAT(2, 3);
    // Appends the formatted text to the target.
    static void AppendFormat(std::string& target, const char* format, ...) KR_PRINTF_FORMAT(2, 3);
    // The formatting core: `out` receives the formatted text.  Texts up to
    // 2048 characters are built on the stack, longer ones on the heap.
    static void FormatV(std::string& out, const char* format, va_list args) KR_PRINTF_FORMAT(2, 0);
    // The window's text up to its first NUL; empty for a window without text
    // or a null window.
    static KrString FromWindowText(const platform::Window* window);

    // --- Pieces (new strings; the source is unchanged) -----------------------
    // count characters from start; a negative count means to the end.
    static KrString Substr(const std::string& s, int start, int count);
    static KrString SubstrFrom(const std::string& s, int start);
    static KrString Left(const std::string& s, int n);
    // The last n characters; the whole string when n >= its length.
    static KrString Right(const std::string& s, int n);
    // A copy without the suffix when s ends with it (case-sensitive).
    static KrString WithoutSuffix(const std::string& s, const char* suffix);

    // --- Splitting (changes s, returns the piece) ------------------------------
    // From the front: returns the text before the first delimiter and removes
    // it and the delimiter from s.  From the back: returns the text after the
    // last delimiter and cuts s just before it.  No delimiter: returns all of
    // s and empties it.
    static KrString SplitOff(std::string& s, const char* delimiters, bool from_back = false);
    static KrString SplitOffAt(std::string& s, char delimiter);
    // When s begins with opener: the text up to the matching closer (nested
    // pairs counted, matched without regard to case), and s loses that whole
    // prefix.  Otherwise, or when unbalanced: empty, s unchanged.
    static KrString ExtractBalanced(std::string& s, const char* opener, const char* closer);
    // ExtractBalanced without changing the text.
    static KrString InsideBrackets(const std::string& s, const char* opener, const char* closer);

    // --- Search and tests -------------------------------------------------------
    static bool Contains(const std::string& s, const char* text);
    static bool ContainsChar(const std::string& s, char c);
    static int Find(const std::string& s, const char* text, int start = 0);
    // -1 when start is at or beyond the end.
    static int FindNoCase(const std::string& s, const char* text, int start = 0);
    // Position of the first character of s (as a C string) that is in the set.
    static int FindFirstOf(const std::string& s, const char* set);
    static int CountChar(const std::string& s, char c);
    // False for a null or empty prefix/suffix, an empty string, or a shorter one.
    static bool StartsWith(const std::string& s, const char* prefix);
    static bool StartsWithNoCase(const std::string& s, const char* prefix);
    static bool EndsWith(const std::string& s, const char* suffix);
    static bool EndsWithNoCase(const std::string& s, const char* suffix);
    // A null or empty text equals exactly the empty string; otherwise s (as a
    // C string) compared byte-wise / without regard to case.
    static bool Equals(const std::string& s, const char* text);
    static bool EqualsNoCase(const std::string& s, const char* text);
    friend bool operator==(const KrString& s, const char* text) { return Equals(s, text); }

    // --- Changes in place -------------------------------------------------------
    static void TrimLeft(std::string& s, const char* set);
    static void TrimRight(std::string& s, const char* set);
    static std::string& ToUpper(std::string& s);
    static std::string& ToLower(std::string& s);
    // Each space-separated word: first letter upper case, the rest lower case;
    // runs of spaces are kept.
    static KrString CapitalizeWords(const std::string& s);
    static void Reverse(std::string& s);
    static void RemoveAll(std::string& s, char c);
    // Every run of two or more c becomes one c.
    static void CollapseRuns(std::string& s, char c);
    // Appends the suffix unless s already ends with it.
    static void EnsureSuffix(std::string& s, const char* suffix);
    // Replaces every occurrence found by `find`; the search goes on after the
    // inserted replacement, which is never searched again.
    using FindOperation = int (*)(const std::string& s, const char* text, int start);
    static void ReplaceAllWith(std::string& s, const char* search, const char* replacement,
                               FindOperation find = &KrString::Find);
    static void ReplaceAll(std::string& s, const char* search, const char* replacement);

    // --- Conversion -------------------------------------------------------------
    // The text evaluated as a 32-bit integer expression; 0 for an empty text
    // and for every error.
    static int ToLong(const std::string& s);
    // The prepared text evaluated: a decimal number, the empty text, or one
    // of the evaluator's error texts.
    static KrString Evaluate(const std::string& s);

    // --- Save streams -----------------------------------------------------------
    // Saves or loads s as a 32-bit little-endian length and its bytes.  A
    // failed load (short read, negative length, or a length larger than the
    // bytes left in the stream) returns false and leaves s unchanged.
    static bool Serialize(std::string& s, SaveStream stream);
};

// Pointer to the first place in haystack where needle matches without regard
// to case; null when absent or when needle is longer.  An empty needle matches
// at the start of a non-empty haystack and nowhere in an empty one.
const char* FindNoCaseChars(const char* haystack, const char* needle);
