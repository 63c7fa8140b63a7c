#pragma once
// What the overlays need of the engine application: the screen size, the
// game and visible areas, the update counter, the mouse, the picture folder,
// image loading and the display images are made on.  The engine application
// installs itself with SetEngineHost; until then (and in tests that install
// nothing) the defaults here answer as the engine does before its display is
// set up: a 640 x 480 screen, no mouse, images loaded from files with no
// display.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/math/kr_rect.h"

namespace Pyxa {
class DDImage;
class DDInterface;
}  // namespace Pyxa

class EngineHost {
public:
    virtual ~EngineHost() = default;

    virtual int ScreenWidth() const { return 640; }
    virtual int ScreenHeight() const { return 480; }
    // The area overlays draw in; {0, 0, 640, 480} before set-up.
    virtual KrRect GameArea() const { return KrRect{0, 0, 640, 480}; }
    // The part of the game area shown to the player; {0, 0, 640, 480} before set-up.
    virtual KrRect VisibleArea() const { return KrRect{0, 0, 640, 480}; }
    // The count of engine updates (the frame clock).
    virtual std::uint32_t FrameCounter() const;
    // The mouse in game coordinates; false while there is none to report
    // (no focus, outside the window).
    virtual bool GetMousePos(int* x, int* y) const { return false; }

    // The program's root folder with its trailing separator.
    virtual std::string RootDir() const;
    // A relative picture name becomes root + "Pictures\" + name; any other
    // name (the empty one too) comes back unchanged.
    virtual std::string GetPicturePath(const std::string& name) const;

    // The display new overlay images are made on (none before set-up).
    virtual Pyxa::DDInterface* Display() const { return nullptr; }
    virtual bool IsHardware3DOn() const { return false; }
    // The colour file combined with the alpha file (an empty name stands for
    // none), or null when the file cannot be read.
    virtual std::unique_ptr<Pyxa::DDImage> LoadImageWithAlpha(const std::string& colourPath,
                                                             const std::string& alphaPath);
};

// The installed host, or the built-in defaults.
EngineHost& GetEngineHost();
// Installs host (null: the defaults again).  The host must outlive its
// installation.  Overlays read the game area again at their next draw.
void SetEngineHost(EngineHost* host);

// Counts the installations: what was read from one host is read again once
// this has moved on.
std::uint32_t EngineHostGeneration();

// Installs a host for the lifetime of the object (tests).
class ScopedEngineHost {
public:
    explicit ScopedEngineHost(EngineHost* host) { SetEngineHost(host); }
    ~ScopedEngineHost() { SetEngineHost(nullptr); }
    ScopedEngineHost(const ScopedEngineHost&) = delete;
    ScopedEngineHost& operator=(const ScopedEngineHost&) = delete;
};
