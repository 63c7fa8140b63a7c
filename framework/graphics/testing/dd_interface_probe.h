#pragma once
// Reaches the display's own state for tests: what Init, Redraw and the cursor
// set up, and the few seams a test display or a recording 3D path needs.

#include <memory>
#include <string>
#include <utility>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/d3d_tester.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"

namespace Pyxa::testing {

class DDInterfaceProbe {
public:
    explicit DDInterfaceProbe(DDInterface& display) : d_(display) {}

    // What Init and Redraw leave behind.
    IDirectDrawSurface* Primary() const { return d_.primary; }
    IDirectDrawSurface* BackBuffer() const { return d_.backBuffer; }
    bool AspectCorrected() const { return d_.aspectCorrected; }
    int DisplayWidth() const { return d_.displayWidth; }
    int DisplayHeight() const { return d_.displayHeight; }
    int RefreshRate() const { return d_.refreshRate; }
    int SplitBlitFailures() const { return d_.splitBlitFailures; }
    bool DrawToVideoMemory() const { return d_.drawToVideoMemory; }
    // An 8-bit component as the primary's channel bits.
    int RedValue(int v) const { return d_.redValue[v]; }
    int GreenValue(int v) const { return d_.greenValue[v]; }
    int BlueValue(int v) const { return d_.blueValue[v]; }
    // The live images bound to the display.
    std::size_t ImageCount() const { return d_.images.size(); }
    DDImage* OldCursorImage() const { return d_.oldCursorImage.get(); }
    IDirectDrawSurface* OldCursorArea() const { return d_.oldCursorArea; }

    // Seams.
    void SetErrorText(std::string text) { d_.errorText = std::move(text); }
    void SetD3D(std::unique_ptr<D3DInterface> d3d) { d_.d3d = std::move(d3d); }
    void SetTester(std::unique_ptr<D3DTester> tester) { d_.tester = std::move(tester); }
    // The display releases it.
    void SetDrawSurface(IDirectDrawSurface* surface) { d_.drawSurface = surface; }

    // What a display without DirectDraw sets in its own Init.
    void SetWindowed(bool windowed) { d_.windowed = windowed; }
    std::unique_ptr<DDImage>& ScreenImage() { return d_.screenImage; }
    void SetDrawSize(int width, int height) {
        d_.width = width;
        d_.height = height;
    }
    void SetPresentRect(const Rect& rect) { d_.presentRect = rect; }
    void SetInitialised(bool on) { d_.initialised = on; }
    Image*& CursorImage() { return d_.cursorImage; }

private:
    DDInterface& d_;
};

}  // namespace Pyxa::testing
