#pragma once
// Points the registry at a file in a fresh temporary folder for the object's
// lifetime, and removes the folder afterwards.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/registry.h"

namespace platform::testing {

class TempRegistry {
public:
    TempRegistry() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kr_registry_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
        previous_ = GetRegistryFile();
        SetRegistryFile(File());
    }
    ~TempRegistry() {
        SetRegistryFile(previous_);
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    std::string Folder() const { return folder_; }
    std::string File() const { return folder_ + "/registry.txt"; }

private:
    std::string folder_;
    std::string previous_;
};

}  // namespace platform::testing
