#include "foundation/files/special_folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/errors/foundation_error.h"
#include "foundation/files/path.h"
#include "platform/system_info.h"
#include "platform/user_folders.h"

namespace {

constexpr const char* kUserNameFunction = "GetCurrentUserName::GetUserNameA";

struct CachedFolder {
    bool computed = false;
    std::string folder;
};

CachedFolder& WindowsCache() {
    static auto* cache = new CachedFolder;
    return *cache;
}

CachedFolder& AppDataCache() {
    static auto* cache = new CachedFolder;
    return *cache;
}

void EnsureTrailingSeparator(std::string& folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder.push_back('/');
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

namespace SpecialFolders {

const std::string& Windows() {
    CachedFolder& cache = WindowsCache();
    if (cache.computed) return cache.folder;
    std::string folder = Environment("WINDIR");
    if (folder.empty() || Path::IsRoot(folder) || !IsDirectory(folder)) {
        RaiseFoundationError("Can't Locate Windows Directory", "SpecialFolders::Windows", "");
    }
    EnsureTrailingSeparator(folder);
    cache.folder = folder;
    cache.computed = true;
    return cache.folder;
}

const std::string& AppData() {
    CachedFolder& cache = AppDataCache();
    if (cache.computed) return cache.folder;
    std::string folder = platform::DataHome();
    if (!folder.empty() && !FileExists(folder)) MakeDirs(folder);
    // A folder that cannot be made (a read-only disk, a home of another
    // account) is still where the data would go: the program runs without
    // it.  Only a home that cannot hold a folder at all is not found.
    if (folder.empty() || (!IsDirectory(folder) && !platform::FolderBlocker(folder).empty())) {
        RaiseFoundationError("\"Application Data\" folder not found", "SpecialFolders::AppData", "");
    }
    EnsureTrailingSeparator(folder);
    cache.folder = folder;
    cache.computed = IsDirectory(folder);  // one not made yet is looked for again
    return cache.folder;
}

std::string AppDataProblem() {
    const std::string folder = platform::DataHome();
    if (folder.empty()) return "no home folder is known for this account";
    if (!FileExists(folder)) MakeDirs(folder);
    if (IsDirectory(folder)) return {};
    // Only something in the folder's way stops the start; a folder that
    // cannot be made leaves the program to play without its data folder.
    return platform::FolderBlocker(folder);
}

void ResetCache() {
    WindowsCache() = CachedFolder{};
    AppDataCache() = CachedFolder{};
}

}  // namespace SpecialFolders

std::string GetCurrentUserName() {
    const auto account = platform::CurrentUserAccount();
    std::string name = account ? account->name : std::string();
    if (name.empty()) name = Environment("USER");
    if (name.empty() || name.size() > 256) RaiseFoundationError("CAN'T GET USER NAME", kUserNameFunction, "");
    if (name.find('?') != std::string::npos) RaiseFoundationError("!!! UNICODE UNSUPPORTED !!!", kUserNameFunction, "");
    return name;
}
