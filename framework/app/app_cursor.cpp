// Cursors: system shapes by number, the two built-in hands, custom images.

#include <array>
#include <cstdint>
#include <vector>

#include "framework/app/pyxa_app_base.h"
#include "framework/graphics/dd_interface.h"

namespace Pyxa {

using namespace platform;

namespace {

constexpr int kCursorSide = 32;

struct Box {
    int x, y, w, h;
};

// A 32 x 32 monochrome cursor: the union of the boxes in white, outlined in
// black, transparent elsewhere.  Returns the AND mask then the XOR mask.
std::array<std::vector<std::uint8_t>, 2> HandMasks(const std::vector<Box>& boxes) {
    bool white[kCursorSide][kCursorSide] = {};
    for (const Box& b : boxes) {
        // Boxes must lie inside the 32 x 32 grid, because the loops write to it without clipping.
        // Overlapping boxes simply merge.
        for (int y = b.y; y < b.y + b.h; ++y) {
            for (int x = b.x; x < b.x + b.w; ++x) white[y][x] = true;
        }
    }
    // One bit per pixel gives 4 bytes a row, and 32 rows make 128 bytes per mask.
    constexpr size_t kBytes = kCursorSide / 8 * kCursorSide;
    // An AND bit of 1 with an XOR bit of 0 leaves the screen pixel as it is, so everything starts
    // out transparent.
    std::array<std::vector<std::uint8_t>, 2> masks{std::vector<std::uint8_t>(kBytes, 0xFF),
                                                   std::vector<std::uint8_t>(kBytes, 0x00)};
    for (int y = 0; y < kCursorSide; ++y) {
        for (int x = 0; x < kCursorSide; ++x) {
            bool outline = false;
            // A pixel that is not white becomes outline when one of its eight neighbours is white.
            // For a white pixel the loop ends at once, and neighbours beyond the edge are skipped.
            for (int dy = -1; dy <= 1 && !white[y][x]; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < kCursorSide && ny < kCursorSide && white[ny][nx]) outline = true;
                }
            }
            if (!white[y][x] && !outline) continue;
            // The leftmost pixel is the highest bit of its byte. For x = 11, y = 4 the byte is 16
            // + 1 = 17 and the bit is 0x80 >> 3 = 0x10.
            const size_t byte = static_cast<size_t>(y * kCursorSide / 8 + x / 8);
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            masks[0][byte] = static_cast<std::uint8_t>(masks[0][byte] & ~bit);  // painted
            if (white[y][x]) masks[1][byte] = static_cast<std::uint8_t>(masks[1][byte] | bit);
        }
    }
    return masks;
}

// A hand pointing upwards with the index finger; the tip is at (11, 4).
const std::vector<Box> kPointingHand = {
    {10, 4, 3, 10}, {13, 11, 3, 4}, {16, 12, 3, 4}, {19, 13, 2, 4}, {7, 14, 14, 9}, {4, 16, 3, 4}, {9, 23, 10, 4},
};
// An open hand, all fingers up, around (15, 10).
const std::vector<Box> kOpenHand = {
    {8, 6, 3, 9}, {12, 3, 3, 11}, {16, 3, 3, 11}, {20, 6, 3, 9}, {4, 13, 3, 6}, {6, 16, 2, 4}, {8, 14, 15, 10},
    {10, 24, 11, 4},
};

}  // namespace

void PyxaAppBase::CreateBuiltInCursors() {
    // Releasing the previous pair first lets this be called again without leaking cursor handles.
    DestroyBuiltInCursors();
    const auto pointing = HandMasks(kPointingHand);
    const auto open = HandMasks(kOpenHand);
    WindowSystem& windows = Windows();
    builtInCursors[0] = windows.CreateCursor(11, 4, kCursorSide, kCursorSide, pointing[0].data(), pointing[1].data());
    builtInCursors[1] = windows.CreateCursor(15, 10, kCursorSide, kCursorSide, open[0].data(), open[1].data());
}

void PyxaAppBase::DestroyBuiltInCursors() {
    for (CursorHandle& cursor : builtInCursors) {
        if (cursor != 0) Windows().DestroyCursor(cursor);
        // A zero handle makes a second call harmless and tells ApplyCursor that the hand is not
        // available.
        cursor = 0;
    }
}

void PyxaAppBase::SetCursor(int number) {
    // The number is stored even when there is no display yet; a later ApplyCursor picks it up.
    cursorNumber = number;
    ApplyCursor();
}

void PyxaAppBase::SetCustomCursors(bool on) {
    customCursors = on;
    ApplyCursor();
}

// Works out the cursor afresh from the current state, so it must run after a change to anything it
// reads. A crash or a mouse outside the window comes first, then a custom image, then the shape
// for the number.
void PyxaAppBase::ApplyCursor() {
    if (!display) return;
    WindowSystem& windows = Windows();
    if (crashed || !mouseInWindow) {
        windows.SetCursor(windows.LoadCursor(IDC_ARROW));
        return;
    }
    const int n = cursorNumber;
    // The range is checked before indexing, so a number outside the table is allowed and ends as
    // the arrow in the default case below.
    Image* image = n >= 0 && n < kCursorCount ? cursorImages[n] : nullptr;
    // Number 12 uses its image even while custom cursors are off; without an image it hides the
    // cursor below.
    if (image != nullptr && (customCursors || n == 12)) {
        if (display->SetCursorImage(image)) redrawForced = true;
        // The system cursor is removed while the display has a cursor image, so that two cursors
        // do not show at once.
        windows.SetCursor(0);
        systemCursorVisible = false;
        return;
    }
    CursorHandle cursor = 0;
    switch (n) {
        case 1: cursor = builtInCursors[0]; break;
        case 2: cursor = builtInCursors[1]; break;
        case 3: cursor = windows.LoadCursor(IDC_IBEAM); break;
        case 4: cursor = windows.LoadCursor(IDC_NO); break;
        case 5: cursor = windows.LoadCursor(IDC_SIZEALL); break;
        case 6: cursor = windows.LoadCursor(IDC_SIZENESW); break;
        case 7: cursor = windows.LoadCursor(IDC_SIZENS); break;
        case 8: cursor = windows.LoadCursor(IDC_SIZENWSE); break;
        case 9: cursor = windows.LoadCursor(IDC_SIZEWE); break;
        case 10: cursor = windows.LoadCursor(IDC_WAIT); break;
        case 11:
        case 12: cursor = 0; break;  // hidden
        default: cursor = windows.LoadCursor(IDC_ARROW); break;
    }
    // Without the built-in hands (before Init) the arrow stands in.
    if ((n == 1 || n == 2) && cursor == 0) cursor = windows.LoadCursor(IDC_ARROW);
    windows.SetCursor(cursor);
    if (display->SetCursorImage(nullptr)) redrawForced = true;
    systemCursorVisible = true;
}

}  // namespace Pyxa
