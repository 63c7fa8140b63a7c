#pragma once
// The image set of an application that draws through a DDInterface: the
// images registered with it, and the display's pixel format, 3D state and
// texture copies of their pixels.  Applications and tools hold one and hand
// it to their images; it is safe to use from the loading thread.

#include <mutex>
#include <set>

#include "framework/graphics/image_host.h"

namespace Pyxa {

class DDInterface;

class DisplayImageSet : public ImageHost {
public:
    // The display the images draw on; null while there is none.
    void SetDisplay(DDInterface* display) { display_ = display; }
    DDInterface* Display() const { return display_; }
    size_t Count() const;

    void RegisterImage(MemoryImage* image) override;
    void UnregisterImage(MemoryImage* image) override;
    void ReleaseTextures(MemoryImage* image) override;
    const NativeDisplay* GetDisplay() const override;
    bool IsHardware3DOn() const override;
    bool ReadBitsFromTextures(MemoryImage* image) override;
    bool TextureHoldsPixels(const MemoryImage* image) const override;

private:
    DDInterface* display_ = nullptr;
    mutable std::mutex mutex_;
    std::set<MemoryImage*> images_;
};

}  // namespace Pyxa
