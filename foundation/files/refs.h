#pragma once
// Intrusive reference counting shared by files, INI documents, images, fonts
// and animations.
//
// REFS carries an interlocked count that starts at 0; SMARTPTR<T> holds one
// counted reference; the object deletes itself when its last reference goes.
// AUTO_PTR<T> is a counted holder that owns one object, so copies of the
// holder's owner share that object.

#include <atomic>
#include <cstdint>
#include <utility>

class REFS {
public:
    REFS() = default;
    virtual ~REFS() = default;
    REFS(const REFS&) = delete;
    REFS& operator=(const REFS&) = delete;

    // Adds one reference.
    void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }

    // Drops one reference; deletes the object when the count reaches 0.
    void Release() {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    // Adds one reference unless the count is 0 (the object is brand new or
    // already on its way out).  Registries that hold uncounted pointers use
    // this so that they never revive a dying object.
    bool TryAddRef() {
        std::int32_t n = count_.load(std::memory_order_relaxed);
        while (n > 0) {
            if (count_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
        }
        return false;
    }

    std::int32_t RefCount() const { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<std::int32_t> count_{0};
};

// One counted reference to a REFS-derived object, or none.
template <typename T>
class SMARTPTR {
public:
    SMARTPTR() = default;
    SMARTPTR(T* object) : object_(object) {  // NOLINT: implicit on purpose
        if (object_) object_->AddRef();
    }
    SMARTPTR(const SMARTPTR& other) : SMARTPTR(other.object_) {}
    SMARTPTR(SMARTPTR&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U>
    SMARTPTR(const SMARTPTR<U>& other) : SMARTPTR(other.Get()) {}
    ~SMARTPTR() {
        if (object_) object_->Release();
    }

    // Counts the new object first, then releases the old one, so assigning
    // an object to itself keeps it alive.
    SMARTPTR& operator=(T* object) {
        if (object) object->AddRef();
        T* old = std::exchange(object_, object);
        if (old) old->Release();
        return *this;
    }
    SMARTPTR& operator=(const SMARTPTR& other) { return *this = other.object_; }
    SMARTPTR& operator=(SMARTPTR&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
            if (old) old->Release();
        }
        return *this;
    }

    // Takes over a reference the caller already counted.
    static SMARTPTR Adopt(T* object) {
        SMARTPTR p;
        p.object_ = object;
        return p;
    }

    void Reset() { *this = nullptr; }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool IsEmpty() const { return object_ == nullptr; }

    friend bool operator==(const SMARTPTR& a, const SMARTPTR& b) { return a.object_ == b.object_; }

private:
    T* object_ = nullptr;
};

// A counted holder that owns one object (or none) and deletes it with itself.
template <typename T>
class AUTO_PTR : public REFS {
public:
    AUTO_PTR() = default;
    explicit AUTO_PTR(T* object) : object_(object) {}
    ~AUTO_PTR() override { delete object_; }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }

    // Replaces the owned object, deleting the old one.
    void Reset(T* object = nullptr) {
        T* old = std::exchange(object_, object);
        if (old != object) delete old;
    }

private:
    T* object_ = nullptr;
};
