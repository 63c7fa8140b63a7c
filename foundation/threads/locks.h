#pragma once
// In-process locks: a re-entrant critical section, its scope guard, and a
// template that pairs a section with the data it guards.

#include <mutex>

// One re-entrant critical section: the thread that holds it may enter again.
class CSECTION {
public:
    CSECTION() = default;
    virtual ~CSECTION() = default;
    CSECTION(const CSECTION&) = delete;
    CSECTION& operator=(const CSECTION&) = delete;

    void Enter() { mutex_.lock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a section (or none) for the guard's scope.
class CSectionGuard {
public:
    explicit CSectionGuard(CSECTION* section) : section_(section) {
        if (section_) section_->Enter();
    }
    explicit CSectionGuard(CSECTION& section) : CSectionGuard(&section) {}
    ~CSectionGuard() {
        if (section_) section_->Leave();
    }
    CSectionGuard(const CSectionGuard&) = delete;
    CSectionGuard& operator=(const CSectionGuard&) = delete;

private:
    CSECTION* section_;
};

// A section followed by the data it guards.  Destroys the section, then the data.
template <typename T>
struct LOCKED : CSECTION {
    T data{};

    LOCKED() = default;
    template <typename... Args>
    explicit LOCKED(Args&&... args) : data(std::forward<Args>(args)...) {}
};
