#pragma once
// Internal to the software 3D device: R5G6B5 textures widened to A8R8G8B8
// (opaque), so they are drawn by the same fast row kernels as A8R8G8B8
// textures, with the same pixels as sampling them texel by texel.  A copy is
// made when a texture is first drawn and made again when its pixels have
// been written since (the surface's write stamp); copies of textures not
// drawn for a while are dropped.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/ddraw_surface.h"

namespace platform::d3d {

class WideTextures {
public:
    // The A8R8G8B8 copy of an R5G6B5 texture surface, up to date; its pitch
    // is 4 x width.  Valid until the surface is written or Age drops it.
    const std::uint32_t* Of(const ddraw::Surface& surface);
    // One frame more; copies not used for many frames go.
    void Age();

private:
    struct Copy {
        std::uint64_t stamp = 0;
        std::uint64_t lastUsed = 0;
        std::vector<std::uint32_t> pixels;
    };
    std::unordered_map<const ddraw::Surface*, Copy> copies_;
    std::uint64_t frame_ = 0;
};

}  // namespace platform::d3d
