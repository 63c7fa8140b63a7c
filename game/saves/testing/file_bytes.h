#pragma once
// Whole files as bytes, for the save tests: what is on the disk, and putting
// a prepared (or damaged) save there.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace saves_testing {

// The file's bytes; empty when it cannot be read.
inline std::vector<std::uint8_t> Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file with bytes.
inline void Put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace saves_testing
