#include "platform/registry.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/last_error.h"
#include "platform/registry_file.h"
#include "platform/user_folders.h"
#include "platform/write_behind.h"

namespace platform {

struct RegKeyObject {
    std::vector<std::string> path;  // from the root, as the caller spelt it
    std::uint32_t access = KEY_READ;
};

namespace {

RegKeyObject g_current_user_root{{}, KEY_ALL_ACCESS};

bool CanWrite(std::uint32_t access) { return (access & 0x0006u) == 0x0006u; }  // set value + create sub key

using Change = std::function<LSTATUS(RegistryKey&)>;

// A change made while writes are held, kept until a write that holds it has
// reached the file, so that it is made again on a fresh read of the file.
struct PendingChange {
    std::uint64_t number = 0;
    Change change;
};

// The store: the file's tree as last read, reloaded whenever the file changed.
struct Store {
    std::mutex lock;
    std::string path_override;
    std::string loaded_path;
    FileStamp loaded_stamp;
    bool loaded = false;
    // The file cannot be read (or there is no place for one): the tree lives
    // in memory only, and the file is never written.
    bool memory_only = false;
    bool flush = true;
    RegistryTree tree;
    std::unordered_set<RegKeyObject*> live;

    // Held writes (HoldRegistryWrites): the changes not yet on the file.
    int hold_depth = 0;
    std::vector<PendingChange> pending;
    std::uint64_t next_change = 1;
    // The text the file holds as far as this process knows (read or
    // written), so that a write that changes nothing is skipped.
    std::string file_text;
    // Writes handed to the writer and finished, by number: while they
    // differ the file is about to change by this process's own hand.
    std::uint64_t writes_queued = 0;
    std::uint64_t writes_finished = 0;
    // The last write's failure (0 after one that reached the file), the
    // last change it held and when it failed.
    std::uint32_t write_error = 0;
    std::uint64_t failed_change = 0;
    std::chrono::steady_clock::time_point failed_at;
};

Store& S() {
    static Store* store = new Store;  // never destroyed: keys may be used during exit
    return *store;
}

std::string DefaultPath() {
    if (const char* env = std::getenv("KR_REGISTRY_FILE"); env && *env) return env;
    const std::string base = ConfigHome();
    return base.empty() ? std::string() : base + "/krandell/registry.txt";
}

std::string PathLocked(Store& s) { return s.path_override.empty() ? DefaultPath() : s.path_override; }

// Brings the tree in step with the file, the held changes made again on a
// fresh read.  Lock held.
void SyncLocked(Store& s) {
    std::string path = PathLocked(s);
    if (s.loaded && path == s.loaded_path && s.writes_queued != s.writes_finished) return;
    FileStamp now = StampOfFile(path);
    if (s.loaded && path == s.loaded_path && now == s.loaded_stamp) return;
    if (path != s.loaded_path) {
        s.pending.clear();
        s.write_error = 0;
    }
    bool unreadable = path.empty();
    s.tree = path.empty() ? RegistryTree{} : LoadRegistryFile(path, &unreadable);
    s.memory_only = unreadable;
    s.file_text = unreadable || !now.exists ? std::string() : FormatRegistryText(s.tree);
    s.loaded_path = path;
    s.loaded_stamp = now;
    s.loaded = true;
    for (const PendingChange& p : s.pending) p.change(s.tree.root);
}

bool IsLive(Store& s, HKEY key) { return key == HKEY_CURRENT_USER || (key && s.live.count(key)); }

std::vector<std::string> SplitPath(const char* sub_key) {
    std::vector<std::string> parts;
    if (!sub_key) return parts;
    std::string current;
    for (const char* p = sub_key;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
            if (*p == '\0') break;
        } else {
            current.push_back(*p);
        }
    }
    return parts;
}

// The path of sub_key below parent.
std::vector<std::string> ChildPath(HKEY parent, const char* sub_key) {
    std::vector<std::string> path = parent->path;
    for (auto& part : SplitPath(sub_key)) path.push_back(std::move(part));
    return path;
}

RegistryKey* FindKey(RegistryKey& root, const std::vector<std::string>& path) {
    RegistryKey* key = &root;
    for (const auto& part : path) {
        auto it = key->sub_keys.find(part);
        if (it == key->sub_keys.end()) return nullptr;
        key = it->second.get();
    }
    return key;
}

HKEY NewKeyLocked(Store& s, std::vector<std::string> path, std::uint32_t access) {
    auto* key = new RegKeyObject{std::move(path), access};
    s.live.insert(key);
    return key;
}

// A write of the tree as it stands, holding every change made so far.
// Lock held.
struct Snapshot {
    std::string path;
    std::string text;
    std::uint64_t last_change = 0;
    std::uint64_t number = 0;
    bool flush = true;
};

// Records how a write ended.  Lock held.
void FinishWriteLocked(Store& s, const Snapshot& w, bool written, std::uint32_t error) {
    if (w.number > s.writes_finished) s.writes_finished = w.number;
    if (w.path != s.loaded_path) return;
    if (!written) {
        s.write_error = error ? error : ERROR_CANTWRITE;
        s.failed_change = w.last_change;
        s.failed_at = std::chrono::steady_clock::now();
        return;
    }
    s.write_error = 0;
    s.file_text = w.text;
    std::erase_if(s.pending, [&](const PendingChange& p) { return p.number <= w.last_change; });
    s.loaded_stamp = StampOfFile(w.path);
}

bool WriteSnapshot(const Snapshot& w, std::uint32_t& error) {
    FileLock file_lock(w.path);
    SetLastError(ERROR_SUCCESS);
    const bool written = WriteRegistryText(w.path, w.text, w.flush);
    error = written ? ERROR_SUCCESS : GetLastError();
    return written;
}

// Writes the held changes: on the writer's thread while write-behind is on
// and writes are held, else at once (the write's result).  A tree that
// reads as the file already does is not written.  Lock held.
bool CommitLocked(Store& s, bool retry_now) {
    if (s.memory_only) {
        s.pending.clear();
        return true;
    }
    if (s.pending.empty()) return true;
    const std::uint64_t last_change = s.pending.back().number;
    if (s.write_error != 0 && !retry_now && last_change == s.failed_change &&
        std::chrono::steady_clock::now() - s.failed_at < std::chrono::seconds(5))
        return false;  // nothing new since the write failed: tried again a little later
    Snapshot w{s.loaded_path, FormatRegistryText(s.tree), last_change, 0, s.flush};
    if (w.text == s.file_text) {
        s.pending.clear();
        s.write_error = 0;
        return true;
    }
    w.number = ++s.writes_queued;
    // A write queued before this one must not land after it.
    if (WriteBehindOn() && (s.hold_depth > 0 || s.writes_queued - 1 != s.writes_finished)) {
        QueueWrite(w.path, [w] {
            std::uint32_t error = 0;
            const bool written = WriteSnapshot(w, error);
            Store& store = S();
            std::lock_guard<std::mutex> g(store.lock);
            FinishWriteLocked(store, w, written, error);
        });
        return true;
    }
    bool written = false;
    std::uint32_t error = 0;
    RunWriteNow(w.path, [&] { written = WriteSnapshot(w, error); });
    FinishWriteLocked(s, w, written, error);
    return written;
}

// Makes a change on the freshest tree.  Held, it is written with the other
// changes of the moment (CommitRegistryWrites); else the file is written at
// once, and on a failed write the change is dropped.  While the file cannot
// be read the change is kept in memory only.
LSTATUS Modify(Store& s, Change change) {
    SyncLocked(s);
    LSTATUS result = change(s.tree.root);
    if (result != ERROR_SUCCESS || s.memory_only) return result;
    s.pending.push_back(PendingChange{s.next_change++, std::move(change)});
    if (s.hold_depth > 0) return ERROR_SUCCESS;
    if (CommitLocked(s, true)) return ERROR_SUCCESS;
    s.pending.pop_back();
    s.loaded = false;
    SyncLocked(s);
    return ERROR_CANTWRITE;
}

std::string ValueName(const char* name) { return name ? name : ""; }

}  // namespace

