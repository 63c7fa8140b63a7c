#pragma once
// The packed ".DAT" archive's on-disk layout and the lookup of one entry.
//
// Layout (little-endian): a 12-byte header {header size = 12, version
// 0x00010001, entry count (the lookup does not use it; it tells whether the
// index is whole)}, then entries back to back to the end of
// the file, each a 264-byte header {u32 data size n, char[260] name} followed
// by the n data bytes.  Names are relative paths with backslash separators.
//
// The lookup works over any byte source, so it is the same for the archive
// file and for a buffer in a test.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace KrArchiveFormat {

inline constexpr std::uint32_t kHeaderSize = 12;
inline constexpr std::uint32_t kVersion = 0x00010001;
inline constexpr std::uint32_t kNameFieldSize = 260;
inline constexpr std::uint32_t kEntryHeaderSize = 4 + kNameFieldSize;

// Reads n bytes at an absolute offset; false unless all n bytes were read.
using ByteSource = std::function<bool(std::uint64_t offset, void* out, std::uint32_t n)>;

// Where one entry's data lies in the archive.
struct EntryLocation {
    std::uint64_t dataStart;
    std::uint32_t size;
};

// The archive's header, read from the first 12 bytes.
struct Header {
    std::uint32_t headerSize;
    std::uint32_t version;
    std::uint32_t count;
};

// The name as it is stored: every run of slashes and every run of
// backslashes becomes one, then slashes become backslashes.
std::string NormalizeEntryName(std::string_view name);

std::uint32_t ReadU32(const unsigned char* bytes);

// True when a 260-byte name field holds the name, without regard to ASCII
// case.  The field ends at its first NUL or after 260 bytes.
bool NameFieldEquals(const unsigned char* field, std::string_view name);

// Reads the 12-byte header.  Nothing when the source has fewer bytes.
std::optional<Header> ReadHeader(const ByteSource& source);

// True for the header size and version this reader understands.
bool IsSupported(const Header& header);

// Scans the entry headers from offset 12 for the (normalised) name.  The scan
// stops, not found, at the first header that cannot be read whole or whose
// data would run past archiveSize, so a damaged size never loops or reads
// outside the archive.
std::optional<EntryLocation> FindEntry(const ByteSource& source, std::uint64_t archiveSize,
                                       std::string_view normalizedName);

// Every entry of an archive, read once, for lookups that touch no file.  The
// index is built by the same scan as FindEntry and answers exactly as it
// would: the first of several entries with one name (any case) wins, and the
// entries after a damaged or cut header are not there.
class EntryIndex {
public:
    // No header and no entries.
    EntryIndex() = default;
    // Reads the header and, when it is supported, every entry header.
    EntryIndex(const ByteSource& source, std::uint64_t archiveSize);

    // The header; nothing when the source was shorter than 12 bytes.
    const std::optional<Header>& GetHeader() const { return header_; }
    // True when the header is supported, the entries run on to the exact end
    // of the archive and there are as many as the header counts: nothing of
    // the archive is cut off or damaged where a reader could tell.
    bool IsWhole() const { return whole_; }
    // The entry of that (normalised) name, without regard to ASCII case.
    std::optional<EntryLocation> Find(std::string_view normalizedName) const;
    std::size_t Count() const { return entries_.size(); }

private:
    std::optional<Header> header_;
    bool whole_ = false;
    // Keyed by the stored name folded to lower case.
    std::unordered_map<std::string, EntryLocation> entries_;
};

}  // namespace KrArchiveFormat
