/*
 * Exercises the shared file objects, the growable buffer, the archive hook and the counted
 * pointers they rest on. Most tests write a small file into a fresh working folder, open it by one
 * or more spellings, and check object identity, positions and return values through the locked
 * operations. Handles to one path share a position, so the order of reads and seeks within a test
 * matters. The later tests run two threads against the same objects and then check reference
 * counting on its own, without files.
 */
#include "foundation/files/file_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/last_error.h"
#include "platform/testing/temp_dir.h"

namespace {

using kr_testing::TempDir;

// Runs a test inside a fresh folder as the working folder.
class FileObjectTest : public ::testing::Test {
protected:
    // Relative names in the tests resolve against the working folder, which belongs to the whole
    // process. The old one is kept so that TearDown can put it back; TearDown runs before dir_ is
    // destroyed, so the process has left the folder by then.
    void SetUp() override {
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
    }
    void TearDown() override { std::filesystem::current_path(old_cwd_); }

    TempDir dir_;
    std::filesystem::path old_cwd_;
};

// The four spellings differ in letter case, slash direction, a doubled separator and relative
// against absolute form. Comparing the raw pointers proves that they share one object, not merely
// equal contents.
TEST_F(FileObjectTest, AnySpellingOfAPathOpensTheSameFile) {
    dir_.Write("Config/Factory_Data.INI", "[Level1]\n");
    FileHandle a = OpenFileObject(kOpenReadOnly, "Config\\Factory_Data.INI");
    FileHandle b = OpenFileObject(kOpenReadOnly, "config/factory_data.ini");
    FileHandle c = OpenFileObject(kOpenReadOnly, "CONFIG\\\\FACTORY_DATA.INI");
    FileHandle d = OpenFileObject(kOpenReadOnly, dir_.Path() + "CONFIG\\FACTORY_DATA.INI");
    ASSERT_TRUE(KrFileLockedIsOpen(a));
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a.Get(), c.Get());
    EXPECT_EQ(a.Get(), d.Get());
    char line[32];
    // Reading through the third handle shows that the shared object is usable from any of them.
    // The line keeps its newline, as with fgets.
    ASSERT_NE(KrFileLockedGetLine(c, line, sizeof(line)), nullptr);
    EXPECT_STREQ(line, "[Level1]\n");
}

TEST_F(FileObjectTest, RelativeAndAbsoluteShareOneObjectAndReopeningRewinds) {
    dir_.Write("data.bin", "abcdef");
    FileHandle a = OpenFileObject(kOpenReadOnly, "data.bin");
    EXPECT_EQ(KrFileLockedGetChar(a), 'a');
    EXPECT_EQ(KrFileLockedGetChar(a), 'b');
    // Two bytes have been read, so the shared position is 2 here. Opening the path again rewinds
    // the object for every holder, which is why Tell on the first handle gives 0 and the next byte
    // is 'a' again.
    FileHandle b = OpenFileObject(kOpenReadOnly, dir_.Path() + "data.bin");
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(KrFileLockedTell(a), 0);
    EXPECT_EQ(KrFileLockedGetChar(a), 'a');
    EXPECT_EQ(KrFileLockedGetPath(a), dir_.Path() + "data.bin");
}

TEST_F(FileObjectTest, PlainAndMappedObjectsOfOnePathAreEachShared) {
    dir_.Write("Anim/Frames.DAT", "0123456789");
    FileHandle plain = OpenFileObject(kOpenReadOnly, "Anim\\Frames.DAT");
    FileHandle mapped = OpenFileObject(kOpenMapped, "anim/frames.dat");
    ASSERT_TRUE(KrFileLockedIsOpen(plain));
    ASSERT_TRUE(KrFileLockedIsOpen(mapped));
    EXPECT_NE(plain.Get(), mapped.Get());
    // Plain and mapped objects are kept apart, so a path can have one of each. Read-only and
    // read-write both mean the plain kind, so the read-write request finds the object opened
    // read-only above.
    EXPECT_EQ(OpenFileObject(kOpenMapped, "ANIM\\FRAMES.DAT").Get(), mapped.Get());
    EXPECT_EQ(OpenFileObject(kOpenReadWrite, "Anim/Frames.DAT").Get(), plain.Get());
    // Both kinds read the same bytes with their own positions.
    char p[4] = {}, m[4] = {};
    // Read counts whole elements, not bytes: three elements of 1 byte give 3, while one element of
    // 3 bytes gives 1. Both move the position by 3, and the zeroed fourth byte ends each string.
    EXPECT_EQ(KrFileLockedRead(plain, p, 1, 3), 3u);
    EXPECT_EQ(KrFileLockedRead(mapped, m, 3, 1), 1u);
    EXPECT_STREQ(p, "012");
    EXPECT_STREQ(m, "012");
    EXPECT_EQ(KrFileLockedTell(plain), 3);
    EXPECT_EQ(KrFileLockedTell(mapped), 3);
}

