/*
 * Creates and releases the DirectDraw objects and surfaces behind a window or a full screen mode,
 * and keeps the set of images that belong to the display. Init first undoes any earlier setup,
 * then builds in a fixed order: DirectDraw, geometry, primary and draw surface, cursor areas,
 * channel tables, screen image and last the 3D device. Each step reads members the steps before it
 * filled, so the order cannot be changed freely. A failing step returns its result code and leaves
 * initialised false. Public calls take the lock and call each other while holding it, so it must
 * allow re-entry by the same thread.
 */
#include "framework/graphics/dd_interface.h"

#include <cstring>

#include "framework/base/debug_output.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/d3d_tester.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/directx_error_names.h"
#include "framework/graphics/display_host.h"
#include "platform/ddraw_config.h"

namespace Pyxa {

// Shared by all displays and looked up again by each constructor; Init treats a null pointer as an
// entry point the library does not offer.
DirectDrawCreateFn DDInterface::directDrawCreate = nullptr;
DirectDrawCreateExFn DDInterface::directDrawCreateEx = nullptr;
// Atomic because it is shared by all displays, while the lock held when CreateSurface writes it
// belongs to a single one.
std::atomic<bool> DDInterface::standardChannelOrder{true};

namespace {

// Returned when the library offers no way to create the DirectDraw object.
constexpr HRESULT kNoDirectDraw = MakeDDResult(222);

// Matches the %lu fields of the debug messages, which would otherwise be handed an int.
unsigned long U(int value) { return static_cast<unsigned long>(value); }

// Position of the mask's lowest set bit and the number of bit positions from
// it to the highest set bit.
void DescribeMask(std::uint32_t mask, int* shift, int* bits) {
    *shift = 0;
    *bits = 0;
    // Without this the search for the lowest set bit would never end and would shift by 32 or
    // more, which is undefined.
    if (mask == 0) return;
    while (((mask >> *shift) & 1u) == 0) ++*shift;
    int largest = -1;
    // For 0xF800 the shift is 11 and the shifted mask stays nonzero up to i = 4, so the width is
    // 5. The bound keeps the shift count at 31 or less for masks that reach the top bit.
    for (int i = 0; *shift + i <= 31; ++i) {
        if ((mask >> (*shift + i)) != 0) largest = i;
    }
    *bits = largest + 1;
}

// Lets the sum of two channel values be limited by a lookup. Each value is at most max, so the
// indices run from 0 to 2 * max: with 5 bits there are 63 entries, and 20 + 20 = 40 gives 31.
std::unique_ptr<int[]> ClampTable(int bits) {
    const int max = (1 << bits) - 1;
    auto table = std::make_unique<int[]>(static_cast<size_t>(2 * max + 1));
    for (int i = 0; i <= 2 * max; ++i) table[static_cast<size_t>(i)] = i < max ? i : max;
    return table;
}

void ValueTable(int* table, std::uint32_t mask) {
    // Scales v to the mask's range in place, and the final mask cuts off the fraction that spills
    // below it. For 0xF800, v = 128 gives 31868 (0x7C7C) and then 0x7800, which is 15 of 31; v =
    // 255 gives the whole mask. The product still fits 32 bits for a mask of 0x00FF0000.
    for (std::uint32_t v = 0; v < 256; ++v) table[v] = static_cast<int>((v * mask / 255u) & mask);
}

}  // namespace

// Looks up the library's entry points but creates no DirectDraw object; that waits for Init.
DDInterface::DDInterface(DisplayHost* app) : application(app), d3d(std::make_unique<D3DInterface>()) {
    directDrawCreate = platform::ddraw::FindDirectDrawCreate();
    directDrawCreateEx = platform::ddraw::FindDirectDrawCreateEx();
}

// Cleanup must run before d3d is reset, because it asks the device object to release everything
// first. It also destroys the screen and cursor images, so those left in the set belong to others.
DDInterface::~DDInterface() {
    redClamp.reset();
    greenClamp.reset();
    blueClamp.reset();
    Cleanup();
    d3d.reset();
    tester.reset();
    errorText.clear();
    // Images that outlive the display keep their pixels in memory.
    const std::set<DDImage*> survivors = images;
    // Walks a copy, so an image that leaves the set while it detaches cannot invalidate the loop.
    for (DDImage* image : survivors) image->DetachFromDisplay();
    images.clear();
}

// Returns true on failure, so callers write "if (CheckResult(...)) return ...". A success leaves
// the earlier error text in place.
bool DDInterface::CheckResult(const char* context, HRESULT hr) {
    if (SUCCEEDED(hr)) return false;
    errorText = std::string(context) + ": " + DirectXErrorName(hr);
    return true;
}

std::string DDInterface::ResultToString(int code) {
    switch (code) {
        case RESULT_OK: return "RESULT_OK";
        case RESULT_FAIL: return "RESULT_FAIL";
        case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
        case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
        case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
        case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
        case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
        default: return "RESULT_UNKNOWN";
    }
}

// True when the target is wider than the current shape. Target 16:9 against 4:3 gives 9 * 4 / 3 =
// 12, below 16, so true; 4:3 against itself gives 4 and is false. A zero denominator counts as not
// wider, which leaves the geometry uncorrected.
bool DDInterface::IsWiderAspect(const AspectRatio& target, const AspectRatio& current) {
    const int p = target.numerator, q = target.denominator;
    const int r = current.numerator, s = current.denominator;
    if (q == 0 || s == 0) return false;
    return (q * r) / s < p || r < (p * s) / q;
}

void DDInterface::ClientOrigin(int* x, int* y) const {
    *x = 0;
    *y = 0;
    if (application != nullptr) application->ClientOrigin(window, x, y);
}

void DDInterface::AddImage(DDImage* image) {
    // Images may be created and destroyed on a loading thread while the main thread draws, so
    // changes to the set need the lock.
    CriticalSectionGuard guard(&lock);
    images.insert(image);
}

void DDInterface::RemoveImage(DDImage* image) {
    CriticalSectionGuard guard(&lock);
    images.erase(image);
}

void DDInterface::ReleaseTextures(MemoryImage* image) {
    // The destructor resets d3d before it detaches the surviving images, so the pointer can be
    // null here.
    if (d3d) d3d->RemoveImageTextures(image);
}

// Returns true just when the image differs from the current one, so a caller can tell whether
// anything changed.
bool DDInterface::SetCursorImage(Image* image) {
    CriticalSectionGuard guard(&lock);
    if (image == cursorImage) return false;
    cursorImage = image;
    return true;
}

// Releases in the reverse direction of the setup: the device's resources, then the images, then
// the surfaces they wrap, then DirectDraw itself. It must cope with members that are still null,
// since Init calls it on a fresh display and after a setup that stopped halfway.
void DDInterface::Cleanup() {
    CriticalSectionGuard guard(&lock);
    initialised = false;
    if (d3d) d3d->ReleaseAll();
    oldCursorImage.reset();
    newCursorImage.reset();
    platform::ReleaseAndClear(oldCursorArea);
    platform::ReleaseAndClear(newCursorArea);
    screenImage.reset();
    platform::ReleaseAndClear(drawSurface);
    platform::ReleaseAndClear(backBuffer);
    platform::ReleaseAndClear(primary);
    if (directDraw != nullptr) {
        // Gives up exclusive mode before the object goes. Init calls Cleanup before it stores the
        // new window, so this still names the window the old level was set for.
        directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
        platform::ReleaseAndClear(directDraw);
    }
    platform::ReleaseAndClear(directDraw7);
}

// Hands out the first-version surface interface whichever way DirectDraw was created, so the rest
// of the code deals with a single type. On failure *out is null or was never filled, and the
// caller owns nothing.
HRESULT DDInterface::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface** out) {
    CriticalSectionGuard guard(&lock);
    *out = nullptr;
    HRESULT hr = DD_OK;
    if (directDraw7 != nullptr) {
        IDirectDrawSurface7* seven = nullptr;
        hr = directDraw7->CreateSurface(desc, &seven, nullptr);
        if (FAILED(hr)) return hr;
        hr = seven->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(out));
        // The queried interface holds its own reference, so dropping this one does not destroy the
        // surface.
        seven->Release();
        if (FAILED(hr)) return hr;
    } else if (directDraw != nullptr) {
        // The older object takes the shorter description, so the newer one is converted first.
        DDSURFACEDESC v1 = platform::ddraw::NarrowSurfaceDesc(*desc);
        hr = directDraw->CreateSurface(&v1, out, nullptr);
        if (FAILED(hr)) return hr;
    } else {
        // No display has been set up: there is nothing to create surfaces with.
        return DDERR_NOTINITIALIZED;
    }
    // Once there is a primary its format is the one examined, even for an offscreen surface. While
    // the primary itself is being created, the new surface is examined.
    DDPIXELFORMAT format;
    (primary != nullptr ? primary : *out)->GetPixelFormat(&format);
    // True when blue sits lowest and red highest, as in 565: 0x001F < 0x07E0 < 0xF800.
    standardChannelOrder = format.blueMask < format.greenMask && format.greenMask < format.redMask;
    if (format.bitCount != 16 && format.bitCount != 32) {
        (*out)->Release();
        *out = nullptr;
        // InitWindowed tests for this code by name to report an unsupported colour depth instead
        // of a general surface failure.
        return DDERR_INVALIDPIXELFORMAT;
    }
    return hr;
}

