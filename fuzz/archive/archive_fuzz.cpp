// The packed archive: its header, the entry lookup, and an entry read as a
// file object through the archive file.

#include <cstring>

#include "foundation/files/archive_entry.h"
#include "foundation/files/archive_format.h"
#include "foundation/files/file_object.h"
#include "foundation/testing/archive_writer.h"
#include "fuzz/fuzz_target.h"

namespace {

// Reads the whole entry through every reading operation.
void ReadEntry(const FileHandle& entry) {
    if (!KrFileLockedIsOpen(entry)) return;
    const std::uint32_t size = KrFileLockedGetSize(entry);
    FileBuffer buffer;
    KrFileLockedReadBuffer(entry, buffer, size);
    fuzz::Check(buffer.Size() <= size, "an entry read stays inside the entry");
    KrFileLockedSeek(entry, 0, kSeekFromStart);
    char line[64];
    // The cap of 1024 lines bounds the work on an entry made of very short lines; the rest is then
    // left unread.
    for (int n = 0; n < 1024 && KrFileLockedGetLine(entry, line, sizeof line); ++n)
        fuzz::Check(std::strlen(line) < sizeof line, "a line fits its buffer");
    KrFileLockedSeek(entry, -1, kSeekFromEnd);
    KrFileLockedGetChar(entry);
    // Placed exactly at the entry's end, the read must give a negative value even when the archive
    // goes on with another entry's bytes.
    KrFileLockedSeek(entry, static_cast<std::int32_t>(size), kSeekFromStart);
    fuzz::Check(KrFileLockedGetChar(entry) < 0, "nothing reads past an entry's end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Testing offset against size first keeps the unsigned subtraction from wrapping. With size
    // 10, offset 8 and n 4, 10 - 8 = 2 is less than 4, so the read is refused and out stays
    // untouched.
    const KrArchiveFormat::ByteSource source = [&](std::uint64_t offset, void* out, std::uint32_t n) {
        if (offset > size || size - offset < n) return false;
        std::memcpy(out, data + offset, n);
        return true;
    };
    if (auto header = KrArchiveFormat::ReadHeader(source)) KrArchiveFormat::IsSupported(*header);
    std::string firstName = "a.txt";
    // Taking the first entry's own name lets the lookups below succeed whatever that entry is
    // called. It is read straight from the input, so both headers must fit first, and strnlen
    // stops at the field's end when there is no terminator.
    if (size >= KrArchiveFormat::kHeaderSize + KrArchiveFormat::kEntryHeaderSize) {
        const char* field = reinterpret_cast<const char*>(data) + KrArchiveFormat::kHeaderSize + 4;
        firstName.assign(field, strnlen(field, KrArchiveFormat::kNameFieldSize));
    }
    const KrArchiveFormat::EntryIndex index(source, size);
    const bool supported = index.GetHeader() && KrArchiveFormat::IsSupported(*index.GetHeader());
    // An index that is not whole passes at once. For a whole one, supported is tested first, which
    // also guarantees a header before its count is read.
    fuzz::Check(!index.IsWhole() || (supported && index.Count() <= index.GetHeader()->count),
                "only a supported archive of its counted entries is whole");
    for (const std::string& name : {firstName, std::string("a.txt"), std::string("missing")}) {
        const std::string normal = KrArchiveFormat::NormalizeEntryName(name);
        const auto found = KrArchiveFormat::FindEntry(source, size, normal);
        if (found) fuzz::Check(found->dataStart + found->size <= size, "a found entry lies inside the archive");
        const auto indexed = index.Find(normal);
        if (supported) {
            fuzz::Check(indexed.has_value() == found.has_value(), "the index finds what the scan finds");
            // Check aborts on a mismatch, so once the line above has passed, a found entry means
            // that indexed holds a value.
            fuzz::Check(!found || (indexed->dataStart == found->dataStart && indexed->size == found->size),
                        "the index and the scan find the same entry");
        } else {
            fuzz::Check(!indexed, "an unsupported archive indexes nothing");
        }
    }

    const std::string path = fuzz::WriteScratchFile(data, size, ".dat");
    const FileHandle archive = OpenFileObject(kOpenReadOnly, KrString(path));
    const KrArchiveFormat::EntryIndex archiveIndex = IndexArchive(archive);
    for (const std::string& name : {firstName, std::string("a.txt")}) {
        FileHandle entry(new KrArchivedFileImpl(archive, KrString(name)));
        ReadEntry(entry);
        // The first file object gets only the archive and the name, this one also the prepared
        // index; both must agree on whether the entry opens.
        FileHandle indexed(new KrArchivedFileImpl(archive, archiveIndex, KrString(name)));
        fuzz::Check(KrFileLockedIsOpen(indexed) == KrFileLockedIsOpen(entry), "both lookups open the same entries");
        ReadEntry(indexed);
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    // The last seed ends in an entry header that declares 1000 bytes with only the five of "short"
    // behind it.
    return {
        kr_testing::BuildArchive({{"a.txt", "line one\r\nline two\n"}, {"images\\b.png", std::string(40, 'x')}}),
        kr_testing::BuildArchive({}),
        kr_testing::BuildArchive({{"a.txt", ""}}) + kr_testing::EntryHeader("cut", 1000) + "short",
    };
}
