// The program's icon.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/app/pyxa_app_base.h"
#include "framework/base/string_helpers.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/memory_image.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace Pyxa {

// The pixels are computed on the first call and kept; later calls return a reference to the same
// vector.
const std::vector<std::uint32_t>& PyxaAppBase::ProgramIcon() {
    // A green glorp lit from the top left, on a transparent background.
    static const std::vector<std::uint32_t> icon = [] {
        // Zero is a transparent pixel, so the points skipped below need no writing.
        std::vector<std::uint32_t> pixels(kIconSize * kIconSize, 0);
        for (int y = 0; y < kIconSize; ++y) {
            for (int x = 0; x < kIconSize; ++x) {
                // An ellipse around (15.5, 19) with half axes 14 and 13; r is the squared
                // distance, 1.0 on its edge. The limit on y cuts the bottom flat at row 28, where
                // the ellipse would reach 32.
                const double dx = (x - 15.5) / 14.0, dy = (y - 19.0) / 13.0;
                const double r = dx * dx + dy * dy;
                if (r > 1.0 || y > 28) continue;
                // Light fades outwards and towards the bottom right. Near the centre it is about
                // 1.1, which lifts the green of 200 to about 220.
                const double light = std::clamp(1.1 - 0.6 * std::sqrt(r) - 0.3 * dy - 0.2 * dx, 0.3, 1.2);
                const auto channel = [light](double c) {
                    return static_cast<std::uint32_t>(std::clamp(c * light, 0.0, 255.0));
                };
                std::uint32_t colour = 0xFF000000u | channel(60) << 16 | channel(200) << 8 | channel(60);
                const double sx = x - 10.5, sy = y - 12.5;
                if (sx * sx + sy * sy < 5.0) colour = 0xFFF0FFF0u;  // the shine
                // Set last, so the rim would win over the shine. A squared distance of 0.85 is
                // about 92 % of the way out.
                if (r > 0.85) colour = 0xFF1E5A1Eu;                 // the rim
                pixels[static_cast<size_t>(y * kIconSize + x)] = colour;
            }
        }
        return pixels;
    }();
    return icon;
}

}  // namespace Pyxa
