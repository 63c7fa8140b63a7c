/*
 * Holds one process-wide folder string in a function-local static, which is constructed on first
 * use, whether by the getter or the setter.
 */
#include "framework/app/app_data_folder.h"

#include "framework/app/system_checks.h"

namespace Pyxa {

namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

}  // namespace

std::string GetAppDataFolder() { return Folder(); }

void SetAppDataFolder(const std::string& path) {
    if (!IsVistaOrLater()) return;
    std::string folder = path;
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
    Folder() = folder;
}

}  // namespace Pyxa
