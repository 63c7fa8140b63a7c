#pragma once
// Points the registry at a file in a fresh temporary folder for the object's
// lifetime, and removes the folder afterwards.

#include <string>

#include "platform/registry.h"
#include "platform/testing/temp_dir.h"

namespace platform::testing {

class TempRegistry {
public:
    TempRegistry() : previous_(GetRegistryFile()) { SetRegistryFile(File()); }
    ~TempRegistry() { SetRegistryFile(previous_); }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    std::string Folder() const { return folder_.Path().substr(0, folder_.Path().size() - 1); }
    std::string File() const { return folder_ / "registry.txt"; }

private:
    kr_testing::TempDir folder_;
    std::string previous_;
};

}  // namespace platform::testing
