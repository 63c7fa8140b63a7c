#pragma once
// The framework's re-entrant critical section and its scope guard.

#include <mutex>

namespace Pyxa {

// A re-entrant critical section: the thread that holds it may enter again.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Enters the section on construction and leaves it on destruction (also when
// an exception passes).
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CriticalSection* section) : section_(section) { section_->Enter(); }
    ~CriticalSectionGuard() { section_->Leave(); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CriticalSection* section_;
};

}  // namespace Pyxa
