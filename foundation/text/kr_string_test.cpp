/*
 * The tests call the static text operations on short literals and compare the returned piece or
 * the changed string with the expected text. Most in-place tests reuse one string, so an
 * expectation may depend on what the previous call left in it. Three tests deal with formatting
 * under shared conditions: one crosses the stack buffer limit, one holds the process-wide
 * formatting mutex while another thread formats, and one abandons that mutex in a child process.
 * The child keeps the abandoned mutex and the fatal exit away from the other tests.
 */
#include "foundation/text/kr_string.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "foundation/errors/foundation_error.h"
#include "foundation/threads/signals.h"
#include "platform/dialog.h"

namespace {

TEST(KrStringTest, Concatenation) {
    EXPECT_EQ(KrString::Concat("ab", "cd"), "abcd");
    EXPECT_EQ(KrString::ConcatChars("ab", "cd"), "abcd");
    EXPECT_EQ(KrString::ConcatChars("ab", nullptr), "ab");
    EXPECT_EQ(KrString::PrefixChars("ab", "cd"), "abcd");
    EXPECT_EQ(KrString::FromInt(-42), "-42");
    EXPECT_EQ(KrString::FromInt(0), "0");
}

TEST(KrStringTest, Formatting) {
    EXPECT_EQ(KrString::Format("%d-%s-%02x", 7, "x", 10), "7-x-0a");
    KrString s("old");
    KrString::FormatTo(s, "%s!", "new");
    EXPECT_EQ(s, "new!");
    KrString::AppendFormat(s, "%d", 5);
    EXPECT_EQ(s, "new!5");
    EXPECT_EQ(KrString::Format("%s", ""), "");
}

TEST(KrStringTest, FormattingAroundTheStackLimitGivesTheSameText) {
    // 2047 and 2048 characters still fit the stack path, while 2049 and 10000 need the heap, so an
    // off-by-one at the limit shows up as a cut or damaged text.
    for (std::size_t n : {2047u, 2048u, 2049u, 10000u}) {
        const std::string expected(n, 'q');
        EXPECT_EQ(KrString::Format("%s", expected.c_str()), expected) << n;
        // The star takes the field width from an int argument, hence the cast. A one-character
        // argument is padded to n, so the long result comes from the format itself and not from a
        // long input.
        EXPECT_EQ(KrString::Format("%*s", static_cast<int>(n), "q").size(), n);
    }
}

TEST(KrStringTest, FormattingWaitsForTheFormatMutex) {
    MXLOCK& mutex = GetFormatMutex();
    // The test stops here if the lock fails, because without ownership the formatter would not be
    // held back and the later checks would mean nothing.
    ASSERT_TRUE(mutex.Lock());
    std::atomic<bool> done{false};
    KrString result;
    std::thread formatter([&] {
        // The result is written before the flag is set, and the main thread reads it only after
        // the join, so the plain string needs no lock of its own.
        result = KrString::Format("%d", 12);
        done = true;
    });
    // The yields give the formatter a chance to reach the mutex. It cannot finish while this
    // thread is the owner, so the flag must still be false however the threads are scheduled.
    for (int i = 0; i < 20 && !done; ++i) std::this_thread::yield();
    EXPECT_FALSE(done);
    // The unlock has to come before the join; otherwise this thread would wait for a formatter
    // that is itself waiting for the mutex.
    mutex.Unlock();
    formatter.join();
    EXPECT_EQ(result, "12");
}

TEST(KrStringDeathTest, FailedWaitForTheFormatMutexRaisesTheFoundationError) {
    // The threadsafe style starts the child by running the test binary again instead of continuing
    // from a bare fork, which suits a statement that creates threads and takes a mutex.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A thread that ends owning the mutex abandons it, and an
            // abandoned wait counts as failed: no need to sit out the time-out.
            std::thread([] { GetFormatMutex().Lock(); }).join();
            FatalErrorGuard guard([](const FatalErrorInfo& info) {
                // The death test matches its pattern against stderr, so the handler prints the
                // three fields there, with separators that show where each one ends.
                std::fprintf(stderr, "[%s|%s|%s]\n", info.message, info.function, info.detail);
                // Code 3 tells the raised error apart from the exit with 0 below, which is reached
                // only when formatting returns normally.
                std::_Exit(3);
            });
            KrString::Format("%d", 1);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(3), "\\[!!! MUTEX_LOCK_FAILED_ON_VSPRINTF !!!\\|KrString::FormatV\\|\\]");
}

TEST(KrStringTest, FromWindowText) {
    platform::Window window;
    EXPECT_EQ(KrString::FromWindowText(&window), "");
    window.SetText("Player 1");
    EXPECT_EQ(KrString::FromWindowText(&window), "Player 1");
    // The explicit length 8 (3 + 1 + 4) carries the embedded NUL into the window text; built from
    // the bare literal, the string would already end after "cut".
    window.SetText(std::string("cut\0here", 8));
    EXPECT_EQ(KrString::FromWindowText(&window), "cut");
    EXPECT_EQ(KrString::FromWindowText(nullptr), "");
}

