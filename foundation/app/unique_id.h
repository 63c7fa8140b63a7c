#pragma once
// The process-wide set of unique identifiers (event codes and the like):
// at most 128 ids, kept in ascending order.  Used by start-up code and the
// main thread only; not locked.

// A new id: the smallest of 2048 or more not yet taken, now taken; -1 when
// 127 or more ids are taken.
int AllocateUniqueId();

// Takes an id; an id already taken, or a full set, leaves the set unchanged.
void AddUniqueId(int id);

namespace Kr {
// The number of ids taken.
int UniqueIdCount();
}  // namespace Kr

// Gives a test an empty set for its lifetime and then puts the process's set back.
class ScopedEmptyUniqueIdSet {
public:
    ScopedEmptyUniqueIdSet();
    ~ScopedEmptyUniqueIdSet();
    ScopedEmptyUniqueIdSet(const ScopedEmptyUniqueIdSet&) = delete;
    ScopedEmptyUniqueIdSet& operator=(const ScopedEmptyUniqueIdSet&) = delete;

private:
    int saved_[128];
    int saved_count_;
};
