#pragma once
// The hardware 3D test.  Until the test is built this is the seam the display
// calls: it reports that hardware 3D is not supported, as a result reused
// from an earlier run (not fresh).

#include <string>

#include "platform/ddraw.h"

namespace Pyxa {

class D3DTester {
public:
    virtual ~D3DTester() = default;

    void SetVideoMemory(int minimumMB, int recommendedMB) {
        minimumVideoMemory = minimumMB;
        recommendedVideoMemory = recommendedMB;
    }
    // Runs the test (or takes its stored result) for the window and device.
    virtual void RunTest(DDWindow window, IDirectDraw7* directDraw7);

    int minimumVideoMemory = 0;
    int recommendedVideoMemory = 0;
    std::string failureReason;  // empty: 3D works
    std::string warning;        // empty: 3D is recommended
    bool fresh = false;         // the result was measured in this run
};

}  // namespace Pyxa