TEST_F(FileObjectTest, FirstAccessModeSticks) {
    dir_.Write("ro.txt", "x");
    FileHandle a = OpenFileObject(kOpenReadOnly, "ro.txt");
    // The second open asks for write access but receives the existing "rb" stream, so the write
    // through it fails. A caller that needs to write must not assume that the mode it passed took
    // effect.
    FileHandle b = OpenFileObject(kOpenReadWrite, "ro.txt");
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_FALSE(KrFileLockedPutString(b, "y"));
}

TEST_F(FileObjectTest, MissingFileGivesANotOpenHandle) {
    FileHandle f = OpenFileObject(kOpenReadWrite, "missing.txt");
    // The handle is not empty even though the open failed: it holds an object that answers as not
    // open. Callers have to test IsOpen, not just the handle.
    ASSERT_TRUE(f);
    EXPECT_FALSE(KrFileLockedIsOpen(f));
    EXPECT_EQ(KrFileLockedGetChar(f), -1);
    // A plain object that is not open reports end of file, so a loop that reads until the end
    // stops at once.
    EXPECT_TRUE(KrFileLockedIsEof(f));
    EXPECT_EQ(KrFileLockedGetSize(f), 0u);
    FileBuffer buffer;
    EXPECT_FALSE(KrFileLockedReadBuffer(f, buffer, 1));
    EXPECT_FALSE(f->WriteBuffer(buffer));

    FileHandle m = OpenFileObject(kOpenMapped, "missing.txt");
    EXPECT_FALSE(KrFileLockedIsOpen(m));
    // A mapped object that is not open answers 0 here, where the plain one answers -1, so the
    // value alone does not tell a caller that the open failed.
    EXPECT_EQ(KrFileLockedGetChar(m), 0);

    // Mode 3 is none of the three open modes, so the handle itself is empty, unlike the one for a
    // missing file. The locked operations accept an empty handle as well.
    EXPECT_FALSE(OpenFileObject(3, "missing.txt"));
    FileHandle empty;
    EXPECT_FALSE(KrFileLockedIsOpen(empty));
    EXPECT_EQ(KrFileLockedGetPath(empty), "");
}

TEST_F(FileObjectTest, LastReleaseUnregistersEveryName) {
    dir_.Write("a.txt", "1");
    IFILE_POINTER* first = nullptr;
    {
        FileHandle a = OpenFileObject(kOpenReadOnly, "a.txt");
        FileHandle b = OpenFileObject(kOpenReadOnly, "A.TXT");
        first = a.Get();
        EXPECT_EQ(first, b.Get());
        // Two handles from two spellings give a count of 2, so the registry's own entry is not
        // counted. If it were, the last handle could not release the object.
        EXPECT_EQ(first->RefCount(), 2);
    }
    // A missing file stays missing while held, and is tried again afterwards.
    FileHandle missing = OpenFileObject(kOpenReadOnly, "late.txt");
    EXPECT_FALSE(KrFileLockedIsOpen(missing));
    dir_.Write("late.txt", "now");
    // The file now exists on disk, but the held object is still registered under its path and is
    // handed out as it is, not open. Only after Reset drops the last reference does the next call
    // make a new object and try the file again.
    EXPECT_FALSE(KrFileLockedIsOpen(OpenFileObject(kOpenReadOnly, "late.txt")));
    missing.Reset();
    EXPECT_TRUE(KrFileLockedIsOpen(OpenFileObject(kOpenReadOnly, "late.txt")));
    // A fresh object for the released file, found under either name.
    FileHandle again = OpenFileObject(kOpenReadOnly, "A.TXT");
    EXPECT_TRUE(KrFileLockedIsOpen(again));
    // A count of 1 shows that the object is held by this handle alone, with nothing left over from
    // the two handles released above.
    EXPECT_EQ(again->RefCount(), 1);
}

