/*
 * Ties a temporary folder to the life of an object and reads files back whole.
 */
#include "foundation/testing/scratch_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/files.h"

namespace kr_testing {

ScratchFolder::ScratchFolder() {
    std::string pattern = platform::TempDirectory() + "kr_test_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp needs a terminated, writable buffer, since it replaces the X's in place with the
    // name it chose.
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot create a scratch folder");
    path_ = std::string(buffer.data()) + "/";
}

ScratchFolder::~ScratchFolder() {
    // With an error code passed in, a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return {};
    // Opened at its end, the file reports its size as the position.
    std::string bytes(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

}  // namespace kr_testing