const HKEY HKEY_CURRENT_USER = &g_current_user_root;

LSTATUS RegCreateKey(HKEY parent, const char* sub_key, std::uint32_t access, HKEY* result,
                     std::uint32_t* disposition) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!IsLive(s, parent) || result == nullptr) return ERROR_INVALID_HANDLE;
    std::vector<std::string> path = ChildPath(parent, sub_key);

    SyncLocked(s);
    RegistryKey* existing = FindKey(s.tree.root, path);
    if (existing == nullptr && FindKey(s.tree.root, parent->path) == nullptr) return ERROR_KEY_DELETED;
    if (!CanWrite(parent->access)) {
        if (existing == nullptr) return ERROR_ACCESS_DENIED;
    } else if (existing == nullptr) {
        LSTATUS r = Modify(s, [path](RegistryKey& root) {
            RegistryKey* key = &root;
            for (const auto& part : path) {
                auto& slot = key->sub_keys[part];
                if (!slot) slot = std::make_unique<RegistryKey>();
                key = slot.get();
            }
            return ERROR_SUCCESS;
        });
        if (r != ERROR_SUCCESS) return r;
    }
    if (disposition) *disposition = existing ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewKeyLocked(s, std::move(path), access);
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKey(HKEY parent, const char* sub_key, std::uint32_t access, HKEY* result) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!IsLive(s, parent) || result == nullptr) return ERROR_INVALID_HANDLE;
    std::vector<std::string> path = ChildPath(parent, sub_key);
    SyncLocked(s);
    if (FindKey(s.tree.root, path) == nullptr) return ERROR_FILE_NOT_FOUND;
    *result = NewKeyLocked(s, std::move(path), access);
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!IsLive(s, key)) return ERROR_INVALID_HANDLE;
    s.live.erase(key);
    delete key;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValue(HKEY key, const char* name, std::uint32_t* type, void* data, std::uint32_t* size) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!IsLive(s, key)) return ERROR_INVALID_HANDLE;
    SyncLocked(s);
    RegistryKey* node = FindKey(s.tree.root, key->path);
    if (node == nullptr) return ERROR_KEY_DELETED;
    auto it = node->values.find(ValueName(name));
    if (it == node->values.end()) return ERROR_FILE_NOT_FOUND;
    const RegistryValue& v = it->second;
    if (type) *type = v.type;
    const auto needed = static_cast<std::uint32_t>(v.data.size());
    if (data == nullptr) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed) std::memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValue(HKEY key, const char* name, std::uint32_t type, const void* data, std::uint32_t size) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!IsLive(s, key)) return ERROR_INVALID_HANDLE;
    if (!CanWrite(key->access)) return ERROR_ACCESS_DENIED;
    if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    RegistryValue value{type, std::vector<std::uint8_t>(bytes, bytes + size)};
    return Modify(s, [path = key->path, value_name = ValueName(name), value](RegistryKey& root) {
        RegistryKey* node = FindKey(root, path);
        if (node == nullptr) return ERROR_KEY_DELETED;
        node->values[value_name] = value;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValue(HKEY key, const char* name) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!IsLive(s, key)) return ERROR_INVALID_HANDLE;
    if (!CanWrite(key->access)) return ERROR_ACCESS_DENIED;
    return Modify(s, [path = key->path, value_name = ValueName(name)](RegistryKey& root) {
        RegistryKey* node = FindKey(root, path);
        if (node == nullptr) return ERROR_KEY_DELETED;
        return node->values.erase(value_name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegDeleteKey(HKEY key, const char* sub_key) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!IsLive(s, key)) return ERROR_INVALID_HANDLE;
    if (!CanWrite(key->access)) return ERROR_ACCESS_DENIED;
    std::vector<std::string> parts = SplitPath(sub_key);
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    return Modify(s, [key_path = key->path, parts](RegistryKey& root) {
        std::vector<std::string> parent_path = key_path;
        parent_path.insert(parent_path.end(), parts.begin(), parts.end() - 1);
        RegistryKey* parent = FindKey(root, parent_path);
        if (parent == nullptr) return ERROR_FILE_NOT_FOUND;
        return parent->sub_keys.erase(parts.back()) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegEnumKey(HKEY key, std::uint32_t index, char* name, std::uint32_t* name_size) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!IsLive(s, key)) return ERROR_INVALID_HANDLE;
    if (name == nullptr || name_size == nullptr) return ERROR_INVALID_PARAMETER;
    SyncLocked(s);
    RegistryKey* node = FindKey(s.tree.root, key->path);
    if (node == nullptr) return ERROR_KEY_DELETED;
    if (index >= node->sub_keys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = node->sub_keys.begin();
    std::advance(it, index);
    const std::string& found = it->first;
    if (found.size() + 1 > *name_size) return ERROR_MORE_DATA;
    std::memcpy(name, found.c_str(), found.size() + 1);
    *name_size = static_cast<std::uint32_t>(found.size());
    return ERROR_SUCCESS;
}

void SetRegistryFile(const std::string& path) {
    FinishQueuedWrites();
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    CommitLocked(s, true);
    s.path_override = path;
    s.loaded = false;
}

void HoldRegistryWrites() {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    ++s.hold_depth;
}

void ReleaseRegistryWrites() {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.hold_depth > 0) --s.hold_depth;
    if (s.hold_depth == 0) CommitLocked(s, true);
}

void CommitRegistryWrites(bool retry_failed) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    CommitLocked(s, retry_failed);
}

void AbandonRegistryWrites() {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    s.pending.clear();
    s.write_error = 0;
}

std::uint32_t RegistryWriteError() {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return s.write_error;
}

void SetRegistryFlushToDisk(bool flush) {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    s.flush = flush;
}

bool RegistryFileUnreadable() {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    SyncLocked(s);
    return s.memory_only;
}

std::string GetRegistryFile() {
    Store& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return PathLocked(s);
}

}  // namespace platform
