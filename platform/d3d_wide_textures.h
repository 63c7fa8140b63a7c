#pragma once
// Internal to the software 3D device: R5G6B5 and palettised textures
// widened to A8R8G8B8, so they are drawn by the same fast row kernels as
// A8R8G8B8 textures, with the same pixels as sampling them texel by texel.
// A copy is made when a texture is first drawn and made again when its
// pixels have been written since (the surface's write stamp) or its colours
// changed; copies of textures not drawn for a while are dropped.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/ddraw_surface.h"

namespace platform::d3d {

class WideTextures {
public:
    // The A8R8G8B8 copy of an R5G6B5 texture surface, or of a palettised
    // one with these 256 colours (0xAARRGGBB), up to date; its pitch is
    // 4 x width.  A copy made again is made in new memory: the old one stays
    // until Forget (draws recorded from it are still to be made).
    const std::uint32_t* Of(const ddraw::Surface& surface, const std::uint32_t* palette = nullptr);
    // Frees the copies made again since (every draw recorded is made).
    void Forget() { replaced_.clear(); }
    // One frame more (every draw recorded is made); copies not used for
    // many frames go.
    void Age();

private:
    struct Copy {
        std::uint64_t stamp = 0;
        std::uint64_t lastUsed = 0;
        std::vector<std::uint32_t> pixels;
        std::vector<std::uint32_t> palette;  // the colours widened with, when palettised
    };
    std::unordered_map<const ddraw::Surface*, Copy> copies_;
    std::vector<std::vector<std::uint32_t>> replaced_;
    std::uint64_t frame_ = 0;
};

}  // namespace platform::d3d
