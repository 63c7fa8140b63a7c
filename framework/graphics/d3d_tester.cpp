#include "framework/graphics/d3d_tester.h"

namespace Pyxa {

void D3DTester::RunTest(DDWindow, IDirectDraw7*) {
    failureReason = "Hardware 3D is not available.";
    warning.clear();
    fresh = false;
}

}  // namespace Pyxa
