/*
 * Provides Win32-style mutexes, events, threads and waits on top of the C++ standard library. A
 * handle points to a HandleSlot that shares ownership of a KernelObject, so duplicated handles
 * reach one object. A single lock guards the objects, the set of live handles and the message
 * flags. Changes that can satisfy a wait notify one condition variable, and WaitAny then rechecks
 * its own objects in a loop. Threads list the mutexes they own, so that these can be marked
 * abandoned when the thread ends.
 */
#include "platform/kernel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/last_error.h"

namespace platform {

// The objects behind handles (HandleSlot refers to them, so they are not
// file-local).
namespace kernel_objects {

enum class Kind { kMutex, kEvent, kThread };

// Every object's state is guarded by one process-wide lock, and every change
// wakes every waiter; waits then re-check the handles they care about.
struct KernelObject {
    // The kind decides which group of fields below is used; the others keep their defaults.
    explicit KernelObject(Kind k) : kind(k) {}
    Kind kind;
    // Mutex
    std::uint32_t owner = 0;  // thread id, 0 when free
    std::uint32_t recursion = 0;
    // Set when the owner ended while holding the mutex; the next thread to take it clears this and
    // is told so by its wait result.
    bool abandoned = false;
    // Event
    bool manual_reset = true;
    bool set = false;
    // Thread
    bool ended = false;
    std::uint32_t exit_code = STILL_ACTIVE;
};

}  // namespace kernel_objects

namespace {

using kernel_objects::KernelObject;
using kernel_objects::Kind;

struct Kernel {
    std::mutex lock;
    std::condition_variable changed;
    // Looked up by pointer value alone, so a handle can be checked before it is dereferenced.
    std::unordered_set<HandleSlot*> live;
    // Keyed by thread id. Several arrivals before a wait collapse into one flag.
    std::unordered_map<std::uint32_t, bool> message_arrived;
};

// Never destroyed: threads may still end (and abandon mutexes) during exit.
Kernel& K() {
    static Kernel* kernel = new Kernel;
    return *kernel;
}

std::atomic<std::uint32_t> g_next_thread_id{1};
thread_local std::uint32_t t_thread_id = 0;

// Ids start at 1, which leaves 0 to mean "none yet" here and "free" as a mutex owner. Threads from
// BeginThread have theirs set before their procedure runs.
std::uint32_t CurrentId() {
    if (t_thread_id == 0) t_thread_id = g_next_thread_id.fetch_add(1);
    return t_thread_id;
}

// Mutexes the calling thread owns; abandoned when it ends.
struct OwnedMutexes {
    std::vector<std::shared_ptr<KernelObject>> list;
    ~OwnedMutexes();
};
thread_local OwnedMutexes t_owned;

void AbandonOwnedLocked(std::vector<std::shared_ptr<KernelObject>>& list, std::uint32_t id) {
    for (auto& m : list) {
        if (m->owner == id) {
            m->owner = 0;
            m->recursion = 0;
            m->abandoned = true;
        }
    }
    list.clear();
}

// BeginThread calls this before marking the thread ended, so whoever sees the end also finds its
// mutexes given up. It empties the list, which leaves the OwnedMutexes destructor nothing to do;
// that destructor serves threads started by other means.
void AbandonOwned() {
    Kernel& k = K();
    {
        std::lock_guard<std::mutex> g(k.lock);
        if (t_owned.list.empty()) return;
        AbandonOwnedLocked(t_owned.list, CurrentId());
    }
    k.changed.notify_all();
}

OwnedMutexes::~OwnedMutexes() {
    if (list.empty()) return;
    Kernel& k = K();
    {
        std::lock_guard<std::mutex> g(k.lock);
        AbandonOwnedLocked(list, t_thread_id);
    }
    k.changed.notify_all();
}

}  // namespace

// Each handle has its own slot, so closing one duplicate leaves the others valid.
struct HandleSlot {
    std::shared_ptr<KernelObject> object;
};

namespace {

// For callers that already hold the lock, which is not recursive; NewHandle takes it itself.
Handle NewHandleLocked(std::shared_ptr<KernelObject> object) {
    auto* slot = new HandleSlot{std::move(object)};
    K().live.insert(slot);
    return slot;
}

Handle NewHandle(std::shared_ptr<KernelObject> object) {
    std::lock_guard<std::mutex> g(K().lock);
    return NewHandleLocked(std::move(object));
}

// The object behind a live handle, or null (last error set).  Lock held.
KernelObject* ObjectLocked(Handle h) {
    if (h == nullptr || K().live.count(h) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return h->object.get();
}

// The object behind a live handle of the given kind, or null (last error
// set).  Lock held.
KernelObject* ObjectOfKindLocked(Handle h, Kind kind) {
    KernelObject* o = ObjectLocked(h);
    if (o != nullptr && o->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return o;
}

// Whether a wait on this object is satisfied now; takes what a satisfied
// wait takes (mutex ownership, an auto-reset event's state).  Lock held.
enum class Ready { kNo, kYes, kAbandoned };
Ready TryTakeLocked(const std::shared_ptr<KernelObject>& o, std::uint32_t me) {
    switch (o->kind) {
        case Kind::kMutex:
            // A thread that already owns the mutex never blocks on it, but must release it once
            // for each time it took it.
            if (o->owner == me) {
                ++o->recursion;
                return Ready::kYes;
            }
            if (o->owner != 0) return Ready::kNo;
            o->owner = me;
            o->recursion = 1;
            // Listed on the first take only, so a mutex appears once. The shared pointer also
            // keeps it alive if its handles are closed while it is owned.
            t_owned.list.push_back(o);
            if (o->abandoned) {
                o->abandoned = false;
                return Ready::kAbandoned;
            }
            return Ready::kYes;
        case Kind::kEvent:
            if (!o->set) return Ready::kNo;
            // Cleared under the same lock that saw it set, so one SetEvent lets a single wait
            // through even though every waiter wakes. A manual-reset event stays set.
            if (!o->manual_reset) o->set = false;
            return Ready::kYes;
        case Kind::kThread:
            return o->ended ? Ready::kYes : Ready::kNo;
    }
    return Ready::kNo;
}

// Handles are tried in order, so the lowest ready index wins, and a message counts only if no
// handle is ready. With two handles, the second gives WAIT_OBJECT_0 + 1 and a message
// WAIT_OBJECT_0 + 2.
std::uint32_t WaitAny(std::uint32_t count, const Handle* handles, std::uint32_t timeout_ms, bool messages) {
    Kernel& k = K();
    const std::uint32_t me = CurrentId();
    // Fixed once, so wakeups for unrelated changes do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock<std::mutex> g(k.lock);
    std::vector<std::shared_ptr<KernelObject>> objects;
    objects.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (ObjectLocked(handles[i]) == nullptr) return WAIT_FAILED;
        // The copy keeps the object alive if another thread closes the handle while this one
        // sleeps with the lock released.
        objects.push_back(handles[i]->object);
    }
    if (count == 0 && !messages) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    for (;;) {
        for (std::uint32_t i = 0; i < count; ++i) {
            Ready r = TryTakeLocked(objects[i], me);
            if (r == Ready::kYes) return WAIT_OBJECT_0 + i;
            if (r == Ready::kAbandoned) return WAIT_ABANDONED + i;
        }
        if (messages) {
            auto it = k.message_arrived.find(me);
            if (it != k.message_arrived.end() && it->second) {
                it->second = false;
                return WAIT_OBJECT_0 + count;
            }
        }
        // Tested after the checks above, so a zero timeout still takes whatever is ready now.
        if (timeout_ms == 0) return WAIT_TIMEOUT;
        if (timeout_ms == INFINITE) {
            k.changed.wait(g);
        } else if (k.changed.wait_until(g, deadline) == std::cv_status::timeout) {
            timeout_ms = 0;  // one last look, then time out
        }
    }
}

}  // namespace

Handle CreateMutex(bool initially_owned) {
    auto o = std::make_shared<KernelObject>(Kind::kMutex);
    std::lock_guard<std::mutex> g(K().lock);
    if (initially_owned) {
        o->owner = CurrentId();
        o->recursion = 1;
        t_owned.list.push_back(o);
    }
    return NewHandleLocked(std::move(o));
}

bool ReleaseMutex(Handle mutex) {
    Kernel& k = K();
    {
        std::lock_guard<std::mutex> g(k.lock);
        KernelObject* o = ObjectOfKindLocked(mutex, Kind::kMutex);
        if (o == nullptr) return false;
        if (o->owner != CurrentId()) {
            SetLastError(ERROR_NOT_OWNER);
            return false;
        }
        // With a recursion of 3, two calls return here and the third frees the mutex.
        if (--o->recursion > 0) return true;
        o->owner = 0;
        auto& owned = t_owned.list;
        // Without this removal, taking the mutex again would list it twice.
        for (auto it = owned.begin(); it != owned.end(); ++it) {
            if (it->get() == o) {
                owned.erase(it);
                break;
            }
        }
    }
    k.changed.notify_all();
    return true;
}

Handle CreateEvent(bool manual_reset, bool initially_set) {
    auto o = std::make_shared<KernelObject>(Kind::kEvent);
    o->manual_reset = manual_reset;
    o->set = initially_set;
    return NewHandle(std::move(o));
}

namespace {
bool ChangeEvent(Handle event, bool set) {
    Kernel& k = K();
    {
        std::lock_guard<std::mutex> g(k.lock);
        KernelObject* o = ObjectOfKindLocked(event, Kind::kEvent);
        if (o == nullptr) return false;
        o->set = set;
    }
    // Resetting an event cannot satisfy a wait, so it wakes nobody.
    if (set) k.changed.notify_all();
    return true;
}
}  // namespace

bool SetEvent(Handle event) { return ChangeEvent(event, true); }

bool ResetEvent(Handle event) { return ChangeEvent(event, false); }

Handle BeginThread(ThreadProc proc, void* arg, std::uint32_t* thread_id) {
    auto o = std::make_shared<KernelObject>(Kind::kThread);
    const std::uint32_t id = g_next_thread_id.fetch_add(1);
    Handle handle = NewHandle(o);
    try {
        // The lambda holds its own reference to the object, so the exit code can be stored even
        // after the handle is closed. The thread is detached; its end is observed by waiting on
        // the handle.
        std::thread([o, proc, arg, id]() {
            t_thread_id = id;
            std::uint32_t code = proc(arg);
            AbandonOwned();
            Kernel& k = K();
            {
                std::lock_guard<std::mutex> g(k.lock);
                // Stored under the same lock as the ended flag, so a waiter that sees the end
                // reads the final code.
                o->exit_code = code;
                o->ended = true;
            }
            k.changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        CloseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (thread_id) *thread_id = id;
    return handle;
}

bool GetExitCodeThread(Handle thread, std::uint32_t* exit_code) {
    std::lock_guard<std::mutex> g(K().lock);
    KernelObject* o = ObjectOfKindLocked(thread, Kind::kThread);
    if (o == nullptr) return false;
    // While the thread runs this is STILL_ACTIVE, and the call still succeeds.
    if (exit_code) *exit_code = o->exit_code;
    return true;
}

std::uint32_t GetCurrentThreadId() { return CurrentId(); }

bool DuplicateHandle(Handle source, Handle* target) {
    std::lock_guard<std::mutex> g(K().lock);
    if (ObjectLocked(source) == nullptr || target == nullptr) return false;
    *target = NewHandleLocked(source->object);
    return true;
}

bool CloseHandle(Handle handle) {
    HandleSlot* slot = nullptr;
    {
        std::lock_guard<std::mutex> g(K().lock);
        if (ObjectLocked(handle) == nullptr) return false;
        // Removal under the lock lets just one of two racing closes reach the delete. The object
        // itself goes only when no other slot, waiter, owner list or running thread refers to it.
        K().live.erase(handle);
        slot = handle;
    }
    delete slot;
    return true;
}

std::uint32_t WaitForSingleObject(Handle handle, std::uint32_t timeout_ms) {
    return WaitAny(1, &handle, timeout_ms, false);
}

std::uint32_t WaitForMultipleObjects(std::uint32_t count, const Handle* handles, std::uint32_t timeout_ms) {
    return WaitAny(count, handles, timeout_ms, false);
}

std::uint32_t MsgWaitForMultipleObjects(std::uint32_t count, const Handle* handles, std::uint32_t timeout_ms,
                                        std::uint32_t wake_mask) {
    // Any non-zero mask has the same effect: the calling thread's message flag also ends the wait.
    return WaitAny(count, handles, timeout_ms, wake_mask != 0);
}

void PostMessageArrival(std::uint32_t thread_id) {
    Kernel& k = K();
    {
        std::lock_guard<std::mutex> g(k.lock);
        // The flag is kept until a message wait consumes it, so an arrival before the wait begins
        // is not lost.
        k.message_arrived[thread_id] = true;
    }
    k.changed.notify_all();
}

}  // namespace platform
