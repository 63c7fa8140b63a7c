#pragma once
// Internal to the stand-ins: the Direct3D object a DirectDraw device answers
// IID_IDirect3D7 with.

#include "platform/d3d.h"

namespace platform::d3d {

// A Direct3D object over the DirectDraw device (which it keeps alive).
IDirect3D7* MakeDirect3D(IDirectDraw7* directDraw);

}  // namespace platform::d3d
