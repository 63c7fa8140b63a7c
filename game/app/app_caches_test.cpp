/*
 * Checks the life of a cached value: made at first use, kept, dropped by a release that covers its
 * scope, and made again afterwards. The caches are locals that join the process-wide list when
 * built and leave it when destroyed, without destroying their value, so a test releases them
 * before they go out of scope.
 */
#include "game/app/app_caches.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/app/overlays.h"

namespace {

// A value that counts how many of its kind are alive.
struct Counted {
    static inline int alive = 0;
    explicit Counted(int v = 0) : value(v) { ++alive; }
    ~Counted() { --alive; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    int value;
};

class AppCachesTest : public ::testing::Test {
protected:
    // A test body's local caches are already gone when this runs, so it reaches only caches that
    // outlive the test.
    ~AppCachesTest() override { ReleaseAppCaches(); }
};

TEST_F(AppCachesTest, AValueIsMadeOnceAndKeptUntilItsCacheIsReleased) {
    AppCache<Counted> cache(AppCacheScope::kApplication);
    int made = 0;
    // Counted can't be copied or moved; the cache builds its value directly from the returned
    // temporary, so alive rises by exactly one.
    const auto make = [&made] { return Counted(++made); };
    EXPECT_FALSE(cache.Held());
    Counted* first = &cache.Get(make);
    EXPECT_EQ(&cache.Get(make), first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(Counted::alive, 1);

    ReleaseAppCaches();
    EXPECT_FALSE(cache.Held());
    EXPECT_EQ(Counted::alive, 0) << "a release destroys the value";
    EXPECT_EQ(cache.Get(make).value, 2) << "the next use makes it again";
    ReleaseAppCaches();
}

TEST_F(AppCachesTest, WithoutAMakerTheValueStartsEmpty) {
    AppCache<std::unique_ptr<int>> cache(AppCacheScope::kApplication);
    EXPECT_EQ(cache.Get(), nullptr);
    // Get() returns a reference to the held value, so the assignment changes what the cache keeps.
    cache.Get() = std::make_unique<int>(7);
    EXPECT_EQ(*cache.Get(), 7);
    ReleaseAppCaches();
    EXPECT_EQ(cache.Get(), nullptr);
    ReleaseAppCaches();  // a cache that goes keeps its value
}

// What each release drops, by the cache's scope.
TEST_F(AppCachesTest, EachReleaseDropsTheScopesItNames) {
    struct Case {
        const char* release;
        void (*run)();
        bool applicationKept;
        bool bankKept;
    };
    const Case cases[] = {
        {"ReleaseAppCaches", [] { ReleaseAppCaches(); }, false, false},
        {"ReleaseBankCaches", [] { ReleaseBankCaches(); }, true, false},
        {"an image bank's end", [] { std::make_unique<Overlays>().reset(); }, true, false},
    };
    for (const Case& c : cases) {
        AppCache<int> application(AppCacheScope::kApplication);
        AppCache<int> bank(AppCacheScope::kImageBank);
        application.Get([] { return 1; });
        bank.Get([] { return 2; });
        c.run();
        EXPECT_EQ(application.Held(), c.applicationKept) << c.release;
        EXPECT_EQ(bank.Held(), c.bankKept) << c.release;
        // In the rows that keep a value, the cache would otherwise leave scope still holding it.
        ReleaseAppCaches();
    }
}

TEST_F(AppCachesTest, ACacheThatIsGoneIsNoLongerReleased) {
    auto gone = std::make_unique<AppCache<Counted>>(AppCacheScope::kImageBank);
    AppCache<Counted> kept(AppCacheScope::kImageBank);
    kept.Get();
    gone.reset();  // its value was never made
    ReleaseBankCaches();
    EXPECT_FALSE(kept.Held());
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(kept.Get().value, 0);
    ReleaseBankCaches();
}

}  // namespace
