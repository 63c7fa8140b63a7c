/*
 * Decodes the archive's layout: a header of three 32-bit numbers, then entries that each hold a
 * size, a name field and the data. One scan walks the entry headers by jumping over the data.
 * FindEntry stops it at the first match, while EntryIndex lets it run through once and then
 * answers from a map. Both ignore the case of ASCII letters and expect a name that is already
 * normalised.
 */
#include "foundation/files/archive_format.h"

#include <cstring>

#include "foundation/text/kr_string.h"

namespace KrArchiveFormat {

namespace {

// Folds A to Z only, independent of the locale; other bytes must match exactly.
char FoldNameCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = FoldNameCase(c);
    return out;
}

// Visits the entry headers from offset 12 in order, with the rules FindEntry
// documents, until visit answers false or the entries end.  The offset where
// the scan stopped: the archive's size when every entry was read whole.
template <typename Visit>
std::uint64_t ScanEntries(const ByteSource& source, std::uint64_t archiveSize, Visit visit) {
    unsigned char entry[kEntryHeaderSize];
    std::uint64_t offset = kHeaderSize;
    while (offset + kEntryHeaderSize <= archiveSize && source(offset, entry, kEntryHeaderSize)) {
        const std::uint32_t size = ReadU32(entry);
        const std::uint64_t dataStart = offset + kEntryHeaderSize;
        // The loop condition ensures dataStart is within the archive, so the subtraction cannot
        // wrap. An entry claiming 11 bytes where 10 remain ends the scan at its own header.
        if (size > archiveSize - dataStart) return offset;
        if (!visit(entry + 4, EntryLocation{dataStart, size})) return offset;
        offset = dataStart + size;
    }
    return offset;
}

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
    // The lowest byte comes first: 01 00 01 00 gives 0x00010001. Each byte is widened before its
    // shift, so a high top byte does not reach the sign bit of an int.
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

bool NameFieldEquals(const unsigned char* field, std::string_view name) {
    // A name that fills the whole field has no NUL, so the count also stops at the field's size.
    std::size_t length = 0;
    while (length < kNameFieldSize && field[length] != 0) ++length;
    if (length != name.size()) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (FoldNameCase(static_cast<char>(field[i])) != FoldNameCase(name[i])) return false;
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
    std::optional<EntryLocation> found;
    ScanEntries(source, archiveSize, [&](const unsigned char* field, const EntryLocation& location) {
        if (NameFieldEquals(field, normalizedName)) found = location;
        // Answering false after a match ends the scan, so the first of several equal names wins.
        return !found;
    });
    return found;
}

EntryIndex::EntryIndex(const ByteSource& source, std::uint64_t archiveSize) : header_(ReadHeader(source)) {
    if (!header_ || !IsSupported(*header_)) return;
    std::uint64_t scanned = 0;
    const auto add = [&](const unsigned char* field, const EntryLocation& location) {
        const char* name = reinterpret_cast<const char*>(field);
        std::size_t length = 0;
        while (length < kNameFieldSize && name[length] != 0) ++length;
        // try_emplace keeps the earlier entry when a folded name repeats, which agrees with
        // FindEntry's first match.
        entries_.try_emplace(Folded(std::string_view(name, length)), location);
        ++scanned;
        return true;
    };
    const std::uint64_t end = ScanEntries(source, archiveSize, add);
    // Both must hold: the scan ended exactly at the archive's end, and it met as many entries as
    // the header counts. With 2 entries read and a count of 3 this is false, yet those 2 can still
    // be found.
    whole_ = end == archiveSize && scanned == header_->count;
}

std::optional<EntryLocation> EntryIndex::Find(std::string_view normalizedName) const {
    // A name longer than the field cannot equal a stored one, so it is refused before a folded
    // copy is made.
    if (normalizedName.size() > kNameFieldSize) return std::nullopt;
    const auto found = entries_.find(Folded(normalizedName));
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

}  // namespace KrArchiveFormat
