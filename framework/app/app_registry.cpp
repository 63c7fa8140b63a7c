// The framework's values in the per-user registry.

#include <cstring>

#include "framework/app/pyxa_app_base.h"
#include "framework/base/string_helpers.h"
#include "platform/last_error.h"
#include "platform/registry.h"

namespace Pyxa {

namespace {

// Opens (or, for writing, creates) the key; null on failure.
platform::HKEY OpenKey(const std::string& path, bool forWriting) {
    platform::HKEY key = nullptr;
    const platform::LSTATUS status =
        forWriting ? platform::RegCreateKey(platform::HKEY_CURRENT_USER, path.c_str(), platform::KEY_ALL_ACCESS, &key)
                   : platform::RegOpenKey(platform::HKEY_CURRENT_USER, path.c_str(), platform::KEY_READ, &key);
    // A failed open or create comes back as null, so callers test the key alone and never see the
    // status code.
    return status == platform::ERROR_SUCCESS ? key : nullptr;
}

// Owns an open key for the length of a scope, so that returning the result of a registry call
// still closes the key afterwards.
class KeyCloser {
public:
    explicit KeyCloser(platform::HKEY key) : key_(key) {}
    ~KeyCloser() {
        if (key_ != nullptr) platform::RegCloseKey(key_);
    }
    // A copy would close the same handle a second time.
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

private:
    platform::HKEY key_;
};

}  // namespace

// Splits a value name at its last backslash: what stands before it becomes a sub-key below
// registryKey, the rest goes to valueName. With registryKey "Maker\Game\", the name
// "Test3D\RuntimeError" gives the path "SOFTWARE\Maker\Game\Test3D" and the value "RuntimeError".
// Callers rule out an empty registryKey first, or the path would be the bare "SOFTWARE\".
std::string PyxaAppBase::RegistryKeyPath(const std::string& name, std::string* valueName) const {
    std::string key = registryKey;
    // One trailing separator is dropped, because the sub-key is joined on with a backslash of its
    // own.
    if (!key.empty() && (key.back() == '\\' || key.back() == '/')) key.pop_back();
    std::string path = "SOFTWARE\\" + key;
    const size_t split = name.find_last_of('\\');
    if (split == std::string::npos) {
        *valueName = name;
    } else {
        path += "\\" + name.substr(0, split);
        *valueName = name.substr(split + 1);
    }
    return path;
}

bool PyxaAppBase::WriteRegistryValue(const std::string& name, std::uint32_t type, const void* data,
                                     std::uint32_t size) {
    if (registryKey.empty()) return false;
    std::string valueName;
    platform::HKEY key = OpenKey(RegistryKeyPath(name, &valueName), true);
    if (key == nullptr) return false;
    KeyCloser closer(key);
    return platform::RegSetValue(key, valueName.c_str(), type, data, size) == platform::ERROR_SUCCESS;
}

bool PyxaAppBase::WriteRegistryString(const std::string& name, const std::string& text) {
    // The terminating zero is stored with the text, so "abc" takes 4 bytes.
    return WriteRegistryValue(name, platform::REG_SZ, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

bool PyxaAppBase::WriteRegistryInt(const std::string& name, int value) {
    const std::uint32_t word = static_cast<std::uint32_t>(value);
    return WriteRegistryValue(name, platform::REG_DWORD, &word, sizeof word);
}

bool PyxaAppBase::WriteRegistryBool(const std::string& name, bool value) { return WriteRegistryInt(name, value ? 1 : 0); }

// On entry size holds the capacity of data in bytes; on success it holds the number of bytes read.
// The type is passed back unchecked, which leaves that check to the typed readers.
bool PyxaAppBase::ReadRegistryValue(const std::string& name, std::uint32_t* type, void* data, std::uint32_t* size) {
    if (registryKey.empty()) return false;
    std::string valueName;
    platform::HKEY key = OpenKey(RegistryKeyPath(name, &valueName), false);
    if (key == nullptr) return false;
    KeyCloser closer(key);
    return platform::RegQueryValue(key, valueName.c_str(), type, data, size) == platform::ERROR_SUCCESS;
}

bool PyxaAppBase::ReadRegistryInt(const std::string& name, int* value) {
    std::uint32_t type = platform::REG_NONE;
    // The number is read into a local first, so value stays untouched when the read or the type
    // check fails. Callers rely on this to keep their defaults.
    std::uint32_t word = 0;
    std::uint32_t size = sizeof word;
    if (!ReadRegistryValue(name, &type, &word, &size)) return false;
    // Both checks count: four bytes of REG_BINARY have the right size but are still refused.
    if (type != platform::REG_DWORD || size != sizeof word) return false;
    *value = static_cast<int>(word);
    return true;
}

bool PyxaAppBase::ReadRegistryBool(const std::string& name, bool* value) {
    int number = 0;
    if (!ReadRegistryInt(name, &number)) return false;
    *value = number != 0;
    return true;
}

void PyxaAppBase::EraseRegistryValue(const std::wstring& name) {
    if (registryKey.empty()) return;
    std::string valueName;
    // Deleting a value needs write access, hence the key is opened as for writing.
    platform::HKEY key = OpenKey(RegistryKeyPath(WideToNarrow(name), &valueName), true);
    if (key == nullptr) return;
    KeyCloser closer(key);
    platform::RegDeleteValue(key, valueName.c_str());
}

void PyxaAppBase::LoadRegistrySettings() {
    // Set before the check for an empty key, so loading counts as done even when there is no key
    // to read.
    settingsLoaded = true;
    // The text table may name another key, with the present one as the default. This must come
    // before the reads below, which build their paths from registryKey.
    const std::wstring configured = GetString("RegistryKey", NarrowToWide(registryKey));
    registryKey = WideToNarrow(configured);
    if (registryKey.empty()) return;

    int number = 0;
    // 0 means windowed and any other number full screen, the same coding that SaveRegistrySettings
    // writes.
    if (ReadRegistryInt("ScreenMode", &number)) windowed = number == 0;
    ReadRegistryInt("PreferredX", &preferredX);
    ReadRegistryInt("PreferredY", &preferredY);
    bool flag = false;
    // The cursor setting goes through its setter, unlike the plain fields around it, so it is read
    // into a local first.
    if (ReadRegistryBool("CustomCursors", &flag)) SetCustomCursors(flag);
    ReadRegistryBool("WaitForVSync", &waitForVSync);
    ReadRegistryInt("InProgress", &number);  // only its presence matters
    if (!screenSaverMode) WriteRegistryInt("InProgress", 1);
}

void PyxaAppBase::SaveRegistrySettings() {
    if (registryKey.empty()) return;
    WriteRegistryInt("ScreenMode", windowed ? 0 : 1);
    WriteRegistryInt("PreferredX", preferredX);
    WriteRegistryInt("PreferredY", preferredY);
    WriteRegistryBool("CustomCursors", customCursors);
    // Clears the mark that LoadRegistrySettings set when the run began.
    WriteRegistryInt("InProgress", 0);
    WriteRegistryBool("WaitForVSync", waitForVSync);
}

}  // namespace Pyxa
