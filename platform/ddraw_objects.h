/*
 * Declares the clipper, which holds a window handle, and the palette, which holds 256 colours
 * inside the object; both live and die by their reference counts.
 */
#pragma once
// Internal to the DirectDraw stand-in: the clipper and the palette.

#include "platform/ddraw.h"

namespace platform::ddraw {

class Clipper final : public IDirectDrawClipper {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override;
    std::uint32_t AddRef() override { return refs_.Add(); }
    std::uint32_t Release() override;
    HRESULT SetHWnd(std::uint32_t flags, DDWindow window) override;

    DDWindow Window() const { return window_; }

private:
    // Private, so outside code cannot delete a clipper or put one on the stack; its life ends
    // through Release.
    ~Clipper() = default;
    platform::RefCount refs_;
    DDWindow window_ = nullptr;
};

class Palette final : public IDirectDrawPalette {
public:
    explicit Palette(const PALETTEENTRY* entries);
    HRESULT QueryInterface(const IID& iid, void** out) override;
    std::uint32_t AddRef() override { return refs_.Add(); }
    std::uint32_t Release() override;
    HRESULT GetEntries(std::uint32_t flags, std::uint32_t base, std::uint32_t count, PALETTEENTRY* out) override;
    HRESULT SetEntries(std::uint32_t flags, std::uint32_t base, std::uint32_t count, const PALETTEENTRY* in) override;

    // Points into the object itself: valid only while the palette lives, and later SetEntries
    // calls show through it.
    const PALETTEENTRY* Entries() const { return entries_; }

private:
    ~Palette() = default;
    platform::RefCount refs_;
    PALETTEENTRY entries_[256];
};

}  // namespace platform::ddraw
