/*
 * Checks the exact bytes that values, strings, counts and raw blocks leave in a file, and how
 * loads answer damaged or short input. The fixture opens streams in a temporary folder, and
 * writing tests end their stream in an inner block before they read the file back. The global new
 * and delete are replaced for the whole binary, so that a probe can record the largest request on
 * its thread and show that a refused length never asked for a large buffer.
 */
#include "foundation/files/save_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "platform/testing/temp_dir.h"

// Records the largest single allocation made while a probe is armed on the
// calling thread, so a test can show that damaged lengths are refused before
// any large allocation.  Every other allocation of the binary passes through
// unchanged.
namespace {
// Constant initialisers make these usable by operator new even for allocations that run before
// main.
thread_local bool g_probe_armed = false;
thread_local std::size_t g_probe_largest = 0;
}  // namespace

// The standard array and nothrow forms end up in this function by default, so the nothrow char
// buffer in KrString::Serialize is measured too.
void* operator new(std::size_t size) {
    if (g_probe_armed && size > g_probe_largest) g_probe_largest = size;
    // malloc may return null for size 0, which would be taken for a lack of memory, so at least
    // one byte is asked for.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// These replace the global pair, so free matches the malloc above; the
// optimiser's inlining makes GCC see only the free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// Compilers may call the sized form instead, so it has to match the malloc as well.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using kr_testing::TempDir;

// Measures from its construction to the end of its scope. Use one at a time per thread: a second
// probe would reset the record and disarm the first when it ends.
class AllocationProbe {
public:
    AllocationProbe() {
        g_probe_largest = 0;
        g_probe_armed = true;
    }
    ~AllocationProbe() { g_probe_armed = false; }
    std::size_t Largest() const { return g_probe_largest; }
};

class SaveStreamTest : public ::testing::Test {
protected:
    // A stream on a file holding exactly these bytes, positioned at 0.
    SaveStream LoadFrom(const std::string& bytes) {
        // Each call rewrites the same file, so finish reading one loaded stream before asking for
        // the next.
        const std::string path = dir_.Write("load.sav", bytes);
        return SaveStream(OpenFileObject(kOpenReadOnly, path), true);
    }
    SaveStream WriteTo(const std::string& name) {
        FileHandle f = OpenFileObject(kOpenReadWrite, dir_ / name);
        KrFileLockedReopenForWrite(f);
        return SaveStream(f, false);
    }
    std::string Contents(const std::string& name) {
        return TempDir::Read(dir_ / name);
    }

    TempDir dir_;
};

TEST_F(SaveStreamTest, StringRecordLayout) {
    {
        // The inner block destroys the stream and its handle before the file is read.
        SaveStream out = WriteTo("s.sav");
        std::string abc = "abc", empty;
        EXPECT_TRUE(KrString::Serialize(abc, out));
        EXPECT_TRUE(Kr::SerializeString(empty, out));
    }
    // The explicit length keeps the zero bytes: 4 + 3 + 4 = 11. The literal is split because a hex
    // escape would swallow the "abc" after it as more hex digits.
    EXPECT_EQ(Contents("s.sav"), std::string("\x03\x00\x00\x00" "abc" "\x00\x00\x00\x00", 11));

    SaveStream in = LoadFrom(Contents("s.sav"));
    // The old texts tell the outcomes apart: a stored empty string clears its target, while the
    // failed third load leaves "abc" in place.
    std::string a = "old", b = "old";
    EXPECT_TRUE(KrString::Serialize(a, in));
    EXPECT_TRUE(KrString::Serialize(b, in));
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "");
    EXPECT_FALSE(KrString::Serialize(a, in));  // nothing left
    EXPECT_EQ(a, "abc");
}

TEST_F(SaveStreamTest, StringLoadStopsAtTheFirstNul) {
    // The length 4 covers the zero byte and the two letters after it, yet only the text before it
    // arrives.
    SaveStream in = LoadFrom(std::string("\x04\x00\x00\x00" "a\0bc", 8));
    std::string s;
    EXPECT_TRUE(KrString::Serialize(s, in));
    EXPECT_EQ(s, "a");
}