TEST_F(FileObjectTest, PlainReadWriteAndReopen) {
    dir_.Write("rw.bin", "hello");
    FileHandle f = OpenFileObject(kOpenReadWrite, "RW.bin");
    ASSERT_TRUE(KrFileLockedIsOpen(f));
    EXPECT_EQ(KrFileLockedGetSize(f), 5u);
    // GetSize must leave the position where it was for this sequence to work. The write at offset
    // 5 adds 6 bytes and ends at 11; the size is then read, and seeking back 5 from 11 lands on 6,
    // where "world" starts.
    EXPECT_TRUE(KrFileLockedSeek(f, 0, kSeekFromEnd));
    EXPECT_EQ(KrFileLockedWrite(f, " world", 6), 1u);
    EXPECT_EQ(KrFileLockedGetSize(f), 11u);
    EXPECT_TRUE(KrFileLockedSeek(f, -5, kSeekFromCurrent));
    char word[6] = {};
    EXPECT_EQ(KrFileLockedRead(f, word, 1, 5), 5u);
    EXPECT_STREQ(word, "world");
    EXPECT_FALSE(KrFileLockedSeek(f, 0, 7));

    // A nonzero error is planted first, so the zero read afterwards proves that a successful
    // reopen clears the last error rather than leaving it alone.
    platform::SetLastError(5);
    EXPECT_TRUE(KrFileLockedReopenForWrite(f));
    EXPECT_EQ(platform::GetLastError(), 0u);
    EXPECT_EQ(KrFileLockedGetSize(f), 0u);
    EXPECT_TRUE(KrFileLockedPutString(f, "line one\nline two\n"));
    // The "w+b" stream can be read as well as written, but C requires a positioning call between
    // output and input on the same stream, so this seek does more than rewind.
    EXPECT_TRUE(KrFileLockedSeek(f, 0, kSeekFromStart));
    char line[32];
    ASSERT_NE(KrFileLockedGetLine(f, line, sizeof(line)), nullptr);
    EXPECT_STREQ(line, "line one\n");
    // The file is read from disk while the handle is still open. This works because the stream is
    // unbuffered, so nothing waits for a close or flush.
    EXPECT_EQ(TempDir::Read(dir_ / "rw.bin"), "line one\nline two\n");
}

TEST_F(FileObjectTest, ReopenForWriteCreatesAMissingFile) {
    // The test never creates a Saves folder; the ".." is resolved in the path itself, giving
    // new.dat in the working folder. The "r+b" open fails on a missing file, and the "w+b" reopen
    // creates it.
    FileHandle f = OpenFileObject(kOpenReadWrite, "Saves\\..\\new.dat");
    EXPECT_FALSE(KrFileLockedIsOpen(f));
    EXPECT_TRUE(KrFileLockedReopenForWrite(f));
    EXPECT_EQ(KrFileLockedWrite(f, "ab", 2), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "new.dat"));
}

TEST_F(FileObjectTest, PlainReadBufferNeverAllocatesBeyondTheFile) {
    dir_.Write("four.bin", "1234");
    FileHandle f = OpenFileObject(kOpenReadOnly, "four.bin");
    FileBuffer buffer;
    // The request is far larger than the file. The call reports failure, yet the buffer keeps the
    // 4 bytes that were there, so a false result does not mean an empty buffer.
    EXPECT_FALSE(KrFileLockedReadBuffer(f, buffer, 0x7FFFFFFF));
    EXPECT_EQ(buffer.Size(), 4u);
    EXPECT_EQ(std::memcmp(buffer.Data(), "1234", 4), 0);
    EXPECT_TRUE(KrFileLockedSeek(f, 1, kSeekFromStart));
    EXPECT_TRUE(KrFileLockedReadBuffer(f, buffer, 3));
    EXPECT_EQ(std::memcmp(buffer.Data(), "234", 3), 0);
}

