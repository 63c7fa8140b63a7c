// DDInterface: presenting frames, the software cursor and the hardware 3D decision.

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/d3d_tester.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/display_host.h"
#include "framework/graphics/graphics.h"
#include "platform/clock.h"
#include "platform/ddraw_config.h"

namespace Pyxa {
namespace {

// Longest wait for the beam, in milliseconds.
constexpr std::uint32_t kScanLineWait = 200;

// Rect holds a size, while RECT holds edges with right and bottom just past the last pixel:
// Rect(107, 0, 1066, 800) becomes {107, 0, 1173, 800}.
RECT ToRECT(const Rect& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }

}  // namespace

bool DDInterface::Redraw(const Rect* rect) {
    CriticalSectionGuard guard(&lock);
    if (!initialised) return false;
    if (is3D) {
        // A pending Direct3D error ends 3D mode and gives up this frame; later calls skip this
        // block and go straight to presenting.
        if (!d3d->LastError().empty()) {
            is3D = false;
            return false;
        }
        d3d->EndScene();
    }

    RECT source, dest;
    // A partial rectangle serves as both source and destination, which fits only an unscaled
    // picture. With aspect correction the whole draw surface goes to presentRect.
    if (rect != nullptr && !aspectCorrected) {
        source = dest = ToRECT(*rect);
    } else {
        dest = ToRECT(presentRect);
        source = RECT{0, 0, width, height};
    }
    int originX = 0, originY = 0;
    ClientOrigin(&originX, &originY);
    // The primary surface covers the whole screen, so the client rectangle must be moved by the
    // client origin first.
    OffsetRect(&dest, originX, originY);

    DDBLTFX fx;
    if (aspectCorrected) fx.effects = DDBLTFX_ARITHSTRETCHY;

    const char* context = nullptr;
    HRESULT result = DD_OK;
    if (windowed) {
        context = "Redraw Windowed";
        result = PresentWindowed(source, dest, &fx);
    } else if (!application->NoFlipOverride() && application->PageFlip()) {
        context = "Redraw FullScreen Flip";
        // With drawToVideoMemory on, the frame is already in the back buffer and needs no copy.
        if (!drawToVideoMemory) backBuffer->Blt(&dest, drawSurface, &source, DDBLT_WAIT, &fx);
        drawnCursorX = cursorX;
        drawnCursorY = cursorY;
        DrawCursor(backBuffer, true);
        result = primary->Flip(nullptr, DDFLIP_WAIT);
    } else {
        context = "Redraw FullScreen Blt";
        result = primary->Blt(&dest, drawSurface, &source, DDBLT_WAIT, &fx);
    }
    return !CheckResult(context, result);
}

HRESULT DDInterface::PresentWindowed(RECT source, RECT dest, DDBLTFX* fx) {
    const bool hardVSync = application->WaitForVSync() && !application->SoftVSync();
    // DrawCursor and RestoreCursorArea both work from this stored position, so the pixels put back
    // after the blit are those saved before it.
    drawnCursorX = cursorX;
    drawnCursorY = cursorY;
    if (drawToVideoMemory) {
        if (hardVSync) directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
        DrawCursor(backBuffer, true);
        return primary->Blt(&dest, backBuffer, &source, DDBLT_WAIT, fx);
    }
    DrawCursor(drawSurface, false);
    HRESULT result = DD_OK;
    bool presented = false;
    if (hardVSync) {
        // Three failed split blits in a row end the attempts. From then on each frame waits for
        // the vertical blank and is copied whole.
        if (splitBlitFailures < 3) {
            presented = SplitBlit(source, dest, fx, &result);
        } else {
            directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
        }
    }
    if (!presented) result = primary->Blt(&dest, drawSurface, &source, DDBLT_WAIT, fx);
    if (cursorDrawn) RestoreCursorArea(drawSurface);
    return result;
}

bool DDInterface::SplitBlit(const RECT& source, const RECT& dest, DDBLTFX* fx, HRESULT* result) {
    const int screenHeight = platform::ddraw::GetDesktopMode().height;
    const int half = application->AppHeight() / 2;
    const int split = dest.top + half;
    const int limit = dest.top + application->AppHeight();

    // Wait until the beam has been seen above the split line and then passes it.
    const std::uint32_t start = platform::GetTickCount();
    bool seen = false;
    bool ready = false;
    std::uint32_t line = 0;
    while (platform::GetTickCount() - start < kScanLineWait) {
        const HRESULT hr = directDraw->GetScanLine(&line);
        if (SUCCEEDED(hr)) {
            const int scanLine = static_cast<int>(line);
            if (split - scanLine > 0 && scanLine < screenHeight) {
                seen = true;
                continue;
            }
        } else if (hr != DDERR_VERTICALBLANKINPROGRESS) {
            // Any other error means the scan line cannot be read, so waiting longer is pointless.
            break;
        }
        // A beam already below the split on entry does not count, since it could wrap into the top
        // half during the copy. A vertical blank counts as having passed the split.
        if (seen) {
            ready = true;
            break;
        }
    }
    if (!ready) {
        ++splitBlitFailures;
        directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
        return false;
    }

    RECT topSource{source.left, source.top, source.right, half};
    RECT topDest{dest.left, dest.top, dest.right, split};
    primary->Blt(&topDest, drawSurface, &topSource, DDBLT_WAIT, fx);
    // Only failures in a row add up to the limit.
    splitBlitFailures = 0;
    // Then wait for the beam to pass the bottom (or wrap), but never forever.
    const std::uint32_t waitStart = platform::GetTickCount();
    std::uint32_t previous = line;
    while (platform::GetTickCount() - waitStart < kScanLineWait) {
        if (FAILED(directDraw->GetScanLine(&line))) continue;
        // A reading lower than the last one means the beam has wrapped: with a limit of 600, 500
        // keeps waiting, while 600, or 10 after 500, ends the loop.
        if (line < previous || limit - static_cast<int>(line) < 1) break;
        previous = line;
    }
    RECT bottomSource{source.left, half, source.right, source.bottom};
    RECT bottomDest{dest.left, split, dest.right, dest.bottom};
    *result = primary->Blt(&bottomDest, drawSurface, &bottomSource, DDBLT_WAIT, fx);
    return true;
}

// Saves the pixels under the cursor in oldCursorArea, then draws the cursor image centred on the
// stored position. With offset set, the client origin is added to the place on the surface.
void DDInterface::DrawCursor(IDirectDrawSurface* surface, bool offset) {
    if (cursorImage == nullptr || primary == nullptr) {
        cursorDrawn = false;
        return;
    }
    DDSURFACEDESC primaryDesc;
    primary->GetSurfaceDesc(&primaryDesc);
    const Rect area(drawnCursorX - cursorAreaWidth / 2, drawnCursorY - cursorAreaHeight / 2, cursorAreaWidth,
                    cursorAreaHeight);
    Rect part = Rect::Intersection(presentRect, area);
    // How much of the area was cut off at its left and top. With a 64-pixel area, a presentRect
    // starting at 0 and the cursor at x = 10, the area starts at -22, so dx is 22 and 42 columns
    // remain.
    int dx = part.x - area.x;
    int dy = part.y - area.y;
    if (offset) {
        int originX = 0, originY = 0;
        ClientOrigin(&originX, &originY);
        part.x += originX;
        part.y += originY;
    }
    DDBLTFX fx;
    RECT from = ToRECT(part);
    RECT to{dx, dy, dx + part.width, dy + part.height};
    HRESULT hr = oldCursorArea->Blt(&to, surface, &from, DDBLT_WAIT, &fx);
    // The copy can fail when the part reaches past the surface, as with a window partly off the
    // screen. It is tried again clipped to the primary's size, with dx and dy moved by what was
    // cut.
    if (FAILED(hr)) {
        const Rect clipped = Rect::Intersection(
            part, Rect(0, 0, static_cast<int>(primaryDesc.width), static_cast<int>(primaryDesc.height)));
        dx += clipped.x - part.x;
        dy += clipped.y - part.y;
        part = clipped;
        from = ToRECT(part);
        to = RECT{dx, dy, dx + part.width, dy + part.height};
        hr = oldCursorArea->Blt(&to, surface, &from, DDBLT_WAIT, &fx);
    }
    // Tells RestoreCursorArea whether oldCursorArea holds pixels of this frame; without it, old
    // pixels could be pasted into the picture.
    cursorDrawn = SUCCEEDED(hr);
    if (surface == drawSurface && !is3D) {
        Graphics g(screenImage.get());
        g.DrawImage(cursorImage, area.x + (cursorAreaWidth - cursorImage->GetWidth()) / 2,
                    area.y + (cursorAreaHeight - cursorImage->GetHeight()) / 2);
    } else {
        // The cursor is drawn over a copy of the background in newCursorArea, and the surface then
        // receives the finished block in one blit.
        newCursorArea->Blt(&to, oldCursorArea, &to, DDBLT_WAIT, &fx);
        Graphics g(newCursorImage.get());
        g.DrawImage(cursorImage, (cursorAreaWidth - cursorImage->GetWidth()) / 2,
                    (cursorAreaHeight - cursorImage->GetHeight()) / 2);
        surface->Blt(&from, newCursorArea, &to, DDBLT_WAIT, &fx);
    }
}

void DDInterface::RestoreCursorArea(IDirectDrawSurface* surface) {
    if (!cursorDrawn || primary == nullptr) return;
    const Rect area(drawnCursorX - cursorAreaWidth / 2, drawnCursorY - cursorAreaHeight / 2, cursorAreaWidth,
                    cursorAreaHeight);
    const Rect part = Rect::Intersection(Rect(0, 0, width, height), area);
    RECT from{part.x - area.x, part.y - area.y, part.x - area.x + part.width, part.y - area.y + part.height};
    RECT to = ToRECT(part);
    DDBLTFX fx;
    surface->Blt(&to, oldCursorArea, &from, DDBLT_WAIT, &fx);
    cursorDrawn = false;
}

// Runs the test at most once per display, because the tester is kept and its presence ends later
// calls at once.
bool DDInterface::DecideHardware3D(DDWindow testWindow) {
    if (tester != nullptr || application == nullptr ||
        !(application->Test3DRequested() || application->Automatic3D())) {
        return false;
    }
    tester = std::make_unique<D3DTester>();
    tester->SetVideoMemory(application->MinVideoMemoryFor3D(), application->RecommendedVideoMemoryFor3D());
    tester->applicationKey = application->RegistryKey();
    tester->RunTest(testWindow, directDraw7);
    if (application->Automatic3D() && tester->failureReason.empty() && tester->warning.empty()) is3D = true;
    if (!tester->failureReason.empty()) is3D = false;
    // A failure turns 3D off in any case. A warning does so only while the tester's fresh flag is
    // set; otherwise it leaves is3D as it was, so an earlier Set3D(true) stands.
    if (tester->fresh && (!tester->failureReason.empty() || !tester->warning.empty())) is3D = false;
    return true;
}

}  // namespace Pyxa