TEST_F(SaveStreamTest, DamagedStringLengthsAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The rows stop at different checks. The first two lengths are negative as signed numbers, the
    // next two are positive but exceed the bytes left (the fourth by just one), and the last
    // stream ends inside the length itself.
    const Case cases[] = {
        {"negative", std::string("\xFF\xFF\xFF\xFF" "abc", 7)},
        {"2^31", std::string("\x00\x00\x00\x80" "abcdefgh", 12)},
        {"2^31 - 1", std::string("\xFF\xFF\xFF\x7F" "abcdefgh", 12)},
        {"one more than left", std::string("\x04\x00\x00\x00" "abc", 7)},
        {"short length", std::string("\x03\x00", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveStream in = LoadFrom(c.bytes);
        std::string s = "kept";
        // Armed only after the stream and the string exist, so their own allocations are not
        // counted.
        AllocationProbe probe;
        EXPECT_FALSE(KrString::Serialize(s, in));
        EXPECT_LT(probe.Largest(), 4096u);
        EXPECT_EQ(s, "kept");
    }
    // The probe does see a real string's buffer.
    SaveStream in = LoadFrom(std::string("\x88\x13\x00\x00", 4) + std::string(5000, 'q'));
    std::string s;
    AllocationProbe probe;
    EXPECT_TRUE(KrString::Serialize(s, in));
    // The length bytes 88 13 are 0x1388, or 5000, and the loader asks for one byte more. Without
    // this check the limits above would also pass with a probe that records nothing.
    EXPECT_GE(probe.Largest(), 5000u);
}

TEST_F(SaveStreamTest, FixedWidthValuesAreLittleEndian) {
    {
        SaveStream out = WriteTo("v.sav");
        std::int8_t i8 = -2;
        std::uint16_t u16 = 0x1234;
        std::int32_t i32 = -2;
        std::uint32_t u32 = 0xA1B2C3D4;
        std::int64_t i64 = 0x0102030405060708;
        bool flag = true;
        float f = 1.0f;
        double d = -2.0;
        EXPECT_TRUE(Kr::SerializeValue(i8, out));
        EXPECT_TRUE(Kr::SerializeValue(u16, out));
        EXPECT_TRUE(Kr::SerializeValue(i32, out));
        EXPECT_TRUE(Kr::SerializeValue(u32, out));
        EXPECT_TRUE(Kr::SerializeValue(i64, out));
        EXPECT_TRUE(Kr::SerializeValue(flag, out));
        EXPECT_TRUE(Kr::SerializeValue(f, out));
        EXPECT_TRUE(Kr::SerializeValue(d, out));
    }
    // One literal per value, in the order written: 1 + 2 + 4 + 4 + 8 + 1 + 4 + 8 = 32 bytes. The
    // negative integers show two's complement, and the sign of -2.0 sits in the last byte, C0.
    const std::string expected("\xFE" "\x34\x12" "\xFE\xFF\xFF\xFF" "\xD4\xC3\xB2\xA1"
                               "\x08\x07\x06\x05\x04\x03\x02\x01" "\x01" "\x00\x00\x80\x3F"
                               "\x00\x00\x00\x00\x00\x00\x00\xC0",
                               32);
    EXPECT_EQ(Contents("v.sav"), expected);

    SaveStream in = LoadFrom(expected);
    std::int8_t i8 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    bool flag = false;
    float f = 0;
    double d = 0;
    // && runs from left to right, so the values are read in the order they were stored, and the
    // first failure stops the rest.
    EXPECT_TRUE(Kr::SerializeValue(i8, in) && Kr::SerializeValue(u16, in) && Kr::SerializeValue(i32, in) &&
                Kr::SerializeValue(u32, in) && Kr::SerializeValue(i64, in) && Kr::SerializeValue(flag, in) &&
                Kr::SerializeValue(f, in) && Kr::SerializeValue(d, in));
    EXPECT_EQ(i8, -2);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(u32, 0xA1B2C3D4u);
    EXPECT_EQ(i64, 0x0102030405060708);
    EXPECT_TRUE(flag);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, -2.0);

    // All 32 bytes are used up, so this load fails at the end of the stream.
    std::uint32_t untouched = 7;
    EXPECT_FALSE(Kr::SerializeValue(untouched, in));
    EXPECT_EQ(untouched, 7u);
}

TEST_F(SaveStreamTest, CountsAreCheckedAgainstTheBytesLeft) {
    // After the count's four bytes, 8 are left, which two elements of 4 fill exactly; the next
    // stream claims three, or 12 bytes, and is refused.
    SaveStream in = LoadFrom(std::string("\x02\x00\x00\x00" "abcdefgh", 12));
    EXPECT_EQ(Kr::SaveStreamBytesLeft(in), 12u);
    std::int32_t count = -1;
    EXPECT_TRUE(Kr::SerializeCount(count, 4, in));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Kr::SaveStreamBytesLeft(in), 8u);

    SaveStream too_many = LoadFrom(std::string("\x03\x00\x00\x00" "abcdefgh", 12));
    count = -1;
    EXPECT_FALSE(Kr::SerializeCount(count, 4, too_many));
    EXPECT_EQ(count, -1);

    SaveStream negative = LoadFrom(std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_FALSE(Kr::SerializeCount(count, 1, negative));
}

TEST_F(SaveStreamTest, RawBlocksAndClosedStreams) {
    {
        SaveStream out = WriteTo("b.sav");
        char block[3] = {'x', 'y', 'z'};
        EXPECT_TRUE(Kr::SerializeBytes(block, 3, out));
        // A block of size 0 reports success and adds nothing, as the contents below show.
        EXPECT_TRUE(Kr::SerializeBytes(block, 0, out));
    }
    EXPECT_EQ(Contents("b.sav"), "xyz");

    // Opening a missing file for reading still gives a handle that can be passed on; loads through
    // it fail and leave their targets alone.
    SaveStream closed(OpenFileObject(kOpenReadOnly, dir_ / "none.sav"), true);
    std::int32_t v = 1;
    std::string s = "kept";
    EXPECT_FALSE(Kr::SerializeValue(v, closed));
    EXPECT_FALSE(KrString::Serialize(s, closed));
    EXPECT_EQ(Kr::SaveStreamBytesLeft(closed), 0u);
    // A default stream has no file and its loading flag is false, so the call below is a refused
    // save, not a load.
    SaveStream empty;
    EXPECT_FALSE(Kr::SerializeValue(v, empty));
}

}  // namespace
