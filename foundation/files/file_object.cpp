/*
 * Opens files as shared, reference-counted objects that work either on an unbuffered C stream or
 * on a memory mapping. An open turns the path into a full path, looks for a live object in the
 * registry of the wanted kind and creates one only when there is none, so those who open the same
 * file share one object and one position. Objects enter their registry on construction and leave
 * it on destruction, with FileLock guarding both registries. An archive can be plugged in ahead of
 * the plain open, and the locked functions at the end run single operations under the same lock.
 */
#include "foundation/files/file_object.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <map>
#include <new>

#include "foundation/files/path.h"
#include "platform/last_error.h"

namespace {

// A registry maps each name of an open file to its object, without counting a
// reference, and remembers the object's own path so that lookups never call
// into an object that may be on its way out.
struct RegistryEntry {
    // Since it is not counted, the object may already have lost its last reference and be waiting
    // for the lock in its destructor. Only a successful TryAddRef makes it usable.
    IFILE_POINTER* object;
    // Stays the path the object was created with, also in entries added later under a further
    // name.
    KrString path;
};
using Registry = std::map<std::string, RegistryEntry>;

// Both registries live for the whole process (never destroyed, so file
// objects released at exit can still unregister).
Registry& PlainRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

Registry& MappedRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

void Register(Registry& registry, const KrString& key, IFILE_POINTER* object) {
    CSectionGuard guard(FileLock());
    // Replaces whatever the key held, which may be an object on its way out that has not yet
    // unregistered.
    registry[key] = RegistryEntry{object, key};
}

void Unregister(Registry& registry, IFILE_POINTER* object) {
    CSectionGuard guard(FileLock());
    // Goes by object and not by key, for two reasons. One object can be listed under several
    // names, and its old key may by now belong to a successor that must stay listed.
    std::erase_if(registry, [object](const auto& item) { return item.second.object == object; });
}

// The live object registered for the key, or one registered under another
// name of the same file (which then gets the key as a further name).
FileHandle FindRegistered(Registry& registry, const KrString& key) {
    // TryAddRef fails for an object whose count has already run out. When it succeeds, the
    // reference it took passes to the handle through Adopt.
    if (auto it = registry.find(key); it != registry.end() && it->second.object->TryAddRef()) {
        return FileHandle::Adopt(it->second.object);
    }
    for (auto& [name, entry] : registry) {
        // The key itself was tried above. What is left is to find the same file under another
        // spelling or name, which costs a file comparison for each entry.
        if (name == key || !Path::SameFile(entry.path, key)) continue;
        if (!entry.object->TryAddRef()) continue;
        IFILE_POINTER* object = entry.object;
        KrString path = entry.path;
        // The next open under this name is then answered by the first lookup. The loop is left at
        // once, so the insertion does not disturb it.
        registry[key] = RegistryEntry{object, path};
        return FileHandle::Adopt(object);
    }
    return FileHandle();
}

// Atomic because setting and getting the opener take no lock of their own.
std::atomic<ArchiveEntryOpener> g_archive_opener{nullptr};

constexpr std::uint64_t kLargestMappedFile = 0xFFFFFFFFull;  // 4 GB or more is never mapped

}  // namespace

CSECTION& FileLock() {
    // Never destroyed, like the registries it guards, so objects released at exit can still take
    // it. It must admit the thread that already holds it: OpenFileObject keeps it while a new
    // object's constructor registers itself.
    static CSECTION* lock = new CSECTION;
    return *lock;
}

// --- FileBuffer ---------------------------------------------------------------

FileBuffer::FileBuffer() : data_(std::make_unique<std::uint8_t[]>(0)) {}

FileBuffer::~FileBuffer() = default;

// Resizes to n bytes and keeps as much of the old content as fits, then lays the source over it if
// there is one. Growing from 3 to 5 bytes without a source keeps three and leaves the last two
// unset. If the allocation fails the buffer stays as it was, which callers notice by comparing
// Size() with n.
void FileBuffer::SetData(std::uint32_t n, const void* source) {
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[n]);
    if (!block) return;
    if (n > 0 && data_) std::memcpy(block.get(), data_.get(), std::min(n, size_));
    if (n > 0 && source) std::memcpy(block.get(), source, n);
    // The old block goes only after both copies, so the source may lie inside this buffer's own
    // data.
    data_ = std::move(block);
    size_ = n;
}