// Sets the surface to zero, which is black, and leaves it as it was if the lock fails.
void DDInterface::ClearSurface(IDirectDrawSurface* surface) {
    DDSURFACEDESC desc;
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr))) return;
    // Clears just the visible part of each row and steps by pitch, since a row may be followed by
    // bytes that do not belong to the picture.
    const size_t rowBytes = static_cast<size_t>(desc.width) * (desc.pixelFormat.bitCount / 8);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        std::memset(static_cast<std::uint8_t*>(desc.surface) + static_cast<size_t>(y) * static_cast<size_t>(desc.pitch),
                    0, rowBytes);
    }
    surface->Unlock(nullptr);
}

int DDInterface::Init(DDWindow newWindow, bool newWindowed) {
    CriticalSectionGuard guard(&lock);
    initialised = false;
    // Init may be called again on a running display, for instance with another window or mode, so
    // the old objects must go before their pointers are overwritten.
    Cleanup();

    // 2. The DirectDraw objects.
    HRESULT created = DD_OK;
    if (directDrawCreateEx != nullptr) {
        void* object = nullptr;
        if (CheckResult("DirectDrawCreateEx", directDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr))) {
            return RESULT_DD_CREATE_FAIL;
        }
        directDraw7 = static_cast<IDirectDraw7*>(object);
        // Both interfaces are kept: the newer one creates surfaces, the older one does the mode,
        // clipper and cooperative level calls. Cleanup releases each.
        if (CheckResult("QueryrInterface IID_IDirectDraw",
                        directDraw7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&directDraw)))) {
            return RESULT_DD_CREATE_FAIL;
        }
    } else if (directDrawCreate != nullptr) {
        // The result is checked after the 3D decision and the geometry, so a failure on this path
        // still leaves sizes and aspects filled in.
        created = directDrawCreate(nullptr, &directDraw, nullptr);
    } else {
        created = kNoDirectDraw;
    }

    // 3. The hardware 3D decision.
    if (DecideHardware3D(newWindow) && tester->fresh && application != nullptr) application->OnFresh3DTestResult();

    // 4. Geometry.
    window = newWindow;
    // The size the application asks for is the starting point. The mode setup below may widen it,
    // so surfaces of this size must not be created before that has run.
    width = application->AppWidth();
    height = application->AppHeight();
    drawAspect.Set(width, height);
    const platform::ddraw::DesktopMode desktop = platform::ddraw::GetDesktopMode();
    desktopWidth = desktop.width;
    desktopHeight = desktop.height;
    desktopAspect.Set(desktopWidth, desktopHeight);
    displayWidth = width;
    displayHeight = height;
    displayAspect = drawAspect;
    presentRect = Rect(0, 0, width, height);
    windowed = newWindowed;
    fullScreenBits = application->AppBitDepth();
    aspectCorrected = false;
    cursorDrawn = false;
    DebugPrint(L"Application requests %4lu x %4lu [%2d:%2d]\n", U(width), U(height), drawAspect.numerator,
               drawAspect.denominator);

    // 5.
    if (CheckResult("DirectDrawCreate", created)) return RESULT_DD_CREATE_FAIL;

    // 6. and 7.
    const int modeResult = windowed ? InitWindowed() : InitFullScreen();
    // From here on the primary and the draw surface exist, and width and height have their final
    // values.
    if (modeResult != RESULT_OK) return modeResult;

    // 8. to 10.
    DebugPrint(L"Draw buffer is       %4lu x %4lu [%2d:%2d]\n", U(width), U(height), drawAspect.numerator,
               drawAspect.denominator);
    MeasureRefreshRate();
    DDSURFACEDESC2 cursorDesc;
    cursorDesc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // Both cursor areas are small offscreen surfaces in system memory; they share one description,
    // and each is then wrapped in an image.
    cursorDesc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    cursorDesc.width = static_cast<std::uint32_t>(cursorAreaWidth);
    cursorDesc.height = static_cast<std::uint32_t>(cursorAreaHeight);
    if (CheckResult("CreateSurface OldCursorArea", CreateSurface(&cursorDesc, &oldCursorArea))) {
        return RESULT_SURFACE_FAIL;
    }
    if (CheckResult("CreateSurface NewCursorArea", CreateSurface(&cursorDesc, &newCursorArea))) {
        return RESULT_SURFACE_FAIL;
    }
    oldCursorImage = std::make_unique<DDImage>(this);
    oldCursorImage->SetSurface(oldCursorArea);
    oldCursorImage->SetTransparencyFlags(false, false);
    newCursorImage = std::make_unique<DDImage>(this);
    newCursorImage->SetSurface(newCursorArea);
    newCursorImage->SetTransparencyFlags(false, false);

    // 11. The primary's pixel format and the tables built from it.
    DDSURFACEDESC format;
    format.flags = DDSD_PIXELFORMAT | DDSD_WIDTH | DDSD_HEIGHT;
    if (SUCCEEDED(primary->GetSurfaceDesc(&format))) {
        const DDPIXELFORMAT& pf = format.pixelFormat;
        // The tables below assume two or four bytes per pixel.
        if (pf.bitCount != 16 && pf.bitCount != 32) return RESULT_INVALID_COLORDEPTH;
        bitsPerPixel = static_cast<int>(pf.bitCount);
        redMask = static_cast<int>(pf.redMask);
        greenMask = static_cast<int>(pf.greenMask);
        blueMask = static_cast<int>(pf.blueMask);
        // For a 565 primary this gives red shift 11 with 5 bits, green 5 with 6, and blue 0 with
        // 5. The clamp tables are sized from the bit counts, so they have to follow.
        DescribeMask(pf.redMask, &redShift, &redBits);
        DescribeMask(pf.greenMask, &greenShift, &greenBits);
        DescribeMask(pf.blueMask, &blueShift, &blueBits);
        redClamp = ClampTable(redBits);
        greenClamp = ClampTable(greenBits);
        blueClamp = ClampTable(blueBits);
        ValueTable(redValue, pf.redMask);
        ValueTable(greenValue, pf.greenMask);
        ValueTable(blueValue, pf.blueMask);
    }

    // 12. and 13.
    SetDrawToVideoMemory(drawToVideoMemory);
    // Comes last because the draw surface and the screen image must exist by now.
    if (is3D && !d3d->Init(this)) {
        errorText = "3D init error: " + d3d->LastError();
        return RESULT_3D_FAIL;
    }
    // Set after every step has succeeded; each early return above leaves it false.
    initialised = true;
    return RESULT_OK;
}

