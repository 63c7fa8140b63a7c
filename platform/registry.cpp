#include "platform/registry.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

// The store: the file's tree as last read, reloaded whenever the file changed,
// with this process's changes not yet on the file made on it.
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
    // written): what a write makes its changes on when no other process
    // changed the file since.
    std::string file_text;
    // The text the file will hold once the writes handed to the writer have
    // run, when known (none while a write may take in another process's
    // changes), so that a commit that would write it again is skipped.
    std::optional<std::string> expected_text;
    // The last change a queued write holds or a skipped commit found to
    // change nothing: a commit writes only what came after it.
    std::uint64_t covered_change = 0;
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

bool WritesOutstanding(const Store& s) { return s.writes_queued != s.writes_finished; }

// Reads the file of the loaded path again (it changed since it was last
// read or written) and makes the changes not yet on it on the fresh tree.
// Lock held.
void ReloadLocked(Store& s, const FileStamp& now) {
    bool unreadable = s.loaded_path.empty();
    s.tree = s.loaded_path.empty() ? RegistryTree{} : LoadRegistryFile(s.loaded_path, &unreadable);
    s.memory_only = unreadable;
    s.file_text = unreadable || !now.exists ? std::string() : FormatRegistryText(s.tree);
    s.loaded_stamp = now;
    // The queued writes take the fresh file in as they run: what it will
    // hold is known again once they have.
    if (WritesOutstanding(s)) {
        s.expected_text.reset();
    } else {
        s.expected_text = s.file_text;
    }
    for (const PendingChange& p : s.pending) p.change(s.tree.root);
}

// Brings the tree in step with the file, also while this process's own
// writes wait for the disk: another process's change is seen at once, and
// this process's changes not yet written are made on it.  Lock held.
void SyncLocked(Store& s) {
    std::string path = PathLocked(s);
    FileStamp now = StampOfFile(path);
    if (s.loaded && path == s.loaded_path && now == s.loaded_stamp) return;
    if (path != s.loaded_path) {
        s.pending.clear();
        s.write_error = 0;
        s.covered_change = 0;
    }
    s.loaded_path = path;
    s.loaded = true;
    ReloadLocked(s, now);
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

// A write holding every change up to last_change.
struct Snapshot {
    std::string path;
    std::uint64_t last_change = 0;
    std::uint64_t number = 0;
    bool flush = true;
};

// What a write puts in the file, worked out as it starts, under the file's
// lock, so that nothing another process writes comes between: the file as
// it is now (read again when another process changed it since this one
// last read or wrote it) with this process's changes up to the write's
// last one made on it.  Store lock held.
struct Content {
    bool write = false;  // false: the file is gone from this store's hands
    std::string text;
    std::uint64_t holds = 0;  // the last change it holds
};
Content ContentLocked(Store& s, const Snapshot& w) {
    Content c;
    if (w.path != s.loaded_path || s.memory_only) return c;
    if (const FileStamp now = StampOfFile(w.path); now != s.loaded_stamp) {
        ReloadLocked(s, now);
        if (s.memory_only) return c;  // it can no longer be read: never written over
    }
    // The last write queued also holds the changes its commit skipped.
    c.holds = w.number == s.writes_queued ? std::max(w.last_change, s.covered_change) : w.last_change;
    RegistryTree tree;
    if (!s.file_text.empty()) {
        std::size_t bad_line = 0;
        std::string reason;
        ParseRegistryText(s.file_text, tree, bad_line, reason);
    }
    for (const PendingChange& p : s.pending) {
        if (p.number <= c.holds) p.change(tree.root);
    }
    c.text = FormatRegistryText(tree);
    c.write = true;
    return c;
}

// Records how a write ended.  Lock held.
void FinishWriteLocked(Store& s, const Snapshot& w, const Content& c, bool written, std::uint32_t error) {
    if (w.number > s.writes_finished) s.writes_finished = w.number;
    const bool last = w.number == s.writes_queued;
    if (w.path != s.loaded_path || !c.write) return;
    if (!written) {
        s.write_error = error ? error : ERROR_CANTWRITE;
        s.failed_change = c.holds;
        s.failed_at = std::chrono::steady_clock::now();
        if (last) {
            // The file holds what it held: the changes are to be written.
            s.covered_change = 0;
            s.expected_text = s.file_text;
        }
        return;
    }
    s.write_error = 0;
    s.file_text = c.text;
    // Commits skipped while it ran found their changes to leave what it
    // wrote: they are on the file too.
    const bool as_expected = last && s.expected_text && *s.expected_text == c.text;
    const std::uint64_t holds = as_expected ? std::max(c.holds, s.covered_change) : c.holds;
    std::erase_if(s.pending, [&](const PendingChange& p) { return p.number <= holds; });
    s.loaded_stamp = StampOfFile(w.path);
    if (last) s.expected_text = c.text;
}

bool WriteText(const Snapshot& w, const std::string& text, std::uint32_t& error) {
    SetLastError(ERROR_SUCCESS);
    const bool written = WriteRegistryText(w.path, text, w.flush);
    error = written ? ERROR_SUCCESS : GetLastError();
    return written;
}

// Writes the held changes: on the writer's thread while write-behind is on
// and writes are held (or writes queued before must land first), else at
// once (the write's result).  A tree that reads as the file will once the
// queued writes have run is not written.  Lock held.
bool CommitLocked(Store& s, bool retry_now) {
    if (s.memory_only) {
        s.pending.clear();
        return true;
    }
    if (s.pending.empty()) return true;
    const std::uint64_t last_change = s.pending.back().number;
    if (last_change <= s.covered_change) return true;  // already on its way
    if (s.write_error != 0 && !retry_now && last_change == s.failed_change &&
        std::chrono::steady_clock::now() - s.failed_at < std::chrono::seconds(5))
        return false;  // nothing new since the write failed: tried again a little later
    std::string text = FormatRegistryText(s.tree);
    if (s.expected_text && text == *s.expected_text) {
        s.covered_change = last_change;
        if (!WritesOutstanding(s)) {
            s.pending.clear();
            s.write_error = 0;
        }
        return true;
    }
    const bool behind = s.hold_depth > 0 || WritesOutstanding(s);
    const Snapshot w{s.loaded_path, last_change, ++s.writes_queued, s.flush};
    s.covered_change = last_change;
    s.expected_text = std::move(text);
    // A write queued before this one must not land after it: this one
    // queues too while any is still to run.
    if (behind && QueueWrite(w.path, [w] {
            FileLock file_lock(w.path);
            Store& store = S();
            std::unique_lock<std::mutex> g(store.lock);
            const Content c = ContentLocked(store, w);
            g.unlock();
            std::uint32_t error = 0;
            const bool written = c.write && WriteText(w, c.text, error);
            g.lock();
            FinishWriteLocked(store, w, c, written, error);
        }))
        return true;
    FileLock file_lock(w.path);
    const Content c = ContentLocked(s, w);
    bool written = false;
    std::uint32_t error = 0;
    if (c.write) RunWriteNow(w.path, [&] { written = WriteText(w, c.text, error); });
    FinishWriteLocked(s, w, c, written, error);
    return written || !c.write;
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
