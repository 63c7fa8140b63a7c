/*
 * Keeps each kernel handle with one owner: copies and assignments take a duplicate, while newly
 * created mutexes and events are handed over through Attach. Close releases the handle and leaves
 * the object empty, and the destructor, assignment and Attach all go through it. The plain waits
 * reduce the kernel's answer to true or false, and the message waits translate it into a
 * WaitResult.
 */
#include "foundation/threads/signals.h"

namespace {

// Null gives null without a kernel call. A failed duplication also gives null, so the new signal
// is then simply empty.
platform::Handle Duplicate(platform::Handle handle) {
    platform::Handle copy = nullptr;
    if (handle != nullptr && !platform::DuplicateHandle(handle, &copy)) return nullptr;
    return copy;
}

}  // namespace

KrSignal::KrSignal(platform::Handle handle) : handle_(Duplicate(handle)) {}

KrSignal::KrSignal(const KrSignal& other) : handle_(Duplicate(other.handle_)) {}

KrSignal& KrSignal::operator=(const KrSignal& other) {
    // Without this check Close would null the handle before it could be duplicated, leaving the
    // object empty.
    if (this == &other) return *this;
    Close();
    handle_ = Duplicate(other.handle_);
    return *this;
}

KrSignal::~KrSignal() { Close(); }

// The caller must not close the handle afterwards, nor pass the one already held, since that is
// closed first.
void KrSignal::Attach(platform::Handle owned) {
    Close();
    handle_ = owned;
}

void KrSignal::Close() {
    if (handle_ != nullptr) platform::CloseHandle(handle_);
    // Nulled so that a repeated Close does nothing, as when Start calls Close and then Attach.
    handle_ = nullptr;
}

bool KrSignal::IsSignaled() const { return Wait(0); }

bool KrSignal::Wait(std::uint32_t timeout_ms) const {
    return platform::WaitForSingleObject(handle_, timeout_ms) == platform::WAIT_OBJECT_0;
}

namespace {
constexpr std::uint32_t kWakeMask = 0xFF;
}

int KrSignal::WaitOrMessage() const {
    platform::Handle h = handle_;
    // With one handle, index 0 is the handle and index 1, equal to the handle count, means a
    // message arrived.
    switch (platform::MsgWaitForMultipleObjects(1, &h, platform::INFINITE, kWakeMask)) {
        case platform::WAIT_OBJECT_0:
            return kSignaled;
        case platform::WAIT_OBJECT_0 + 1:
            return kMessage;
        case platform::WAIT_TIMEOUT:
            return kTimeout;
        default:
            return kFailed;
    }
}

int KrSignal::WaitEitherOrMessage(const KrSignal& second) const {
    // A null handle in the array would make the whole wait fail, so the one-handle wait is used.
    if (second.IsEmpty()) return WaitOrMessage();
    platform::Handle h[2] = {handle_, second.handle_};
    // Two handles move the message result to index 2. When both are signalled the lower index is
    // reported, so this signal wins over second.
    switch (platform::MsgWaitForMultipleObjects(2, h, platform::INFINITE, kWakeMask)) {
        case platform::WAIT_OBJECT_0:
            return kSignaled;
        case platform::WAIT_OBJECT_0 + 1:
            return kSecondSignaled;
        case platform::WAIT_OBJECT_0 + 2:
            return kMessage;
        case platform::WAIT_TIMEOUT:
            return kTimeout;
        default:
            return kFailed;
    }
}

MUTEX::MUTEX() { Attach(platform::CreateMutex(false)); }

bool MXLOCK::Lock() { return platform::WaitForSingleObject(GetHandle(), timeout_ms_) == platform::WAIT_OBJECT_0; }

// Ownership is counted: each successful Lock needs its own Unlock on the same thread.
void MXLOCK::Unlock() { platform::ReleaseMutex(GetHandle()); }

// Manual reset keeps the event set after a wait, so later waits see it too until Reset is called.
SMRO::SMRO() { Attach(platform::CreateEvent(true, false)); }

bool SMRO::Set() { return platform::SetEvent(GetHandle()); }

bool SMRO::Reset() { return platform::ResetEvent(GetHandle()); }

MXLOCK& GetFormatMutex() {
    // Never destroyed: formatting may still happen while the process exits.
    static MXLOCK* mutex = new MXLOCK(20000);
    return *mutex;
}
