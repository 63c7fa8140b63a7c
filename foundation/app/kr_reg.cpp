/*
 * Reads and writes registry values through two separately owned handles, one read-only and one
 * with full access, each closed by the class that holds it. Readers ask for a value's type and
 * size first, then fetch the data and check it again before touching the caller's variable.
 * Writers share one routine that refuses to change a stored type. Where both handles are opened,
 * the write key comes first, because creating it makes the key that the read-only open then finds.
 */
#include "foundation/app/kr_reg.h"

#include <cstring>
#include <vector>

#include "platform/last_error.h"

namespace {

// Ends in a backslash so that a name can be appended directly.
constexpr const char* kCompanyKey = "Software\\Krandell\\";
constexpr std::uint32_t kMaxSubKeyName = 1024;

// Registry calls return their status instead of setting the last error. This stores it and passes
// it on, so a caller can compare it in the same expression; a success is stored too and replaces
// an older error.
platform::LSTATUS Remember(platform::LSTATUS result) {
    platform::SetLastError(result);
    return result;
}

// The value's type and size, or false when it cannot be read.
bool QueryType(platform::HKEY key, const char* name, std::uint32_t& type, std::uint32_t& size) {
    // A closed key is caught here, which is why the readers pass read_key_ on without testing it.
    if (key == nullptr || name == nullptr) return false;
    return platform::RegQueryValue(key, name, &type, nullptr, &size) == platform::ERROR_SUCCESS;
}

}  // namespace

KrConstReg::~KrConstReg() { CloseRead(); }

void KrConstReg::CloseRead() {
    if (read_key_ != nullptr) platform::RegCloseKey(read_key_);
    // Clearing the handle makes a second close do nothing, as when the destructor follows an
    // explicit call.
    read_key_ = nullptr;
}

bool KrConstReg::Open(platform::HKEY parent, const char* sub_key) {
    // Closing comes before the null check, so a failed Open does not leave the previous key
    // readable.
    CloseRead();
    if (parent == nullptr) return false;
    platform::HKEY key = nullptr;
    if (Remember(platform::RegOpenKey(parent, sub_key, platform::KEY_READ, &key)) != platform::ERROR_SUCCESS)
        return false;
    read_key_ = key;
    return true;
}

bool KrConstReg::ReadDword(const char* name, std::uint32_t& value) const {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (!QueryType(read_key_, name, type, size) || type != platform::REG_DWORD || size != 4) return false;
    std::uint32_t data = 0;
    size = sizeof data;
    // Type and size are checked again because another process may change the value between the two
    // queries. The local data keeps value untouched on failure.
    if (platform::RegQueryValue(read_key_, name, &type, &data, &size) != platform::ERROR_SUCCESS ||
        type != platform::REG_DWORD || size != 4)
        return false;
    value = data;
    return true;
}

bool KrConstReg::ReadBool(const char* name, bool& value) const {
    std::uint32_t data = 0;
    if (!ReadDword(name, data)) return false;
    value = (data & 1u) != 0;
    return true;
}

bool KrConstReg::ReadString(const char* name, std::string& value) const {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (!QueryType(read_key_, name, type, size) || type != platform::REG_SZ) return false;
    // The spare byte leaves room for a terminator when the stored text has none: "xyz" stored as 3
    // bytes gets a buffer of 4.
    std::vector<char> data(size + 1, '\0');
    if (platform::RegQueryValue(read_key_, name, &type, data.data(), &size) != platform::ERROR_SUCCESS ||
        type != platform::REG_SZ)
        return false;
    data[size] = '\0';
    // Assigning from a char pointer stops at the first NUL, so bytes stored after it are dropped.
    value = data.data();
    return true;
}

bool KrConstReg::ReadString(const char* name, std::string& value, const std::string& default_value) const {
    if (ReadString(name, value)) return true;
    value = default_value;
    return false;
}