// Reads width and height, so the aspect correction must have been applied first. A 3D device needs
// its target in video memory; without 3D the surface is in system memory, where the processor
// reads and blends pixels much faster.
int DDInterface::CreateDrawSurface(const char* context) {
    DDSURFACEDESC2 desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.width = static_cast<std::uint32_t>(width);
    desc.height = static_cast<std::uint32_t>(height);
    desc.caps.caps = is3D ? DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY
                          : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    return CheckResult(context, CreateSurface(&desc, &drawSurface)) ? RESULT_SURFACE_FAIL : RESULT_OK;
}

int DDInterface::InitWindowed() {
    const AspectRatio target = application->WindowedTargetAspect();
    DebugPrint(L"Hack aspect is                   [%2d:%2d]\n", target.numerator, target.denominator);
    if (application->WindowedAspectCorrection() && IsWiderAspect(target, drawAspect)) {
        aspectCorrected = true;
        // Keeps the height and widens the client area: an 800 x 600 picture with a 16:9 target
        // gets 16 * 600 / 9 = 1066 pixels.
        displayWidth = target.denominator != 0 ? target.numerator * height / target.denominator : width;
        displayHeight = height;
        displayAspect = target;
        int cornerX = 0, cornerY = 0;
        ClientOrigin(&cornerX, &cornerY);
        RECT client;
        // Moves the left edge by half of the added width, 133 pixels in that example, so the
        // window grows evenly to both sides. The height is unchanged, so the top stays where it
        // was.
        client.left = cornerX - (displayWidth - width) / 2;
        client.top = cornerY - (displayHeight - height) / 2;
        client.right = client.left + displayWidth;
        client.bottom = client.top + displayHeight;
        application->PlaceClientArea(window, client);
        // When stretching, the drawing itself takes the wider size. Otherwise it keeps its size
        // and is presented in the middle, at x = 133 in the example, with a bar on either side.
        if (application->StretchToFit()) {
            width = displayWidth;
            height = displayHeight;
            drawAspect = displayAspect;
            presentRect = Rect(0, 0, displayWidth, displayHeight);
        } else {
            presentRect = Rect((displayWidth - width) / 2, 0, width, height);
        }
    }
    DebugPrint(L"Window is            %4lu x %4lu [%2d:%2d]\n", U(displayWidth), U(displayHeight),
               displayAspect.numerator, displayAspect.denominator);
    // DirectDraw wants the cooperative level set before any surface is created.
    directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);

    DDSURFACEDESC2 desc;
    desc.flags = DDSD_CAPS;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | (is3D ? DDSCAPS_3DDEVICE : 0u);
    const HRESULT hr = CreateSurface(&desc, &primary);
    if (hr == DDERR_INVALIDPIXELFORMAT) return RESULT_INVALID_COLORDEPTH;
    if (CheckResult("CreateSurface Windowed Primary", hr)) return RESULT_SURFACE_FAIL;
    if (const int r = CreateDrawSurface("CreateSurface Windowed DrawSurface"); r != RESULT_OK) return r;

    // In a window the primary is the whole desktop, so the clipper confines blits to the visible
    // part of this window.
    IDirectDrawClipper* clipper = nullptr;
    if (CheckResult("CreateClipper Windowed", directDraw->CreateClipper(0, &clipper, nullptr))) return RESULT_FAIL;
    if (SUCCEEDED(clipper->SetHWnd(0, window))) primary->SetClipper(clipper);
    // The primary took its own reference in SetClipper, so this one can go.
    clipper->Release();
    return RESULT_OK;
}

