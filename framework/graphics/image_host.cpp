/*
 * Holds one process-wide host pointer, atomic so that threads can exchange it.
 */
#include "framework/graphics/image_host.h"

#include <atomic>

namespace Pyxa {
namespace {
std::atomic<ImageHost*> defaultHost{nullptr};
}

ImageHost* GetDefaultImageHost() { return defaultHost.load(); }
void SetDefaultImageHost(ImageHost* host) { defaultHost.store(host); }

}  // namespace Pyxa
