#pragma once
// Test double of the 3D device: records every call (with a copy of each
// vertex stream) and passes it on to the device it wraps, or answers success
// itself when it wraps none.  A test can make chosen calls fail.
// ScopedD3DRecorder installs it, through the stand-in's wrapDevice hook,
// around every device made while it lives.  Header only.

#include <functional>
#include <string>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw_config.h"

namespace platform::testing {

struct D3DCall {
    explicit D3DCall(std::string n, std::uint32_t a_ = 0, std::uint32_t b_ = 0, std::uint32_t c_ = 0)
        : name(std::move(n)), a(a_), b(b_), c(c_) {}

    std::string name;  // the method's name, e.g. "DrawPrimitive"
    // Its integer arguments in order (state, value; stage, state, value; type, format, flags).
    std::uint32_t a = 0, b = 0, c = 0;
    IDirectDrawSurface7* surface = nullptr;  // SetTexture, SetRenderTarget
    std::vector<D3DScreenVertex> vertices;   // DrawPrimitive
};

class RecordingD3DDevice final : public IDirect3DDevice7 {
public:
    // Takes over the caller's reference on inner (may be null).
    explicit RecordingD3DDevice(IDirect3DDevice7* inner) : inner_(inner) {}

    std::vector<D3DCall> calls;
    // Asked before each call is passed on; a failure code is returned instead.
    std::function<HRESULT(const D3DCall&)> fail;

    HRESULT QueryInterface(const IID& iid, void** out) override {
        return inner_ != nullptr ? inner_->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        const std::uint32_t left = --refs_;
        if (left == 0) {
            if (inner_ != nullptr) inner_->Release();
            delete this;
        }
        return left;
    }

    HRESULT GetCaps(D3DDEVICEDESC7* out) override {
        return Pass(D3DCall{"GetCaps"}, [&] { return inner_->GetCaps(out); });
    }
    HRESULT EnumTextureFormats(D3DEnumPixelFormatsCallback callback, void* context) override {
        return Pass(D3DCall{"EnumTextureFormats"}, [&] { return inner_->EnumTextureFormats(callback, context); });
    }
    HRESULT SetViewport(D3DVIEWPORT7* viewport) override {
        D3DCall call{"SetViewport"};
        if (viewport != nullptr) call.a = viewport->width, call.b = viewport->height;
        return Pass(call, [&] { return inner_->SetViewport(viewport); });
    }
    HRESULT Clear(std::uint32_t count, D3DRECT* rects, std::uint32_t flags, std::uint32_t colour, float z,
                  std::uint32_t stencil) override {
        return Pass(D3DCall{"Clear", flags, colour}, [&] { return inner_->Clear(count, rects, flags, colour, z, stencil); });
    }
    HRESULT SetRenderTarget(IDirectDrawSurface7* target, std::uint32_t flags) override {
        D3DCall call{"SetRenderTarget"};
        call.surface = target;
        return Pass(call, [&] { return inner_->SetRenderTarget(target, flags); });
    }
    HRESULT BeginScene() override {
        return Pass(D3DCall{"BeginScene"}, [&] { return inner_->BeginScene(); });
    }
    HRESULT EndScene() override {
        return Pass(D3DCall{"EndScene"}, [&] { return inner_->EndScene(); });
    }
    HRESULT SetRenderState(std::uint32_t state, std::uint32_t value) override {
        return Pass(D3DCall{"SetRenderState", state, value}, [&] { return inner_->SetRenderState(state, value); });
    }
    HRESULT SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) override {
        return Pass(D3DCall{"SetTextureStageState", stage, state, value},
                    [&] { return inner_->SetTextureStageState(stage, state, value); });
    }
    HRESULT SetTexture(std::uint32_t stage, IDirectDrawSurface7* texture) override {
        D3DCall call{"SetTexture", stage};
        call.surface = texture;
        return Pass(call, [&] { return inner_->SetTexture(stage, texture); });
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t vertexFormat, void* vertices, std::uint32_t count,
                          std::uint32_t flags) override {
        D3DCall call{"DrawPrimitive", static_cast<std::uint32_t>(type), vertexFormat, flags};
        const auto* v = static_cast<const D3DScreenVertex*>(vertices);
        if (v != nullptr) call.vertices.assign(v, v + count);
        return Pass(call, [&] { return inner_->DrawPrimitive(type, vertexFormat, vertices, count, flags); });
    }

    // The recorded calls of one name.
    std::vector<D3DCall> Named(const std::string& name) const {
        std::vector<D3DCall> out;
        for (const D3DCall& call : calls)
            if (call.name == name) out.push_back(call);
        return out;
    }

private:
    ~RecordingD3DDevice() = default;

    template <typename Call>
    HRESULT Pass(const D3DCall& call, Call forward) {
        calls.push_back(call);
        if (fail) {
            const HRESULT refused = fail(call);
            if (FAILED(refused)) return refused;
        }
        return inner_ != nullptr ? forward() : D3D_OK;
    }

    std::uint32_t refs_ = 1;
    IDirect3DDevice7* inner_;
};

// Wraps every device made while it lives in a RecordingD3DDevice; last() is
// the latest one (devices are kept alive by their users, not by this).
class ScopedD3DRecorder {
public:
    ScopedD3DRecorder() {
        config_->wrapDevice = [this](IDirect3DDevice7* made) {
            last_ = new RecordingD3DDevice(made);
            if (fail_) last_->fail = fail_;
            return static_cast<IDirect3DDevice7*>(last_);
        };
    }
    RecordingD3DDevice* last() const { return last_; }
    // Failure rule given to every device made from now on (and the latest).
    void SetFailure(std::function<HRESULT(const D3DCall&)> fail) {
        fail_ = std::move(fail);
        if (last_ != nullptr) last_->fail = fail_;
    }

private:
    ddraw::ScopedDDrawConfig config_;
    RecordingD3DDevice* last_ = nullptr;
    std::function<HRESULT(const D3DCall&)> fail_;
};

}  // namespace platform::testing
