#pragma once
// The display's pixel format, read by images to convert their pixels into the
// display's layout.  Filled by the display when it sets its mode.

namespace Pyxa {

class NativeDisplay {
public:
    NativeDisplay() = default;
    virtual ~NativeDisplay() = default;

    int bitsPerPixel = 0;  // 16 or 32
    int redMask = 0;
    int greenMask = 0;
    int blueMask = 0;
    int redBits = 0;       // number of bits of each mask
    int greenBits = 0;
    int blueBits = 0;
    int redShift = 0;      // position of each mask's lowest bit
    int greenShift = 0;
    int blueShift = 0;
};

}  // namespace Pyxa
