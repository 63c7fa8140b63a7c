#include "foundation/files/special_folders.h"

#include <cstdlib>

#include "foundation/errors/foundation_error.h"
#include "foundation/files/path.h"
#include "platform/system_info.h"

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

// The home folder: $HOME, else the password database's entry.
std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    const auto account = platform::CurrentUserAccount();
    return account ? account->home_folder : std::string();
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
    // An XDG folder given as a relative path is to be ignored.
    std::string folder = Environment("XDG_DATA_HOME");
    if (folder.empty() || folder[0] != '/') {
        const std::string home = HomeFolder();
        std::string base = home;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        folder = base.empty() ? std::string() : (base == "/" ? std::string() : base) + "/.local/share";
    }
    if (!folder.empty() && !FileExists(folder)) MakeDirs(folder);
    if (folder.empty() || !IsDirectory(folder)) {
        RaiseFoundationError("\"Application Data\" folder not found", "SpecialFolders::AppData", "");
    }
    EnsureTrailingSeparator(folder);
    cache.folder = folder;
    cache.computed = true;
    return cache.folder;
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
