#pragma once
// What the game makes once from the running application and then shares.
//
// Pieces of one kind share what is dear to make: animation lists over the
// image bank's strips, pictures loaded once, copies of the application's
// fonts, figures read from the grid or the screen, lists read from the
// program's files.  Each is made from one application and is good only
// while that application and its image bank stand.  A process may make
// several applications one after another (the game's tests do): a later one
// must never be handed what an earlier one made.  So each such thing lives
// in an AppCache, never in a plain static:
//
//   const SMARTPTR<KrFrameAnimationList>& HelmetList() {
//       static AppCache<SMARTPTR<KrFrameAnimationList>> list(AppCacheScope::kImageBank);
//       return list.Get([] { return BuildAnimationList(HelmetAnimations()); });
//   }
//
// Contract
// - Get(make) makes the value with make() on its first call and keeps it;
//   every later call returns the same value (make is not called) until the
//   cache is released.  Get() without a maker makes a value-initialised T.
//   A program with one application (the game players run) makes each value
//   once, at its first use, and keeps it for the run.
// - The scope says what the value is made from:
//     kImageBank    it holds members of the image bank the pieces draw from
//                   (Pieces::Bank()) themselves: pointers to its strips;
//     kApplication  anything else made from the application: pictures it
//                   loads, copies of bank pictures (which share the picture,
//                   not the member), fonts, figures of the grid or the
//                   screen, lists read from its files.
// - ReleaseAppCaches() drops every value, whatever its scope.  The
//   application calls it as it starts (what was made before it, from no
//   application, is not its own) and as it ends (TuzzlesBase's destructor,
//   while its members are still whole).
// - ReleaseBankCaches() drops the values of scope kImageBank.  Every image
//   bank (Overlays) calls it as it ends, and the pieces' context when the
//   pieces are given another bank to draw from (Pieces::SetBank).
// - After a release the next Get() makes the value again, from whatever
//   stands then.
// - A release destroys the value.  A piece that took a reference-counted
//   list (SMARTPTR) keeps that list alive by itself, but no plain pointer or
//   reference into a value may be kept past a release: take one again from
//   Get() each time.
// - At the program's end a value still held is left undestroyed: the display
//   its pictures were made on may be gone by then.
// - The game's thread only (a cache may be made on another thread).

#include <utility>

enum class AppCacheScope { kApplication, kImageBank };

class AppCacheBase {
public:
    AppCacheBase(const AppCacheBase&) = delete;
    AppCacheBase& operator=(const AppCacheBase&) = delete;

protected:
    explicit AppCacheBase(AppCacheScope scope);
    // Leaves the cache's value as it is (see the program's end above).
    ~AppCacheBase();

private:
    friend void ReleaseAppCaches();
    friend void ReleaseBankCaches();
    // Drops the value of every cache (of scope kImageBank only when bankOnly).
    static void ReleaseWhere(bool bankOnly);
    virtual void Release() = 0;

    AppCacheScope scope_;
    AppCacheBase* next_ = nullptr;
    AppCacheBase* previous_ = nullptr;
};

template <typename T>
class AppCache final : public AppCacheBase {
public:
    explicit AppCache(AppCacheScope scope) : AppCacheBase(scope) {}

    T& Get() {
        if (value_ == nullptr) value_ = new T();
        return *value_;
    }
    template <typename Make>
    T& Get(Make&& make) {
        if (value_ == nullptr) value_ = new T(std::forward<Make>(make)());
        return *value_;
    }
    // Whether a value is held (made and not released since).
    bool Held() const { return value_ != nullptr; }

private:
    void Release() override {
        T* value = value_;
        value_ = nullptr;
        delete value;
    }

    T* value_ = nullptr;
};

// Drops the value of every cache.
void ReleaseAppCaches();
// Drops the value of every cache of scope kImageBank.
void ReleaseBankCaches();