int DDInterface::InitFullScreen() {
    DebugPrint(L"Desktop is           %4lu x %4lu [%2d:%2d]\n", U(desktopWidth), U(desktopHeight),
               desktopAspect.numerator, desktopAspect.denominator);
    // The full screen correction applies with 3D only; without it the display mode stays at the
    // application's size.
    if (application->WidescreenCorrection() && is3D && IsWiderAspect(desktopAspect, drawAspect)) {
        aspectCorrected = true;
        displayWidth = desktopWidth;
        displayHeight = desktopHeight;
        displayAspect = desktopAspect;
        if (application->StretchToFit()) {
            drawAspect = desktopAspect;
            // Keeps the height and widens the drawing to the desktop's shape: 600 lines on a 16:9
            // desktop become 1066 pixels wide. The result is presented over the whole desktop.
            width = desktopAspect.numerator * height / desktopAspect.denominator;
            presentRect = Rect(0, 0, desktopWidth, desktopHeight);
        } else {
            // Scales the picture to the full desktop height and centres it: 800 x 600 on 1920 x
            // 1080 becomes 1440 wide, with 240 pixels free on each side.
            const int scaledWidth = width * desktopHeight / height;
            presentRect = Rect((desktopWidth - scaledWidth) / 2, 0, scaledWidth, desktopHeight);
        }
    }
    DebugPrint(L"Display is           %4lu x %4lu [%2d:%2d]\n", U(displayWidth), U(displayHeight),
               displayAspect.numerator, displayAspect.denominator);
    // Exclusive mode has to be gained before the display mode is changed.
    if (CheckResult("SetCooperativeLevel FullScreen",
                    directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN))) {
        return RESULT_EXCLUSIVE_FAIL;
    }
    if (CheckResult("SetDisplayMode FullScreen",
                    directDraw->SetDisplayMode(static_cast<std::uint32_t>(displayWidth),
                                               static_cast<std::uint32_t>(displayHeight),
                                               static_cast<std::uint32_t>(fullScreenBits)))) {
        return RESULT_DISPCHANGE_FAIL;
    }
    DDSURFACEDESC2 desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    // Asks for a flipping chain with one back buffer, which DirectDraw creates along with the
    // primary. It is therefore fetched as an attached surface, not created, and
    // SetDrawToVideoMemory finds it in place.
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (is3D ? DDSCAPS_3DDEVICE : 0u);
    if (CheckResult("CreateSurface FullScreen Primary", CreateSurface(&desc, &primary))) return RESULT_SURFACE_FAIL;
    DDSCAPS backCaps;
    backCaps.caps = DDSCAPS_BACKBUFFER;
    if (CheckResult("GetAttachedSurface", primary->GetAttachedSurface(&backCaps, &backBuffer))) {
        return RESULT_SURFACE_FAIL;
    }
    // The picture may leave bars at the sides that no later present covers. Both surfaces are
    // cleared because flipping can show either one.
    if (aspectCorrected) {
        ClearSurface(primary);
        ClearSurface(backBuffer);
    }
    if (const int r = CreateDrawSurface("CreateSurface FullScreen DrawSurface"); r != RESULT_OK) return r;

    IDirectDrawClipper* clipper = nullptr;
    if (CheckResult("CreateClipper FullScreen", directDraw->CreateClipper(0, &clipper, nullptr))) return RESULT_FAIL;
    if (SUCCEEDED(clipper->SetHWnd(0, window))) primary->SetClipper(clipper);
    clipper->Release();
    // Without page flipping, the surface GDI draws on is made the visible one.
    if (!application->PageFlip()) directDraw->FlipToGDISurface();
    return RESULT_OK;
}