bool KrConstReg::EnumSubKey(std::uint32_t index, KrConstReg& out) const {
    if (read_key_ == nullptr) return false;
    char name[kMaxSubKeyName + 1];
    std::uint32_t size = sizeof name;
    // An index past the last sub key fails here, before out is touched; callers can count up until
    // this answers false.
    if (platform::RegEnumKey(read_key_, index, name, &size) != platform::ERROR_SUCCESS) return false;
    return out.Open(read_key_, name);
}

KrReg::KrReg(const char* name) {
    std::string trimmed = name ? name : "";
    std::size_t first = trimmed.find_first_not_of('\\');
    std::size_t last = trimmed.find_last_not_of('\\');
    // For two backslashes on either side of "Tuzzles", first is 2 and last is 8, so 7 characters
    // are kept. A name of backslashes alone has no first and becomes empty.
    trimmed = first == std::string::npos ? std::string() : trimmed.substr(first, last - first + 1);
    const std::string path = kCompanyKey + trimmed;

    platform::HKEY key = nullptr;
    if (Remember(platform::RegCreateKey(platform::HKEY_CURRENT_USER, path.c_str(), platform::KEY_ALL_ACCESS,
                                        &key)) == platform::ERROR_SUCCESS)
        write_key_ = key;
    // Runs even when the create failed, so reading may still work. Its result is the one left as
    // the last error.
    Open(platform::HKEY_CURRENT_USER, path.c_str());
}

KrReg::~KrReg() { CloseWrite(); }

void KrReg::CloseWrite() {
    if (write_key_ != nullptr) platform::RegCloseKey(write_key_);
    write_key_ = nullptr;
}

bool KrReg::OpenSub(const char* sub_key, platform::HKEY parent, KrReg& out) {
    const char* name = sub_key ? sub_key : "";
    out.CloseWrite();
    if (parent != nullptr) {
        platform::HKEY key = nullptr;
        if (Remember(platform::RegCreateKey(parent, name, platform::KEY_ALL_ACCESS, &key)) == platform::ERROR_SUCCESS)
            out.write_key_ = key;
    }
    // The answer speaks for the read key only. If the create failed but the key can be read, this
    // is true and out has no write key.
    return out.Open(parent, name);
}

bool KrReg::WriteTyped(const char* name, std::uint32_t type, const void* data, std::uint32_t size) {
    if (write_key_ == nullptr || name == nullptr) return false;
    std::uint32_t existing_type = 0;
    std::uint32_t existing_size = 0;
    platform::LSTATUS found = platform::RegQueryValue(write_key_, name, &existing_type, nullptr, &existing_size);
    if (found == platform::ERROR_SUCCESS && existing_type != type) return false;
    // Only "not found" counts as an absent value; after another error the stored type is unknown,
    // so nothing is written.
    if (found != platform::ERROR_SUCCESS && found != platform::ERROR_FILE_NOT_FOUND) return false;
    return platform::RegSetValue(write_key_, name, type, data, size) == platform::ERROR_SUCCESS;
}

bool KrReg::WriteDword(std::uint32_t value, const char* name) {
    return WriteTyped(name, platform::REG_DWORD, &value, sizeof value);
}

bool KrReg::WriteString(const char* name, const std::string& text) {
    return WriteTyped(name, platform::REG_SZ, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

bool KrReg::DeleteValue(const char* name) {
    if (write_key_ == nullptr || name == nullptr) return false;
    return platform::RegDeleteValue(write_key_, name) == platform::ERROR_SUCCESS;
}

bool KrReg::ReadBoolOrDefault(bool& value, const char* name, bool default_value) {
    std::uint32_t data = 0;
    if (ReadDword(name, data)) {
        value = (data & 1u) != 0;
        return true;
    }
    value = default_value;
    // value already holds the default, so the caller can use it even when this write fails, for
    // instance because a string is stored under the name.
    return WriteDword(default_value ? 1u : 0u, name);
}

bool KrReg::GetOrCreateCurrentPlayerFile(const std::string& default_text, std::string& value) {
    if (ReadString("CurrentPlayerFile", value)) return true;
    value = default_text;
    return WriteString("CurrentPlayerFile", default_text);
}
