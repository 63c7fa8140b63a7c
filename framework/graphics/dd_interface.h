#pragma once
// The display of the application window.  It owns the DirectDraw objects, the
// visible primary surface (with its flip chain in full screen), the off-screen
// draw surface every frame is drawn into and the screen image bound to it, a
// software cursor, the monitor refresh that paces the main loop, the
// pixel-format tables the software drawing kernels read, and the Direct3D path
// with its hardware test.  Redraw presents each frame: windowed by a blit to
// the client area, full screen by a page flip or a blit.
//
// Init, Cleanup, CreateSurface, SetDrawToVideoMemory, Redraw, SetCursorImage
// and the image set run under the display lock, a re-entrant section shared
// with the loading thread, which creates and destroys images while the main
// thread draws.

#include <atomic>
#include <memory>
#include <set>
#include <string>

#include "framework/base/aspect_ratio.h"
#include "framework/base/critical_section.h"
#include "framework/base/rect.h"
#include "framework/graphics/native_display.h"
#include "platform/ddraw.h"

namespace Pyxa {

class D3DInterface;
class D3DTester;
class DDImage;
class DisplayHost;
class Image;
class MemoryImage;
namespace testing {
class DDInterfaceProbe;
}

class DDInterface : public NativeDisplay {
public:
    // Results of Init.
    enum Result {
        RESULT_OK = 0,
        RESULT_FAIL = 1,                 // the window clipper
        RESULT_DD_CREATE_FAIL = 2,       // the DirectDraw object
        RESULT_SURFACE_FAIL = 3,         // a surface
        RESULT_EXCLUSIVE_FAIL = 4,       // full screen: exclusive mode refused
        RESULT_DISPCHANGE_FAIL = 5,      // full screen: display mode refused
        RESULT_INVALID_COLORDEPTH = 6,   // the primary is neither 16 nor 32 bits
        RESULT_3D_FAIL = 7,              // the Direct3D device (named "RESULT_UNKNOWN")
    };

    // Looks up the DirectDraw entry points; builds no DirectDraw object yet.
    explicit DDInterface(DisplayHost* application);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // Builds the display for the window, windowed or full screen; a code of Result.
    virtual int Init(DDWindow window, bool windowed);
    // Releases every DirectDraw object of the display.
    virtual void Cleanup();
    // The display's only way to create surfaces: fails with
    // DDERR_INVALIDPIXELFORMAT unless the primary has 16 or 32 bits per pixel.
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface** out);
    // True for a failure code, after errorText = "<context>: <error name>".
    bool CheckResult(const char* context, HRESULT hr);
    // Rebuilds the screen image on the back buffer (on) or the draw surface.
    void SetDrawToVideoMemory(bool on);
    DDImage* GetScreenImage() { return screenImage.get(); }

    void AddImage(DDImage* image);
    void RemoveImage(DDImage* image);
    void ReleaseTextures(MemoryImage* image);

    // Presents the frame; false when nothing could be presented.
    virtual bool Redraw(const Rect* rect = nullptr);
    // True when the cursor image changed.
    virtual bool SetCursorImage(Image* image);
    // Runs the hardware test when the application asks for it; true when it ran.
    bool DecideHardware3D(DDWindow window);

    // The name of an Init result ("RESULT_UNKNOWN" for 7 and any other value).
    static std::string ResultToString(int code);
    // Zeroes every row of a surface; nothing when it cannot be locked.
    void ClearSurface(IDirectDrawSurface* surface);
    // True when the target aspect p : q is wider than the current one r : s.
    static bool IsWiderAspect(const AspectRatio& target, const AspectRatio& current);