TEST_F(FileObjectTest, MappedFileEdges) {
    dir_.Write("empty.bin", "");
    // A mapped view needs at least one byte, so an empty file gives an object that is not open.
    EXPECT_FALSE(KrFileLockedIsOpen(OpenFileObject(kOpenMapped, "empty.bin")));

    dir_.Write("ten.bin", "0123456789");
    FileHandle m = OpenFileObject(kOpenMapped, "ten.bin");
    ASSERT_TRUE(KrFileLockedIsOpen(m));
    EXPECT_EQ(KrFileLockedGetSize(m), 10u);
    EXPECT_FALSE(KrFileLockedIsEof(m));
    EXPECT_TRUE(KrFileLockedSeek(m, 0, kSeekFromEnd));
    EXPECT_EQ(KrFileLockedTell(m), 10);
    EXPECT_EQ(KrFileLockedGetChar(m), -1);
    // From the end, a mapped file subtracts the offset: 10 - 3 = 7. An offset of 11 would land at
    // -1 and is refused, as is -8 from position 7, and a refused seek leaves the cursor at 7.
    EXPECT_TRUE(KrFileLockedSeek(m, 3, kSeekFromEnd));
    EXPECT_EQ(KrFileLockedTell(m), 7);
    EXPECT_FALSE(KrFileLockedSeek(m, 11, kSeekFromEnd));
    EXPECT_EQ(KrFileLockedTell(m), 7);
    EXPECT_FALSE(KrFileLockedSeek(m, -8, kSeekFromCurrent));
    EXPECT_FALSE(KrFileLockedSeek(m, 0, 3));

    // 4 elements of 3 bytes with 7 bytes left: 2 whole elements.
    EXPECT_TRUE(KrFileLockedSeek(m, 3, kSeekFromStart));
    char out[12] = {};
    EXPECT_EQ(KrFileLockedRead(m, out, 3, 4), 2u);
    EXPECT_STREQ(out, "345678");
    // Two elements of 3 bytes move the cursor from 3 to 9. The one byte that does not fill an
    // element is left unread, so GetChar still finds '9'.
    EXPECT_EQ(KrFileLockedTell(m), 9);
    EXPECT_EQ(KrFileLockedGetChar(m), '9');

    FileBuffer buffer;
    EXPECT_TRUE(KrFileLockedSeek(m, 8, kSeekFromStart));
    // Only 2 bytes remain after offset 8, so asking for 3 fails without touching the buffer or the
    // cursor, and the request for 2 then succeeds from the same place. A plain file instead keeps
    // the bytes of a short read.
    EXPECT_FALSE(KrFileLockedReadBuffer(m, buffer, 3));
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_TRUE(KrFileLockedReadBuffer(m, buffer, 2));
    EXPECT_EQ(std::memcmp(buffer.Data(), "89", 2), 0);

    char line[8];
    EXPECT_EQ(KrFileLockedGetLine(m, line, sizeof(line)), nullptr);
    EXPECT_FALSE(KrFileLockedPutString(m, "x"));
    EXPECT_EQ(KrFileLockedWrite(m, "x", 1), 0u);
    EXPECT_FALSE(KrFileLockedReopenForWrite(m));
    EXPECT_EQ(m->GetHandle(), nullptr);
}

TEST(FileBufferTest, SetDataAndFill) {
    FileBuffer buffer;
    EXPECT_NE(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 0u);
    buffer.SetData(3, "abc");
    EXPECT_EQ(buffer.Size(), 3u);
    // Growing from 3 to 5 bytes without a source keeps the first three; the test makes no claim
    // about the two new ones.
    buffer.SetData(5);
    EXPECT_EQ(std::memcmp(buffer.Data(), "abc", 3), 0);
    buffer.SetData(0);
    EXPECT_NE(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 0u);

    TempDir dir;
    const std::string path = dir.Write("four.bin", "1234");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Ten bytes are asked for and 4 arrive, so the size shrinks to 4. The next call starts at the
    // end of the stream and reads nothing, which leaves size 0 but still a non-null block.
    EXPECT_FALSE(buffer.FillFromStream(10, f));
    EXPECT_EQ(buffer.Size(), 4u);
    EXPECT_EQ(std::memcmp(buffer.Data(), "1234", 4), 0);
    EXPECT_FALSE(buffer.FillFromStream(1, f));
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_NE(buffer.Data(), nullptr);
    std::fclose(f);

    buffer.Free();
    EXPECT_EQ(buffer.Data(), nullptr);
}

