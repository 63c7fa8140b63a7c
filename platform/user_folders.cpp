/*
 * Finds the account's home, settings and data folders from the environment, with the account
 * record as the fallback for the home, and explains what stands in the way of a folder. An empty
 * string means "not found" and passes through each step unchanged.
 */
#include "platform/user_folders.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/system_info.h"

namespace platform {

namespace {

// The variable's value when it is an absolute path, without trailing
// separators ("/" stays "/"); empty otherwise.
std::string AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    std::string path = value;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An empty base stays empty, so a missing home never turns into "/.config". A base of "/" is
// dropped first, giving "/.config" and not "//.config".
std::string Below(const std::string& base, const char* rest) {
    if (base.empty()) return {};
    return (base == "/" ? std::string() : base) + rest;
}

}  // namespace

std::string HomeFolder() {
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty()) return home;
    const auto account = CurrentUserAccount();
    if (!account || account->home_folder.empty() || account->home_folder[0] != '/') return {};
    home = account->home_folder;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

std::string ConfigHome() {
    const std::string folder = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
    return folder.empty() ? Below(HomeFolder(), "/.config") : folder;
}

std::string DataHome() {
    const std::string folder = AbsoluteFromEnvironment("XDG_DATA_HOME");
    return folder.empty() ? Below(HomeFolder(), "/.local/share") : folder;
}

std::string FolderBlocker(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Climbs until something exists: with "/home/ann" a file, "/home/ann/a/b" and "/home/ann/a"
    // fail in stat, then "/home/ann" is reported.
    while (!path.empty()) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            return S_ISDIR(st.st_mode) ? std::string() : "\"" + path + "\" is a file, not a folder";
        }
        const std::size_t slash = path.find_last_of('/');
        // Stops before the root, or when a relative path has no parent left to try.
        if (slash == std::string::npos || slash == 0) break;
        path.erase(slash);
    }
    return {};
}

}  // namespace platform
