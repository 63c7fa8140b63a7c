#pragma once
// Typed access to the per-user registry under the program's keys.
//
// KrConstReg holds a read-only key; KrReg adds a write key on the same key.
// Every operation answers success as bool and leaves its out value untouched
// on failure.  Open and create store the system result as the thread's
// last-error value.

#include <cstdint>
#include <string>

#include "platform/registry.h"

class KrConstReg {
public:
    KrConstReg() = default;
    ~KrConstReg();
    KrConstReg(const KrConstReg&) = delete;
    KrConstReg& operator=(const KrConstReg&) = delete;

    // Closes the read key, then opens parent\sub_key read-only (a null or empty
    // name: the parent itself).  A null parent leaves the key closed.
    bool Open(platform::HKEY parent, const char* sub_key);
    void CloseRead();

    // A REG_DWORD of exactly 4 bytes.
    bool ReadDword(const char* name, std::uint32_t& value) const;
    // ReadDword, then bit 0.
    bool ReadBool(const char* name, bool& value) const;
    // A REG_SZ value: the text up to its first NUL.
    bool ReadString(const char* name, std::string& value) const;
    // ReadString, or the default when that fails (then answers false).
    bool ReadString(const char* name, std::string& value, const std::string& default_value) const;

    // Opens the sub key at index read-only into out; true when out holds an open key.
    bool EnumSubKey(std::uint32_t index, KrConstReg& out) const;

    platform::HKEY GetReadKey() const { return read_key_; }
    bool IsOpen() const { return read_key_ != nullptr; }

private:
    platform::HKEY read_key_ = nullptr;
};

class KrReg : public KrConstReg {
public:
    // Both keys closed.
    KrReg() = default;
    // "Software\Krandell\" + name (surrounding backslashes removed; null counts
    // as empty) under the current user: the write key created or opened with
    // full access, the read key opened read-only.  A failed create leaves the
    // object usable for reading.
    explicit KrReg(const char* name);
    ~KrReg();

    // Closes out's write key; under a non-null parent creates or opens sub_key
    // as out's write key, then opens out's read key on the same parent and name.
    // Callers pass the write key of an open program-level KrReg.
    static bool OpenSub(const char* sub_key, platform::HKEY parent, KrReg& out);
    void CloseWrite();

    // Writes only when the value is absent or already of the same type; a value
    // of another type is left alone and the call fails.
    bool WriteDword(std::uint32_t value, const char* name);
    bool WriteString(const char* name, const std::string& text);  // stored with its NUL
    bool DeleteValue(const char* name);

    // The stored bit 0, or the default, which is then written (the call then
    // answers that write's result).
    bool ReadBoolOrDefault(bool& value, const char* name, bool default_value);
    // "CurrentPlayerFile", or the default, which is then written.
    bool GetOrCreateCurrentPlayerFile(const std::string& default_text, std::string& value);

    platform::HKEY GetWriteKey() const { return write_key_; }

private:
    bool WriteTyped(const char* name, std::uint32_t type, const void* data, std::uint32_t size);

    platform::HKEY write_key_ = nullptr;
};
