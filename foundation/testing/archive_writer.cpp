/*
 * Builds an archive in memory as three 32-bit fields, the last being the entry count, followed by
 * each entry's header and data.
 */
#include "foundation/testing/archive_writer.h"

#include <fstream>

namespace kr_testing {

namespace {

void AppendU32(std::string& out, std::uint32_t value) {
    // The low byte goes first whatever the host's byte order, so 0x00010001 becomes 01 00 01 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string EntryHeader(const std::string& name, std::uint32_t size) {
    std::string out;
    AppendU32(out, size);
    // Cutting at 259 leaves at least one NUL in the 260-byte field.
    std::string field = name.substr(0, 259);
    field.resize(260, '\0');
    out += field;
    return out;
}

std::string BuildArchive(const std::vector<ArchiveEntry>& entries, const ArchiveOptions& options) {
    std::string out;
    AppendU32(out, options.headerSize);
    AppendU32(out, options.version);
    AppendU32(out, static_cast<std::uint32_t>(entries.size()));
    for (const ArchiveEntry& entry : entries) {
        out += EntryHeader(entry.name, static_cast<std::uint32_t>(entry.data.size()));
        out += entry.data;
    }
    return out;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace kr_testing