// Keeps the rate within 60 to 100 Hz. A failed query or a rate outside that range falls back to
// the nearer limit, or to 60 on failure, and turns vertical sync timing off in the application.
void DDInterface::MeasureRefreshRate() {
    std::uint32_t hz = 0;
    const HRESULT hr = directDraw->GetMonitorFrequency(&hz);
    if (FAILED(hr) || hz < 60) {
        refreshRate = 60;
        application->SetVSyncTimingDisabled();
    } else if (hz > 100) {
        refreshRate = 100;
        application->SetVSyncTimingDisabled();
    } else {
        refreshRate = static_cast<int>(hz);
    }
    // Whole milliseconds, rounded down: 16 at 60 Hz, 13 at 75, 10 at 100. The lower limit of 60
    // also rules out a division by zero.
    refreshPeriod = 1000 / refreshRate;
}

// Replaces the screen image, so a pointer to the old one is dead after this call and has to be
// fetched again.
void DDInterface::SetDrawToVideoMemory(bool on) {
    CriticalSectionGuard guard(&lock);
    drawToVideoMemory = on;
    // Full screen setup has already provided a back buffer, and so has an earlier call in a
    // window. If none can be made here, drawing falls back to the draw surface.
    if (backBuffer == nullptr) {
        DDSURFACEDESC2 desc;
        desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        desc.width = static_cast<std::uint32_t>(width);
        desc.height = static_cast<std::uint32_t>(height);
        desc.caps.caps = DDSCAPS_VIDEOMEMORY;
        if (FAILED(CreateSurface(&desc, &backBuffer))) drawToVideoMemory = false;
    }
    screenImage.reset();  // leaves the image set before its successor joins it
    screenImage = std::make_unique<DDImage>(this);
    // The image draws either to the back buffer or to the draw surface. The two flags below follow
    // the same choice, so locks are forbidden exactly when the target is the back buffer.
    screenImage->SetSurface(drawToVideoMemory ? backBuffer : drawSurface);
    screenImage->lockForbidden = drawToVideoMemory;
    screenImage->useVideoMemory = drawToVideoMemory;
    screenImage->SetTransparencyFlags(false, false);
}

}  // namespace Pyxa
