/*
 * Keeps the ids in one ascending array with a count, so adding stops at the insertion place and
 * allocation finds the lowest gap in a single pass.
 */
#include "foundation/app/unique_id.h"

namespace {

constexpr int kCapacity = 128;  // ScopedEmptyUniqueIdSet keeps a copy of this size
constexpr int kAllocateLimit = 127;
constexpr int kFirstId = 2048;

int g_ids[kCapacity];
int g_count = 0;

}  // namespace

void AddUniqueId(int id) {
    if (g_count >= kCapacity) return;
    int i = 0;
    while (i < g_count && g_ids[i] < id) ++i;
    if (i < g_count && g_ids[i] == id) return;
    for (int j = g_count; j > i; --j) g_ids[j] = g_ids[j - 1];
    g_ids[i] = id;
    ++g_count;
}

int AllocateUniqueId() {
    if (g_count >= kAllocateLimit) return -1;
    int candidate = kFirstId;
    // With 5, 2048 and 2050 taken, 5 is passed over, 2048 moves the candidate to 2049, and 2050
    // ends the search.
    for (int i = 0; i < g_count; ++i) {
        if (g_ids[i] == candidate) ++candidate;
        else if (g_ids[i] > candidate) break;
    }
    AddUniqueId(candidate);
    return candidate;
}

int Kr::UniqueIdCount() { return g_count; }

ScopedEmptyUniqueIdSet::ScopedEmptyUniqueIdSet() : saved_count_(g_count) {
    for (int i = 0; i < g_count; ++i) saved_[i] = g_ids[i];
    g_count = 0;
}

ScopedEmptyUniqueIdSet::~ScopedEmptyUniqueIdSet() {
    for (int i = 0; i < saved_count_; ++i) g_ids[i] = saved_[i];
    g_count = saved_count_;
}
