#include "platform/session_end.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> g_ended{false};

}  // namespace

bool SessionEnded() { return g_ended.load(); }

void SetSessionEnded(bool ended) { g_ended.store(ended); }

}  // namespace platform
