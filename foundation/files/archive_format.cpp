#include "foundation/files/archive_format.h"

#include <cstring>

#include "foundation/text/kr_string.h"

namespace KrArchiveFormat {

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string NormalizeEntryName(std::string_view name) {
    std::string out(name);
    KrString::CollapseRuns(out, '/');
    KrString::CollapseRuns(out, '\\');
    for (char& c : out) {
        if (c == '/') c = '\\';
    }
    return out;
}

std::uint32_t ReadU32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

bool NameFieldEquals(const unsigned char* field, std::string_view name) {
    std::size_t length = 0;
    while (length < kNameFieldSize && field[length] != 0) ++length;
    if (length != name.size()) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (FoldCase(static_cast<char>(field[i])) != FoldCase(name[i])) return false;
    }
    return true;
}

std::optional<Header> ReadHeader(const ByteSource& source) {
    unsigned char bytes[kHeaderSize];
    if (!source(0, bytes, kHeaderSize)) return std::nullopt;
    return Header{ReadU32(bytes), ReadU32(bytes + 4), ReadU32(bytes + 8)};
}

bool IsSupported(const Header& header) { return header.headerSize == kHeaderSize && header.version == kVersion; }

std::optional<EntryLocation> FindEntry(const ByteSource& source, std::uint64_t archiveSize,
                                       std::string_view normalizedName) {
    unsigned char entry[kEntryHeaderSize];
    std::uint64_t offset = kHeaderSize;
    while (offset + kEntryHeaderSize <= archiveSize && source(offset, entry, kEntryHeaderSize)) {
        const std::uint32_t size = ReadU32(entry);
        const std::uint64_t dataStart = offset + kEntryHeaderSize;
        if (size > archiveSize - dataStart) return std::nullopt;
        if (NameFieldEquals(entry + 4, normalizedName)) return EntryLocation{dataStart, size};
        offset = dataStart + size;
    }
    return std::nullopt;
}

}  // namespace KrArchiveFormat
