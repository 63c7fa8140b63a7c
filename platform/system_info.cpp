/*
 * Puts questions to the system, the loader, the user database and the C++ runtime, and copies the
 * answers into strings the caller owns. The version and account queries first look at one locked
 * override, which ScopedSystemInfo fills when constructed and clears when destroyed.
 */
#include "platform/system_info.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Override {
    std::mutex lock;
    // Kept apart from the values because an empty value is itself an answer: the system says
    // nothing.
    bool active = false;
    std::optional<OperatingSystemVersion> version;
    std::optional<UserAccount> account;
};

Override& TheOverride() {
    // Never deleted, so it stays usable by code that runs while the program exits.
    static auto* o = new Override;
    return *o;
}

}  // namespace

std::optional<OperatingSystemVersion> GetOperatingSystemVersion() {
    {
        Override& o = TheOverride();
        std::lock_guard<std::mutex> g(o.lock);
        if (o.active) return o.version;
    }
    struct utsname names {};
    if (::uname(&names) != 0) return std::nullopt;
    return OperatingSystemVersion{names.sysname, names.release, names.machine};
}

std::optional<LoadedModule> ModuleContaining(std::uintptr_t address) {
    Dl_info info{};
    // dladdr answers 0 when no loaded module holds the address.
    if (address == 0 || ::dladdr(reinterpret_cast<void*>(address), &info) == 0) return std::nullopt;
    return LoadedModule{reinterpret_cast<std::uintptr_t>(info.dli_fbase), info.dli_fname ? info.dli_fname : ""};
}

std::optional<UserAccount> CurrentUserAccount() {
    {
        Override& o = TheOverride();
        std::lock_guard<std::mutex> g(o.lock);
        if (o.active) return o.account;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    // The strings in the entry point into this buffer, so they are copied before it goes away.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    return UserAccount{found->pw_name ? found->pw_name : "", found->pw_dir ? found->pw_dir : ""};
}

std::string DemangledTypeName(const char* mangled) {
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && plain) ? plain : mangled;
    // The runtime allocates the name with malloc, so it is released with free, which accepts null
    // after a failure.
    std::free(plain);
    return name;
}

ScopedSystemInfo::ScopedSystemInfo(std::optional<OperatingSystemVersion> version, std::optional<UserAccount> account) {
    Override& o = TheOverride();
    std::lock_guard<std::mutex> g(o.lock);
    o.active = true;
    o.version = std::move(version);
    o.account = std::move(account);
}

ScopedSystemInfo::~ScopedSystemInfo() {
    Override& o = TheOverride();
    std::lock_guard<std::mutex> g(o.lock);
    o.active = false;
    o.version.reset();
    o.account.reset();
}

}  // namespace platform
