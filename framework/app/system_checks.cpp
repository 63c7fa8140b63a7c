/*
 * Answers two yes-or-no questions about the operating system from one cached version record. Both
 * go through CurrentVersion, and the test seam swaps the query and drops the answer under the same
 * mutex.
 */
#include "framework/app/system_checks.h"

#include <mutex>

namespace Pyxa {

namespace {

// This program runs on current desktop systems only.
std::optional<OsVersion> QueryHostVersion() { return OsVersion{false, 6}; }

struct VersionCache {
    std::mutex mutex;
    OsVersionQuery query = QueryHostVersion;
    std::optional<OsVersion> answer;  // kept once a query succeeded
};

VersionCache& Cache() {
    static VersionCache cache;
    return cache;
}

std::optional<OsVersion> CurrentVersion() {
    VersionCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // The query runs with the lock held, so simultaneous first callers ask once; a query must not
    // call these checks itself.
    if (!cache.answer) cache.answer = cache.query();
    return cache.answer;
}

}  // namespace

bool IsWindows9x() {
    const std::optional<OsVersion> v = CurrentVersion();
    return v && v->consumerFamily;
}

bool IsVistaOrLater() {
    const std::optional<OsVersion> v = CurrentVersion();
    return v && v->majorVersion > 5;
}

void SetOsVersionQueryForTesting(OsVersionQuery query) {
    VersionCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.query = query ? query : QueryHostVersion;
    cache.answer.reset();
}

}  // namespace Pyxa