// A stand-in archive entry: holds its bytes in memory.
class FakeEntry : public IFILE_POINTER {
public:
    // Only the open flag varies between entries; the other calls give fixed answers. The path
    // "entry" lets a test tell this object from a plain file, whose path is the full one.
    explicit FakeEntry(bool open) : open_(open) {}
    KrString GetPath() const override { return "entry"; }
    bool IsOpen() const override { return open_; }
    bool IsEof() const override { return true; }
    std::uint32_t GetSize() override { return 0; }
    char* GetLine(char*, int) override { return nullptr; }
    int GetChar() override { return -1; }
    bool PutString(const char*) override { return false; }
    std::size_t Read(void*, std::size_t, std::size_t) override { return 0; }
    std::size_t Write(const void*, std::size_t, std::size_t) override { return 0; }
    bool ReadBuffer(FileBuffer&, std::uint32_t) override { return false; }
    bool WriteBuffer(const FileBuffer&) override { return false; }
    bool Reopen(const char*) override { return false; }
    bool Seek(std::int32_t, int) override { return false; }
    std::int32_t Tell() override { return 0; }
    std::FILE* GetHandle() override { return nullptr; }

private:
    bool open_;
};

FileHandle FakeOpener(const KrString& full_path) {
    // The leading slash ties the match to the whole file name, so a name such as unpacked.txt
    // would not match. For other files the answer is a not-open entry, which must count as "not in
    // the archive" just as an empty handle does.
    if (KrString::EndsWithNoCase(full_path, "/packed.txt")) return new FakeEntry(true);
    return new FakeEntry(false);
}

TEST_F(FileObjectTest, ArchiveSeamIsAskedFirst) {
    dir_.Write("packed.txt", "plain");
    dir_.Write("loose.txt", "plain");
    EXPECT_EQ(KrFileLockedGetPath(Kr::OpenFileArchiveFirst(kOpenReadOnly, "packed.txt")), dir_.Path() + "packed.txt");

    Kr::SetArchiveEntryOpener(&FakeOpener);
    EXPECT_EQ(Kr::GetArchiveEntryOpener(), &FakeOpener);
    EXPECT_EQ(KrFileLockedGetPath(Kr::OpenFileArchiveFirst(kOpenReadOnly, "Packed.TXT")), "entry");
    EXPECT_EQ(KrFileLockedGetPath(Kr::OpenFileArchiveFirst(kOpenReadOnly, "loose.txt")), dir_.Path() + "loose.txt");
    // The opener is process-wide state, so it has to be removed here or later tests would go
    // through it too.
    Kr::SetArchiveEntryOpener(nullptr);
    EXPECT_EQ(KrFileLockedGetPath(Kr::OpenFileArchiveFirst(kOpenReadOnly, "packed.txt")), dir_.Path() + "packed.txt");
}

TEST_F(FileObjectTest, KrOpenSharedFileIsOpenFileObject) {
    dir_.Write("s.txt", "x");
    FileHandle ro, rw;
    KrOpenSharedFile("s.txt", ro, true);
    // The second call asks for write access under another spelling and still gets the object
    // opened first, as with OpenFileObject.
    KrOpenSharedFile("S.TXT", rw, false);
    EXPECT_TRUE(KrFileLockedIsOpen(ro));
    EXPECT_EQ(ro.Get(), rw.Get());
}

// Two threads read one shared object, each holding the file lock around its
// seek-and-read pair, while handles are copied and released on both.
TEST_F(FileObjectTest, TwoThreadsReadOneSharedObject) {
    constexpr int kRecords = 256;
    std::string bytes;
    // Record i holds the number i in 4 bytes, so the value read at offset i * 4 must equal i. Any
    // other value means that the position moved between the seek and the read.
    for (std::int32_t i = 0; i < kRecords; ++i) bytes.append(reinterpret_cast<const char*>(&i), 4);
    dir_.Write("records.bin", bytes);

    for (int mode : {kOpenReadOnly, kOpenMapped}) {
        FileHandle shared = OpenFileObject(mode, "records.bin");
        ASSERT_TRUE(KrFileLockedIsOpen(shared));
        std::atomic<int> mismatches{0};
        // One reader takes the even records and the other the odd ones, so the two keep pulling
        // the shared position to different places.
        auto reader = [&](int start) {
            for (int round = 0; round < 4; ++round) {
                for (int i = start; i < kRecords; i += 2) {
                    FileHandle mine = shared;  // counted copy on this thread
                    // Starts at a value no record holds, so a failed read also counts as a
                    // mismatch.
                    std::int32_t value = -1;
                    {
                        // The guard must span both calls, or the other thread could move the
                        // position between them. The locked operations enter the same lock again
                        // inside it, which works because the lock is re-entrant.
                        CSectionGuard guard(FileLock());
                        KrFileLockedSeek(mine, i * 4, kSeekFromStart);
                        KrFileLockedRead(mine, &value, 4, 1);
                    }
                    if (value != i) ++mismatches;
                    if (KrFileLockedGetSize(mine) != kRecords * 4) ++mismatches;
                }
            }
        };
        std::thread a(reader, 0), b(reader, 1);
        a.join();
        b.join();
        EXPECT_EQ(mismatches.load(), 0) << "mode " << mode;
        // Both threads have dropped their copies by now, so a count other than 1 would mean an
        // increment or decrement was lost.
        EXPECT_EQ(shared->RefCount(), 1);
    }
}