bool FileBuffer::FillFromStream(std::uint32_t n, std::FILE* stream) {
    SetData(n);
    if (size_ != n) return false;
    const std::size_t read = (stream && n > 0) ? std::fread(data_.get(), 1, n, stream) : 0;
    // After a short read the buffer shrinks to what arrived, so its size is the true number of
    // bytes even though the result is false.
    if (read < n) {
        SetData(static_cast<std::uint32_t>(read));
        return false;
    }
    return true;
}

void FileBuffer::Free() {
    // Leaves no block at all, where the constructor makes an empty one. That is why SetData tests
    // data_ before copying from it.
    data_.reset();
    size_ = 0;
}

// --- KrFileImpl ---------------------------------------------------------------

KrFileImpl::KrFileImpl(const KrString& path, bool read_only) : path_(path) {
    // Listed even if the stream then fails to open. While such an object is held, another open of
    // the path gets the same closed object.
    Register(PlainRegistry(), path_, this);
    // Both modes need an existing file, so opening never creates one.
    stream_ = platform::OpenStream(path_, read_only ? "rb" : "r+b");
    // This has to come before any other operation on the stream. Without a buffer, written bytes
    // do not wait inside the stream until a flush or close.
    if (stream_) std::setvbuf(stream_, nullptr, _IONBF, 0);
}

KrFileImpl::~KrFileImpl() {
    Unregister(PlainRegistry(), this);
    if (stream_) std::fclose(stream_);
}

// The end mark is set only once a read has run into the end. A stream standing exactly behind its
// last byte is not at its end yet by this test.
bool KrFileImpl::IsEof() const { return stream_ == nullptr || std::feof(stream_) != 0; }

