#include <cstdio>
#include <cstdlib>
#include <map>

#include "fuzz/fuzz_target.h"
#include "platform/files.h"

namespace fuzz {

namespace {

// The scratch file of each extension, removed when the process ends.
struct ScratchFiles {
    std::map<std::string, std::string> paths;
    ~ScratchFiles() {
        for (const auto& entry : paths) std::remove(entry.second.c_str());
    }
};

}  // namespace

std::string WriteScratchFile(const std::uint8_t* data, std::size_t size, const std::string& extension) {
    static ScratchFiles scratch;
    std::string& path = scratch.paths[extension];
    if (path.empty()) {
        // Memory-backed when the system has such a folder: rewriting a file
        // on a disk's file system each run costs milliseconds.
        const std::string folder = platform::IsDirectory("/dev/shm") ? "/dev/shm/" : platform::TempDirectory();
        std::FILE* unique = platform::CreateTempFileBeside(folder + "kr_fuzz" + extension, &path);
        if (!unique) Check(false, "no scratch file can be created");
        std::fclose(unique);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) Check(false, "the scratch file cannot be written");
    if (size > 0 && std::fwrite(data, 1, size, file) != size) Check(false, "the scratch file cannot be written");
    std::fclose(file);
    return path;
}

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