// Opening and releasing one path from two threads: each open returns a live
// object, and no dying object is ever handed out.
TEST_F(FileObjectTest, ConcurrentOpenAndRelease) {
    dir_.Write("busy.txt", "abc");
    auto worker = [&] {
        for (int i = 0; i < 200; ++i) {
            // The two remainders mix both object kinds with both spellings: 0 is mapped with the
            // upper-case name, 1 read-only with the lower-case one, 2 mapped lower-case and 3
            // read-only upper-case. The handle goes at the end of each pass, so one thread's last
            // release can meet the other's open.
            FileHandle f = OpenFileObject(i % 2 ? kOpenReadOnly : kOpenMapped, i % 3 ? "busy.txt" : "BUSY.TXT");
            EXPECT_TRUE(KrFileLockedIsOpen(f));
            EXPECT_GE(f->RefCount(), 1);
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
}

TEST(SmartPtrTest, CountingAndSelfAssignment) {
    struct Counted : REFS {
        explicit Counted(int* deaths) : deaths_(deaths) {}
        ~Counted() override { ++*deaths_; }
        int* deaths_;
    };
    int deaths = 0;
    {
        SMARTPTR<Counted> a(new Counted(&deaths));
        EXPECT_EQ(a->RefCount(), 1);
        // Assigning a pointer to itself, directly or through its raw pointer, must not drop the
        // only reference before taking the new one, or the object would be deleted while in use.
        a = a;
        EXPECT_EQ(a->RefCount(), 1);
        a = a.Get();
        EXPECT_EQ(a->RefCount(), 1);
        SMARTPTR<Counted> b = a;
        EXPECT_EQ(a->RefCount(), 2);
        // A move hands over the reference without counting, so the total stays 2 and the source is
        // left empty.
        SMARTPTR<Counted> c = std::move(b);
        EXPECT_EQ(a->RefCount(), 2);
        EXPECT_TRUE(b.IsEmpty());
        c.Reset();
        EXPECT_EQ(a->RefCount(), 1);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(SmartPtrTest, TryAddRefRefusesDeadObjects) {
    struct Plain : REFS {};
    Plain* fresh = new Plain;
    // A new object starts with count 0 until a SMARTPTR takes it, and TryAddRef refuses a count of
    // 0. The same rule keeps an object whose last reference has gone from being revived.
    EXPECT_FALSE(fresh->TryAddRef());
    SMARTPTR<Plain> p(fresh);
    EXPECT_TRUE(fresh->TryAddRef());
    EXPECT_EQ(fresh->RefCount(), 2);
    // Gives back the reference taken by TryAddRef; without this, p would leave the count at 1 and
    // the object would leak.
    fresh->Release();
}

TEST(AutoPtrTest, OwnsItsObjectForAllSharers) {
    struct Font {
        explicit Font(int* deaths) : deaths_(deaths) {}
        ~Font() { ++*deaths_; }
        int* deaths_;
    };
    int deaths = 0;
    {
        SMARTPTR<AUTO_PTR<Font>> holder(new AUTO_PTR<Font>(new Font(&deaths)));
        SMARTPTR<AUTO_PTR<Font>> copy = holder;
        holder.Reset();
        EXPECT_EQ(deaths, 0);
        EXPECT_NE(copy->Get(), nullptr);
        // Replacing the object inside the shared AUTO_PTR destroys the first Font at once. The
        // second goes with the last holder at the end of the scope, making two deaths.
        copy->Reset(new Font(&deaths));
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);
}

}  // namespace
