/*
 * Converts surface descriptions both ways through one template, so a field added to both
 * structures needs adding in only one place.
 */
#include "platform/ddraw.h"

namespace platform::ddraw {
namespace {

// Copies the fields the two descriptions share (not size and caps).
template <typename To, typename From>
To CopyShared(const From& from) {
    // size keeps the default of the target type, because the source's size would describe the
    // wrong structure.
    To to;
    to.flags = from.flags;
    to.height = from.height;
    to.width = from.width;
    to.pitch = from.pitch;
    to.backBufferCount = from.backBufferCount;
    to.mipMapCount = from.mipMapCount;
    to.alphaBitDepth = from.alphaBitDepth;
    to.reserved = from.reserved;
    to.surface = from.surface;
    to.destOverlayKey = from.destOverlayKey;
    to.destBltKey = from.destBltKey;
    to.srcOverlayKey = from.srcOverlayKey;
    to.srcBltKey = from.srcBltKey;
    to.pixelFormat = from.pixelFormat;
    // Only the first caps word exists in both types, so the caps structures cannot be assigned
    // whole.
    to.caps.caps = from.caps.caps;
    return to;
}

}  // namespace

DDSURFACEDESC2 WidenSurfaceDesc(const DDSURFACEDESC& desc) { return CopyShared<DDSURFACEDESC2>(desc); }

DDSURFACEDESC NarrowSurfaceDesc(const DDSURFACEDESC2& desc) { return CopyShared<DDSURFACEDESC>(desc); }

}  // namespace platform::ddraw
