#pragma once
// What the running system says about itself: the operating system's name
// and version, the loaded module that holds a code address, the signed-in
// user's account, and readable type names.
//
// Tests replace the version and the account with ScopedSystemInfo.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct OperatingSystemVersion {
    std::string name;     // e.g. "Linux"
    std::string release;  // e.g. "6.1.0-13-amd64"; starts with major.minor.build
    std::string machine;  // e.g. "x86_64"
};

// The running system's version; empty when the system does not say.
std::optional<OperatingSystemVersion> GetOperatingSystemVersion();

// The loaded module (program or shared library) that holds `address`: its
// load address and its file name as the loader lists it (the main program
// may be listed under an empty or relative name).
struct LoadedModule {
    std::uintptr_t base = 0;
    std::string file_name;
};
std::optional<LoadedModule> ModuleContaining(std::uintptr_t address);

// The account the process runs as, from the system's user database.
struct UserAccount {
    std::string name;
    std::string home_folder;
};
std::optional<UserAccount> CurrentUserAccount();

// The readable form of a compiler-generated type name (as typeid gives
// it); the name itself when it cannot be read back.
std::string DemangledTypeName(const char* mangled);

// Replaces what GetOperatingSystemVersion and CurrentUserAccount report,
// for the object's lifetime (nullopt: the system says nothing).
class ScopedSystemInfo {
public:
    ScopedSystemInfo(std::optional<OperatingSystemVersion> version, std::optional<UserAccount> account);
    ~ScopedSystemInfo();
    ScopedSystemInfo(const ScopedSystemInfo&) = delete;
    ScopedSystemInfo& operator=(const ScopedSystemInfo&) = delete;
};

}  // namespace platform
