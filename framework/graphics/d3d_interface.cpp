#include "framework/graphics/d3d_interface.h"

namespace Pyxa {

bool D3DInterface::Init(DDInterface*) {
    lastError = "Hardware 3D is not available";
    return false;
}

}  // namespace Pyxa
