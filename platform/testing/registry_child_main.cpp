// A second process for the registry tests, working on the registry file
// named by KR_REGISTRY_FILE:
//   registry_child write          sets Shared\FromChild to 1234
//   registry_child read           expects Shared\FromParent to be 5678
//   registry_child write-forever  rewrites a large Busy\Payload again and
//                                 again, writing one byte to descriptor 3
//                                 after each complete write, until killed
// Exit status 0 when done, 1 when a call fails or a value is missing, 2 on
// a wrong command line.

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/last_error.h"
#include "platform/registry.h"

namespace {

using namespace platform;

constexpr const char* kShared = "Software\\Krandell\\Shared";

HKEY CreateKey(const char* path) {
    HKEY key = nullptr;
    return RegCreateKey(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS ? key : nullptr;
}

int Write() {
    HKEY key = CreateKey(kShared);
    if (key == nullptr) return 1;
    const std::uint32_t value = 1234;
    const bool set = RegSetValue(key, "FromChild", REG_DWORD, &value, 4) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set ? 0 : 1;
}

int Read() {
    HKEY key = nullptr;
    if (RegOpenKey(HKEY_CURRENT_USER, kShared, KEY_READ, &key) != ERROR_SUCCESS) return 1;
    std::uint32_t type = 0, size = 4, value = 0;
    const bool found = RegQueryValue(key, "FromParent", &type, &value, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found && type == REG_DWORD && size == 4 && value == 5678 ? 0 : 1;
}

int WriteForever() {
    HKEY key = CreateKey("Software\\Krandell\\Busy");
    if (key == nullptr) return 1;
    for (std::uint32_t gen = 1;; ++gen) {
        const std::string text = std::to_string(gen) + ":" + std::string(300000, static_cast<char>('a' + gen % 26));
        if (RegSetValue(key, "Payload", REG_SZ, text.c_str(), static_cast<std::uint32_t>(text.size() + 1)) !=
            ERROR_SUCCESS) {
            return 1;
        }
        const char done = 1;
        if (write(3, &done, 1) != 1) return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    SetRegistryFlushToDisk(false);
    if (std::strcmp(argv[1], "write") == 0) return Write();
    if (std::strcmp(argv[1], "read") == 0) return Read();
    if (std::strcmp(argv[1], "write-forever") == 0) return WriteForever();
    return 2;
}
