#pragma once
// What the display needs of the application that owns it: the settings it
// reads while it initialises and presents, the one flag it writes, the
// window geometry it works with, and the image host its images bind to.
// The application implements it; tests use a double.

#include <string>

#include "framework/base/aspect_ratio.h"
#include "platform/ddraw.h"

namespace Pyxa {

class ImageHost;

class DisplayHost {
public:
    virtual ~DisplayHost() = default;

    // Size and colour depth of the application's screen.
    virtual int AppWidth() const = 0;
    virtual int AppHeight() const = 0;
    virtual int AppBitDepth() const = 0;

    // Presentation settings.
    virtual bool WaitForVSync() const = 0;
    virtual bool SoftVSync() const = 0;             // on by default
    virtual bool PageFlip() const = 0;              // on by default
    virtual bool NoFlipOverride() const = 0;        // set while a system popup shows
    virtual bool WidescreenCorrection() const = 0;  // on by default
    virtual bool StretchToFit() const = 0;          // off by default
    virtual bool WindowedAspectCorrection() const = 0;
    virtual AspectRatio WindowedTargetAspect() const = 0;  // 4 : 3 by default

    // The hardware 3D decision.
    virtual bool Test3DRequested() const = 0;
    virtual bool Automatic3D() const = 0;
    virtual int MinVideoMemoryFor3D() const = 0;          // MB
    virtual int RecommendedVideoMemoryFor3D() const = 0;  // MB
    // Called when a fresh hardware test result exists.
    virtual void OnFresh3DTestResult() = 0;
    // The application's registry key below HKEY_CURRENT_USER\SOFTWARE
    // (the 3D test keeps its "Test3D" record there); empty: none.
    virtual std::string RegistryKey() const = 0;
    // True while the application window is minimised (nothing is drawn in 3D).
    virtual bool IsMinimised() const = 0;

    // The main loop stops pacing itself by the refresh.
    virtual void SetVSyncTimingDisabled() = 0;

    // The window's client area origin in screen coordinates.
    virtual void ClientOrigin(DDWindow window, int* x, int* y) const = 0;
    // Moves and sizes the window so that its client area is the rectangle
    // (screen coordinates), without repainting; a window corner left or above
    // the screen is placed at 0.
    virtual void PlaceClientArea(DDWindow window, const RECT& client) = 0;

    // The image host the display's images register with.
    virtual ImageHost* Images() = 0;
};

}  // namespace Pyxa
