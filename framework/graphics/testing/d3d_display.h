#pragma once
// Test fixture for the 3D path: a windowed display on the stand-ins, in
// hardware 3D mode (or not), whose images register with a real image set,
// optionally with every 3D device call recorded.  Header only; the
// benchmarks use it too.

#include <memory>
#include <vector>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/display_image_set.h"
#include "framework/graphics/testing/fake_display_host.h"
#include "platform/ddraw_config.h"
#include "platform/ddraw_present.h"
#include "platform/testing/recording_d3d_device.h"

namespace Pyxa::testing {

class D3DDisplay {
public:
    D3DDisplay(int width, int height, bool threeD, bool record = false) {
        if (record) recorder_ = std::make_unique<platform::testing::ScopedD3DRecorder>();
        config_->desktopWidth = width;
        config_->desktopHeight = height;
        host_.width = width;
        host_.height = height;
        host_.imageHost = &images_;
        images_.SetDisplay(&display_);
        display_.Set3D(threeD);
        result_ = display_.Init(nullptr, true);
    }
    ~D3DDisplay() { images_.SetDisplay(nullptr); }

    bool Ready() const { return result_ == DDInterface::RESULT_OK; }
    int Result() const { return result_; }
    DDInterface& Display() { return display_; }
    D3DInterface& D3D() { return *display_.GetD3D(); }
    FakeDisplayHost& Host() { return host_; }
    platform::ddraw::ScopedDDrawConfig& Config() { return config_; }
    platform::testing::ScopedD3DRecorder* Recorder() { return recorder_.get(); }
    platform::testing::RecordingD3DDevice* Device() { return recorder_ ? recorder_->last() : nullptr; }

    // An image of the given pixels on this display.
    std::unique_ptr<DDImage> Image(int width, int height, const std::vector<uint32_t>& pixels) {
        auto image = std::make_unique<DDImage>(&display_);
        image->SetBits(pixels.data(), width, height, true);
        return image;
    }
    std::unique_ptr<DDImage> Filled(int width, int height, uint32_t argb) {
        return Image(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), argb));
    }

    // The draw surface as 0xAARRGGBB (channels' low bits zero), read after
    // the frame is ended.
    std::vector<uint32_t> Frame() {
        display_.GetD3D()->EndScene();
        return platform::ddraw::ReadSurface(display_.GetDrawSurface()).pixels;
    }

private:
    std::unique_ptr<platform::testing::ScopedD3DRecorder> recorder_;
    platform::ddraw::ScopedDDrawConfig config_;
    FakeDisplayHost host_;
    DisplayImageSet images_;
    DDInterface display_{&host_};
    int result_ = -1;
};

}  // namespace Pyxa::testing