    // --- What the images, the drawing kernels, the application and the engine read.
    DisplayHost* GetApplication() const { return application; }
    // The Direct3D path (present from construction to destruction).
    D3DInterface* GetD3D() const { return d3d.get(); }
    // The hardware test of the last DecideHardware3D that ran it; null before.
    D3DTester* GetTester() const { return tester.get(); }
    // Hardware 3D mode: the draw surface is a 3D render target.  Set before Init.
    bool Is3D() const { return is3D; }
    void Set3D(bool on) { is3D = on; }
    // The display lock, shared with the loading thread.
    CriticalSection& GetLock() { return lock; }
    IDirectDraw* GetDirectDraw() const { return directDraw; }
    IDirectDraw7* GetDirectDraw7() const { return directDraw7; }
    // The off-screen surface every frame is drawn into.
    IDirectDrawSurface* GetDrawSurface() const { return drawSurface; }
    DDWindow GetWindow() const { return window; }
    // The draw surface's size.
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // Full screen: the display mode's ratio; windowed: the client area's.
    const AspectRatio& GetDisplayAspect() const { return displayAspect; }
    // Where the draw surface lands on the screen, in client coordinates.
    const Rect& GetPresentRect() const { return presentRect; }
    // The monitor's refresh period in ms (16 until Init measures it).
    int GetRefreshPeriod() const { return refreshPeriod; }
    // Set by a successful Init; Redraw does nothing while it is clear.
    bool IsInitialised() const { return initialised; }
    // The text of the last failure ("<context>: <error name>").
    const std::string& GetErrorText() const { return errorText; }
    // True for the images bound to the two software-cursor areas.
    bool IsCursorAreaImage(const DDImage* image) const {
        return image != nullptr && (image == oldCursorImage.get() || image == newCursorImage.get());
    }
    // Saturation tables of the primary's channels (entry i = min(i, channel
    // maximum), 2 x maximum + 1 entries); null before Init.
    const int* GetRedClamp() const { return redClamp.get(); }
    const int* GetGreenClamp() const { return greenClamp.get(); }
    const int* GetBlueClamp() const { return blueClamp.get(); }
    // Process-wide: the primary's channels run blue < green < red (refreshed
    // by every CreateSurface).
    static bool HasStandardChannelOrder() { return standardChannelOrder.load(); }

private:
    friend class testing::DDInterfaceProbe;

    DisplayHost* application;
    std::unique_ptr<D3DInterface> d3d;
    std::unique_ptr<D3DTester> tester;
    bool is3D = false;
    CriticalSection lock;
    IDirectDraw* directDraw = nullptr;
    IDirectDraw7* directDraw7 = nullptr;
    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* backBuffer = nullptr;
    IDirectDrawSurface* drawSurface = nullptr;
    int width = 0;
    int height = 0;
    AspectRatio drawAspect;
    int desktopWidth = 0;
    int desktopHeight = 0;
    AspectRatio desktopAspect;
    bool aspectCorrected = false;
    int displayWidth = 0;
    int displayHeight = 0;
    AspectRatio displayAspect;
    Rect presentRect;
    int fullScreenBits = 0;
    int refreshRate = 60;    // Hz
    int refreshPeriod = 16;  // ms
    int splitBlitFailures = 0;
    std::unique_ptr<int[]> redClamp, greenClamp, blueClamp;  // entry i = min(i, channel maximum)
    int redValue[256] = {};    // an 8-bit component as the surface's red bits
    int greenValue[256] = {};
    int blueValue[256] = {};
    bool initialised = false;
    DDWindow window = nullptr;
    bool windowed = false;
    std::unique_ptr<DDImage> screenImage;
    std::set<DDImage*> images;       // every live image of this display, not owned
    bool drawToVideoMemory = false;
    int cursorAreaWidth = 64;
    int cursorAreaHeight = 64;
    int cursorX = 0;
    int cursorY = 0;
    int drawnCursorX = 0;
    int drawnCursorY = 0;
    Image* cursorImage = nullptr;  // not owned
    bool cursorDrawn = false;
    IDirectDrawSurface* oldCursorArea = nullptr;
    IDirectDrawSurface* newCursorArea = nullptr;
    std::unique_ptr<DDImage> oldCursorImage;
    std::unique_ptr<DDImage> newCursorImage;
    std::string errorText;

    // Process-wide: the library's entry points (either may be missing) and
    // the channel order.
    static DirectDrawCreateFn directDrawCreate;
    static DirectDrawCreateExFn directDrawCreateEx;
    static std::atomic<bool> standardChannelOrder;

    int InitWindowed();
    int InitFullScreen();
    int CreateDrawSurface(const char* context);
    void ReadPixelFormat();
    void MeasureRefreshRate();
    HRESULT PresentWindowed(RECT source, RECT dest, DDBLTFX* fx);
    bool SplitBlit(const RECT& source, const RECT& dest, DDBLTFX* fx, HRESULT* result);
    void DrawCursor(IDirectDrawSurface* surface, bool offset);
    void RestoreCursorArea(IDirectDrawSurface* surface);
    void ClientOrigin(int* x, int* y) const;
};

}  // namespace Pyxa