// Measures by seeking to the end and back, so it needs a stream that can seek. A successful seek
// also clears the stream's end mark, and IsEof is false afterwards until another read meets the
// end.
std::uint32_t KrFileImpl::GetSize() {
    if (!stream_) return 0;
    const long position = std::ftell(stream_);
    if (position < 0 || std::fseek(stream_, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(stream_);
    std::fseek(stream_, position, SEEK_SET);
    if (end < 0) return 0;
    return static_cast<std::uint32_t>(std::min<long>(end, std::numeric_limits<std::uint32_t>::max()));
}

char* KrFileImpl::GetLine(char* buffer, int capacity) {
    if (!stream_ || !buffer || capacity <= 0) return nullptr;
    const long position = std::ftell(stream_);
    if (position >= 0) std::fseek(stream_, position, SEEK_SET);  // reading may follow writing
    return std::fgets(buffer, capacity, stream_);
}

int KrFileImpl::GetChar() { return stream_ ? std::fgetc(stream_) : -1; }

bool KrFileImpl::PutString(const char* text) {
    return stream_ != nullptr && text != nullptr && std::fputs(text, stream_) >= 0;
}

std::size_t KrFileImpl::Read(void* buffer, std::size_t element_size, std::size_t count) {
    if (!stream_ || !buffer) return 0;
    return std::fread(buffer, element_size, count, stream_);
}

std::size_t KrFileImpl::Write(const void* buffer, std::size_t element_size, std::size_t count) {
    if (!stream_ || !buffer) return 0;
    return std::fwrite(buffer, element_size, count, stream_);
}

bool KrFileImpl::ReadBuffer(FileBuffer& buffer, std::uint32_t n) {
    if (!stream_) return false;
    // Never allocate more than the file can deliver: a damaged length read
    // from the file itself must not become a huge allocation.
    const std::int32_t position = Tell();
    const std::uint32_t size = GetSize();
    const std::uint32_t left =
        (position >= 0 && static_cast<std::uint32_t>(position) <= size) ? size - static_cast<std::uint32_t>(position) : 0;
    // With 100 bytes in the file, the position at 90 and 50 asked for, the buffer receives the ten
    // that are left and the result is false.
    if (n > left) {
        buffer.FillFromStream(left, stream_);
        return false;
    }
    return buffer.FillFromStream(n, stream_);
}

bool KrFileImpl::WriteBuffer(const FileBuffer& buffer) {
    if (!stream_) return false;
    if (buffer.Size() == 0) return true;
    return std::fwrite(buffer.Data(), 1, buffer.Size(), stream_) == buffer.Size();
}

bool KrFileImpl::Reopen(const char* mode) {
    if (!mode) return false;
    // The old stream is closed first, so when the new open fails the object stays behind closed.
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    stream_ = platform::OpenStream(path_, mode);
    if (!stream_) return false;
    platform::SetLastError(platform::ERROR_SUCCESS);
    return true;
}

bool KrFileImpl::Seek(std::int32_t offset, int origin) {
    if (!stream_) return false;
    int whence = 0;
    switch (origin) {
        case kSeekFromStart: whence = SEEK_SET; break;
        case kSeekFromCurrent: whence = SEEK_CUR; break;
        case kSeekFromEnd: whence = SEEK_END; break;
        default: return false;
    }
    return std::fseek(stream_, offset, whence) == 0;
}

std::int32_t KrFileImpl::Tell() {
    if (!stream_) return 0;
    const long position = std::ftell(stream_);
    // The -1 of a failed ftell passes through unchanged, and a position beyond the 32-bit range is
    // reported as its largest value.
    return static_cast<std::int32_t>(std::clamp<long>(position, -1, std::numeric_limits<std::int32_t>::max()));
}

// --- KrMapfileImpl ------------------------------------------------------------

KrMapfileImpl::KrMapfileImpl(const KrString& path) : path_(path) {
    // The limit given to Open is what lets the size fit into 32 bits.
    if (view_.Open(path_, kLargestMappedFile)) size_ = static_cast<std::uint32_t>(view_.Size());
    Register(MappedRegistry(), path_, this);
}

KrMapfileImpl::~KrMapfileImpl() { Unregister(MappedRegistry(), this); }

int KrMapfileImpl::GetChar() {
    if (!IsOpen()) return 0;
    if (cursor_ >= size_) return -1;
    return view_.Data()[cursor_++];
}

std::size_t KrMapfileImpl::Read(void* buffer, std::size_t element_size, std::size_t count) {
    if (!IsOpen() || !buffer || element_size == 0 || cursor_ > size_) return 0;
    // Only whole elements are delivered. With 10 bytes left and elements of 4, two are copied, the
    // cursor moves by 8 and the last two bytes remain. Capping the count also keeps the product
    // below from overflowing.
    const std::size_t whole = (size_ - cursor_) / element_size;
    count = std::min(count, whole);
    const std::size_t bytes = count * element_size;
    std::memcpy(buffer, view_.Data() + cursor_, bytes);
    cursor_ += static_cast<std::uint32_t>(bytes);
    return count;
}

bool KrMapfileImpl::ReadBuffer(FileBuffer& buffer, std::uint32_t n) {
    // All or nothing: when fewer than n bytes are left, neither the buffer nor the cursor changes.
    // The stream kind hands over the remaining bytes instead.
    if (!IsOpen() || cursor_ > size_ || size_ - cursor_ < n) return false;
    buffer.SetData(n, view_.Data() + cursor_);
    // A different size means the allocation failed, so the cursor must not move past bytes nobody
    // received.
    if (buffer.Size() != n) return false;
    cursor_ += n;
    return true;
}

bool KrMapfileImpl::Seek(std::int32_t offset, int origin) {
    // Worked out in 64 bits so that a large cursor and offset cannot wrap before the range check.
    std::int64_t target = 0;
    switch (origin) {
        case kSeekFromStart: target = offset; break;
        case kSeekFromCurrent: target = std::int64_t{cursor_} + offset; break;
        // A positive offset counts back from the end: with a size of 100 and an offset of 10 the
        // cursor goes to 90.
        case kSeekFromEnd: target = std::int64_t{size_} - offset; break;
        default: return false;
    }
    // The position just behind the last byte is allowed. A refused seek leaves the cursor where it
    // was.
    if (target < 0 || target > std::int64_t{size_}) return false;
    cursor_ = static_cast<std::uint32_t>(target);
    return true;
}

// --- Opening ------------------------------------------------------------------

FileHandle OpenFileObject(int mode, const KrString& path) {
    // An unknown mode is the one case that gives an empty handle. Otherwise the caller gets an
    // object and has to ask whether it is open.
    if (mode != kOpenReadWrite && mode != kOpenReadOnly && mode != kOpenMapped) return FileHandle();
    // Held over the lookup and the creation together. Otherwise two threads could both find
    // nothing and create two objects for one file.
    CSectionGuard guard(FileLock());
    const KrString key = Path::FullPath(path);
    // With a registry for each kind, a file can be open mapped and as a stream at the same time,
    // each with its own position.
    Registry& registry = mode == kOpenMapped ? MappedRegistry() : PlainRegistry();

    FileHandle file = FindRegistered(registry, key);
    if (!file) {
        if (mode == kOpenMapped) {
            file = new KrMapfileImpl(key);
        } else {
            file = new KrFileImpl(key, mode == kOpenReadOnly);
        }
    }
    // An object that was already open goes back to its start, and its other holders see their
    // position move as well.
    if (file->IsOpen()) file->Seek(0, kSeekFromStart);
    return file;
}

void KrOpenSharedFile(const KrString& path, FileHandle& out, bool read_only) {
    out = OpenFileObject(read_only ? kOpenReadOnly : kOpenReadWrite, path);
}

void Kr::SetArchiveEntryOpener(ArchiveEntryOpener opener) { g_archive_opener.store(opener); }

ArchiveEntryOpener Kr::GetArchiveEntryOpener() { return g_archive_opener.load(); }

FileHandle Kr::OpenFileArchiveFirst(int fallback_mode, const KrString& path) {
    CSectionGuard guard(FileLock());
    if (ArchiveEntryOpener opener = Kr::GetArchiveEntryOpener()) {
        // The opener runs under FileLock and receives a full path. An empty or closed entry means
        // the archive does not have the file, and the plain open follows.
        FileHandle entry = opener(Path::FullPath(path));
        if (entry && entry->IsOpen()) return entry;
    }
    return OpenFileObject(fallback_mode, path);
}

// --- Locked operations ------------------------------------------------------

bool KrFileLockedIsOpen(const FileHandle& file) {
    // An empty handle is answered without taking the lock. The functions below do the same, each
    // with a fixed answer of its own.
    if (!file) return false;
    CSectionGuard guard(FileLock());
    return file->IsOpen();
}

bool KrFileLockedIsEof(const FileHandle& file) {
    if (!file) return true;
    CSectionGuard guard(FileLock());
    return file->IsEof();
}

std::uint32_t KrFileLockedGetSize(const FileHandle& file) {
    if (!file) return 0;
    CSectionGuard guard(FileLock());
    return file->GetSize();
}

KrString KrFileLockedGetPath(const FileHandle& file) {
    if (!file) return KrString();
    CSectionGuard guard(FileLock());
    return file->GetPath();
}

int KrFileLockedGetChar(const FileHandle& file) {
    if (!file) return -1;
    CSectionGuard guard(FileLock());
    return file->GetChar();
}

char* KrFileLockedGetLine(const FileHandle& file, char* buffer, int capacity) {
    if (!file) return nullptr;
    CSectionGuard guard(FileLock());
    return file->GetLine(buffer, capacity);
}

bool KrFileLockedPutString(const FileHandle& file, const char* text) {
    if (!file) return false;
    CSectionGuard guard(FileLock());
    return file->PutString(text);
}

std::size_t KrFileLockedRead(const FileHandle& file, void* buffer, std::size_t element_size, std::size_t count) {
    if (!file) return 0;
    CSectionGuard guard(FileLock());
    return file->Read(buffer, element_size, count);
}

std::size_t KrFileLockedWrite(const FileHandle& file, const void* buffer, std::size_t size) {
    if (!file) return 0;
    CSectionGuard guard(FileLock());
    // Written as one element of the full size, so the result is 1 when everything was written and
    // 0 otherwise, not a number of bytes.
    return file->Write(buffer, size, 1);
}

bool KrFileLockedReadBuffer(const FileHandle& file, FileBuffer& buffer, std::uint32_t n) {
    if (!file) return false;
    CSectionGuard guard(FileLock());
    return file->ReadBuffer(buffer, n);
}

bool KrFileLockedReopenForWrite(const FileHandle& file) {
    if (!file) return false;
    CSectionGuard guard(FileLock());
    // This mode empties an existing file and creates a missing one, so the old content is gone as
    // soon as the call succeeds.
    return file->Reopen("w+b");
}

bool KrFileLockedSeek(const FileHandle& file, std::int32_t offset, int origin) {
    if (!file) return false;
    CSectionGuard guard(FileLock());
    return file->Seek(offset, origin);
}

std::int32_t KrFileLockedTell(const FileHandle& file) {
    if (!file) return 0;
    CSectionGuard guard(FileLock());
    return file->Tell();
}

std::uint32_t Kr::KrFileLockedBytesLeft(const FileHandle& file) {
    if (!file) return 0;
    // One lock spans all three questions, so no other user of these locked functions can move the
    // shared position between reading the size and reading the position.
    CSectionGuard guard(FileLock());
    if (!file->IsOpen()) return 0;
    const std::uint32_t size = file->GetSize();
    const std::int32_t position = file->Tell();
    // A stream can be moved beyond its end, and the subtraction would then wrap to a huge number.
    // Such a position, or a failed Tell, counts as nothing left.
    if (position < 0 || static_cast<std::uint32_t>(position) > size) return 0;
    return size - static_cast<std::uint32_t>(position);
}
