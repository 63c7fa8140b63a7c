#pragma once
// Builds packed ".DAT" archives for tests.

#include <cstdint>
#include <string>
#include <vector>

namespace kr_testing {

struct ArchiveEntry {
    std::string name;  // stored as given (at most 259 bytes kept, NUL-padded)
    std::string data;
};

struct ArchiveOptions {
    std::uint32_t headerSize = 12;
    std::uint32_t version = 0x00010001;
};

// The archive's bytes: header, then every entry in order.
std::string BuildArchive(const std::vector<ArchiveEntry>& entries, const ArchiveOptions& options = {});

// One entry header with a size field that need not match the data that follows.
std::string EntryHeader(const std::string& name, std::uint32_t size);

// Writes bytes to a file, replacing it; false when it cannot be written.
bool WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace kr_testing
