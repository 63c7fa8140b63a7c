#include "game/app/app_caches.h"

#include <mutex>
#include <vector>

namespace {

// The caches, linked through their own members: the head is a plain pointer,
// so it is there before the first cache and after the last one is gone.
std::mutex g_mutex;
AppCacheBase* g_first = nullptr;

}  // namespace

AppCacheBase::AppCacheBase(AppCacheScope scope) : scope_(scope) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    next_ = g_first;
    if (g_first != nullptr) g_first->previous_ = this;
    g_first = this;
}

AppCacheBase::~AppCacheBase() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (previous_ != nullptr) previous_->next_ = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
    if (g_first == this) g_first = next_;
}

void AppCacheBase::ReleaseWhere(bool bankOnly) {
    // Taken first: a value's destruction may make or use another cache.
    std::vector<AppCacheBase*> caches;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        for (AppCacheBase* c = g_first; c != nullptr; c = c->next_)
            if (!bankOnly || c->scope_ == AppCacheScope::kImageBank) caches.push_back(c);
    }
    for (AppCacheBase* c : caches) c->Release();
}

void ReleaseAppCaches() { AppCacheBase::ReleaseWhere(false); }
void ReleaseBankCaches() { AppCacheBase::ReleaseWhere(true); }