TEST(KrStringTest, Pieces) {
    EXPECT_EQ(KrString::Substr("abcdef", 2, -1), "cdef");
    EXPECT_EQ(KrString::Substr("abcdef", 2, 2), "cd");
    // A start beyond the end gives an empty piece, where std::string::substr would throw
    // std::out_of_range.
    EXPECT_EQ(KrString::Substr("abcdef", 9, 2), "");
    EXPECT_EQ(KrString::SubstrFrom("abcdef", 4), "ef");
    EXPECT_EQ(KrString::Left("abc", 2), "ab");
    EXPECT_EQ(KrString::Left("abc", 5), "abc");
    EXPECT_EQ(KrString::Right("abc", 5), "abc");
    EXPECT_EQ(KrString::Right("abc", 2), "bc");
    EXPECT_EQ(KrString::WithoutSuffix("file.txt", ".txt"), "file");
    EXPECT_EQ(KrString::WithoutSuffix("file.txt", ".TXT"), "file.txt");
    EXPECT_EQ(KrString::WithoutSuffix("file.txt", nullptr), "file.txt");
}

TEST(KrStringTest, SplitOff) {
    std::string s = "a,b,c";
    EXPECT_EQ(KrString::SplitOff(s, ","), "a");
    EXPECT_EQ(s, "b,c");
    s = "a,b,c";
    // From the back, the comma at index 3 is the delimiter: "c" is returned and s keeps the three
    // bytes before it, including the first comma.
    EXPECT_EQ(KrString::SplitOff(s, ",", true), "c");
    EXPECT_EQ(s, "a,b");
    s = "abc";
    // Handing out the rest and emptying s lets a caller split in a loop until s is empty and still
    // receive the last piece.
    EXPECT_EQ(KrString::SplitOff(s, ","), "abc");
    EXPECT_EQ(s, "");
    s = "k=v";
    EXPECT_EQ(KrString::SplitOffAt(s, '='), "k");
    EXPECT_EQ(s, "v");
}

TEST(KrStringTest, ExtractBalanced) {
    std::string s = "{a{b}c}rest";
    // The nesting depth goes 1 at index 0, 2 at index 2, 1 at index 4 and 0 at index 6. The piece
    // is therefore bytes 1 to 5, and s continues from index 7.
    EXPECT_EQ(KrString::ExtractBalanced(s, "{", "}"), "a{b}c");
    EXPECT_EQ(s, "rest");

    s = "(a(b";
    // The depth reaches 2 and never returns to 0, so the text must stay whole, including its
    // opener.
    EXPECT_EQ(KrString::ExtractBalanced(s, "(", ")"), "");
    EXPECT_EQ(s, "(a(b");

    s = "x(a)";
    EXPECT_EQ(KrString::ExtractBalanced(s, "(", ")"), "");
    EXPECT_EQ(s, "x(a)");

    s = "<B>in<b>ner</B></b>tail";
    // The lower-case tag counts as a nested opener and the first closer only ends that one; the
    // lower-case closer then ends the outer pair. The inner tags stay in the piece as they were
    // written.
    EXPECT_EQ(KrString::ExtractBalanced(s, "<B>", "</B>"), "in<b>ner</B>");
    EXPECT_EQ(s, "tail");

    EXPECT_EQ(KrString::InsideBrackets("(1,2)x", "(", ")"), "1,2");
}

TEST(KrStringTest, Search) {
    EXPECT_TRUE(KrString::Contains("hello", "ell"));
    EXPECT_FALSE(KrString::Contains("hello", "ELL"));
    EXPECT_FALSE(KrString::Contains("hello", nullptr));
    EXPECT_TRUE(KrString::ContainsChar("hello", 'o'));
    EXPECT_EQ(KrString::Find("abcabc", "bc", 0), 1);
    // The result counts from the beginning of the string, not from the start position: searching
    // from 2 gives 4, not 2.
    EXPECT_EQ(KrString::Find("abcabc", "bc", 2), 4);
    EXPECT_EQ(KrString::Find("abcabc", "x", 0), -1);
    EXPECT_EQ(KrString::FindNoCase("abcABC", "BC", 2), 4);
    EXPECT_EQ(KrString::FindNoCase("abc", "a", 3), -1);
    EXPECT_EQ(KrString::FindFirstOf("key = value", "=:"), 4);
    EXPECT_EQ(KrString::FindFirstOf("key", "=:"), -1);
    EXPECT_EQ(KrString::CountChar("a,b,,c", ','), 3);
    EXPECT_EQ(KrString::CountChar("", ','), 0);
}

