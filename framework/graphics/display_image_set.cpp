/*
 * Keeps the set of registered images under a mutex and forwards texture and format questions to
 * the current display. Without a display, the queries answer null or false and releasing textures
 * does nothing.
 */
#include "framework/graphics/display_image_set.h"

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_interface.h"

namespace Pyxa {

size_t DisplayImageSet::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return images_.size();
}

void DisplayImageSet::RegisterImage(MemoryImage* image) {
    std::lock_guard<std::mutex> lock(mutex_);
    images_.insert(image);
}

void DisplayImageSet::UnregisterImage(MemoryImage* image) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        images_.erase(image);
    }
    // Runs after the lock's scope ends, so the display is not called while the non-recursive mutex
    // is held.
    ReleaseTextures(image);
}

void DisplayImageSet::ReleaseTextures(MemoryImage* image) {
    if (display_ != nullptr) display_->ReleaseTextures(image);
}

const NativeDisplay* DisplayImageSet::GetDisplay() const { return display_; }

bool DisplayImageSet::IsHardware3DOn() const { return display_ != nullptr && display_->Is3D(); }

bool DisplayImageSet::ReadBitsFromTextures(MemoryImage* image) {
    return display_ != nullptr && display_->GetD3D() && display_->GetD3D()->ReadBitsFromTextures(image);
}

bool DisplayImageSet::TextureHoldsPixels(const MemoryImage* image) const {
    // Asks about the image alone, so it needs no display.
    return D3DInterface::TexturesHoldPixels(image);
}

}  // namespace Pyxa
