#pragma once
// Records the folders synced while it lives, through the file layer's test
// hook, so tests can tell that a save made its rename durable.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/folder_sync.h"

namespace kr_testing {

class FolderSyncRecorder {
public:
    FolderSyncRecorder() {
        Folders().clear();
        platform::SetFolderSyncHookForTesting(&Record);
    }
    ~FolderSyncRecorder() { platform::SetFolderSyncHookForTesting(nullptr); }
    FolderSyncRecorder(const FolderSyncRecorder&) = delete;
    FolderSyncRecorder& operator=(const FolderSyncRecorder&) = delete;

    // Whether the folder (any spelling of it) was synced.
    bool Saw(const std::string& folder) const {
        for (const std::string& synced : Folders()) {
            std::error_code ignored;
            if (std::filesystem::equivalent(synced, folder, ignored)) return true;
        }
        return false;
    }

private:
    static std::vector<std::string>& Folders() {
        static std::vector<std::string> folders;
        return folders;
    }
    static void Record(const std::string& folder) { Folders().push_back(folder); }
};

}  // namespace kr_testing