TEST(KrStringTest, FindNoCaseChars) {
    const char* hay = "Hello World";
    // The result points into the haystack itself, so its offset can be compared directly.
    EXPECT_EQ(FindNoCaseChars(hay, "WORLD"), hay + 6);
    EXPECT_EQ(FindNoCaseChars(hay, "xyz"), nullptr);
    EXPECT_EQ(FindNoCaseChars("ab", "abc"), nullptr);
    EXPECT_EQ(FindNoCaseChars(hay, ""), hay);
    EXPECT_EQ(FindNoCaseChars("", ""), nullptr);
}

TEST(KrStringTest, PrefixSuffixAndEquality) {
    EXPECT_FALSE(KrString::StartsWith("", ""));
    EXPECT_FALSE(KrString::StartsWith("abc", nullptr));
    EXPECT_TRUE(KrString::StartsWith("abc", "ab"));
    EXPECT_FALSE(KrString::StartsWith("abc", "AB"));
    EXPECT_TRUE(KrString::StartsWithNoCase("abc", "AB"));
    EXPECT_FALSE(KrString::EndsWith("ab", "abc"));
    EXPECT_TRUE(KrString::EndsWith("abc", "bc"));
    EXPECT_TRUE(KrString::EndsWithNoCase("abc", "BC"));
    EXPECT_FALSE(KrString::EndsWith("abc", ""));

    EXPECT_TRUE(KrString::Equals("", nullptr));
    EXPECT_TRUE(KrString::Equals("", ""));
    EXPECT_FALSE(KrString::Equals("a", ""));
    EXPECT_TRUE(KrString::Equals("abc", "abc"));
    EXPECT_TRUE(KrString::EqualsNoCase("Section", "SECTION"));
    EXPECT_FALSE(KrString::EqualsNoCase("Section", "SECTIONS"));
    EXPECT_TRUE(KrString("abc") == "abc");
    EXPECT_FALSE(KrString("abc") == "ABC");
    // The cast gives the null the type const char*, so the comparison goes through Equals, which
    // treats null as the empty text; std::string's own comparison needs a non-null pointer.
    EXPECT_TRUE(KrString() == static_cast<const char*>(nullptr));
}

TEST(KrStringTest, ChangesInPlace) {
    std::string s = "x \t\r\n";
    KrString::TrimRight(s, kBlanks);
    EXPECT_EQ(s, "x");
    s = "   ";
    KrString::TrimLeft(s, kBlanks);
    EXPECT_EQ(s, "");
    s = "  y ";
    KrString::TrimLeft(s, kBlanks);
    EXPECT_EQ(s, "y ");

    s = "MiXed 1";
    EXPECT_EQ(KrString::ToUpper(s), "MIXED 1");
    // s is already "MIXED 1" here, since ToUpper changed it in place.
    EXPECT_EQ(KrString::ToLower(s), "mixed 1");

    EXPECT_EQ(KrString::CapitalizeWords("ab  cD"), "Ab  Cd");
    EXPECT_EQ(KrString::CapitalizeWords("hELLO wORLD"), "Hello World");
    EXPECT_EQ(KrString::CapitalizeWords(""), "");

    s = "abc";
    KrString::Reverse(s);
    EXPECT_EQ(s, "cba");
    s = "a-b-c";
    KrString::RemoveAll(s, '-');
    EXPECT_EQ(s, "abc");
}

TEST(KrStringTest, CollapseRunsAndSuffix) {
    std::string s = "a//b///c";
    KrString::CollapseRuns(s, '/');
    EXPECT_EQ(s, "a/b/c");
    s = "/x";
    KrString::CollapseRuns(s, '/');
    EXPECT_EQ(s, "/x");

    s = "dir";
    KrString::EnsureSuffix(s, "\\");
    EXPECT_EQ(s, "dir\\");
    // A second call must change nothing, so callers need not check for the suffix first.
    KrString::EnsureSuffix(s, "\\");
    EXPECT_EQ(s, "dir\\");
    s = "";
    KrString::EnsureSuffix(s, "\\");
    EXPECT_EQ(s, "\\");
    KrString::EnsureSuffix(s, nullptr);
    EXPECT_EQ(s, "\\");
}

TEST(KrStringTest, ReplaceAll) {
    std::string s = "aaaa";
    // The search resumes behind each inserted "a": the pair at 0 becomes "a", then the pair at 1
    // does, leaving "aa". Searching again from the front would shrink the text to "a".
    KrString::ReplaceAll(s, "aa", "a");
    EXPECT_EQ(s, "aa");
    s = "a.b.c";
    // The replacement contains the search text, so a search that looked at inserted text again
    // would never end.
    KrString::ReplaceAll(s, ".", "..");
    EXPECT_EQ(s, "a..b..c");
    s = "One one ONE";
    KrString::ReplaceAllWith(s, "one", "1", &KrString::FindNoCase);
    EXPECT_EQ(s, "1 1 1");
    s = "abc";
    // An empty search text and a null replacement both leave the string alone; one shared
    // expectation below covers the two calls.
    KrString::ReplaceAll(s, "", "x");
    KrString::ReplaceAll(s, "b", nullptr);
    EXPECT_EQ(s, "abc");
}

}  // namespace
