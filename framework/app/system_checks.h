#pragma once
// Operating-system checks.  The answer of each is asked of the system once and
// kept for the process; a refused query answers false and is asked again next
// time.

#include <optional>

namespace Pyxa {

// The platform is of the old consumer family (95, 98, ME).
bool IsWindows9x();

// The system's major version is above 5.
bool IsVistaOrLater();

// What the checks read of the system.
struct OsVersion {
    bool consumerFamily = false;  // the old 95/98/ME platform
    int majorVersion = 0;
};

// Test seam: replaces the system query (none restores the built-in one, which
// reports a current desktop system: not the consumer family, major version 6)
// and forgets the cached answers.  A query that returns none is refused.
using OsVersionQuery = std::optional<OsVersion> (*)();
void SetOsVersionQueryForTesting(OsVersionQuery query);

}  // namespace Pyxa
