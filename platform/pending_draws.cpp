/*
 * Keeps a process-wide list of draw holders and, on request, settles those recording for the
 * calling thread. The list is changed and walked under one recursive mutex.
 */
#include "platform/pending_draws.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::ddraw {
namespace {

struct Holders {
    std::recursive_mutex mutex;  // a settle may release a surface that settles
    std::vector<PendingDraws*> list;
    std::atomic<int> count{0};
};

Holders& TheHolders() {
    static Holders holders;
    return holders;
}

}  // namespace

void AddPendingDraws(PendingDraws* holder) {
    Holders& h = TheHolders();
    std::lock_guard lock(h.mutex);
    h.list.push_back(holder);
    h.count.store(static_cast<int>(h.list.size()));
}

void RemovePendingDraws(PendingDraws* holder) {
    Holders& h = TheHolders();
    std::lock_guard lock(h.mutex);
    h.list.erase(std::remove(h.list.begin(), h.list.end(), holder), h.list.end());
    h.count.store(static_cast<int>(h.list.size()));
}

void SettlePendingDraws() {
    Holders& h = TheHolders();
    // Lets the case without holders return without touching the mutex.
    if (h.count.load(std::memory_order_relaxed) == 0) return;
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(h.mutex);
    // Walked by index with the size read each round, since Settle may change the list through the
    // recursive lock and invalidate iterators.
    for (size_t i = 0; i < h.list.size(); ++i)
        if (h.list[i]->recordingThread.load() == self) h.list[i]->Settle();
}

}  // namespace platform::ddraw
