// The software 3D device and the Direct3D object that makes it.

#include "platform/d3d_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d_raster.h"
#include "platform/d3d_recorded_frame.h"
#include "platform/d3d_wide_textures.h"
#include "platform/ddraw_config.h"
#include "platform/ddraw_objects.h"
#include "platform/ddraw_surface.h"
#include "platform/pending_draws.h"
#include "platform/raster_workers.h"

// Implements a software Direct3D 7 device that draws into the memory of a DirectDraw surface. The
// setters only store state; each clear or draw call works out the target's memory and clip afresh,
// then either rasterises at once, when the device has one thread, or adds to a recorded frame.
// Settle plays that recording, and runs at the end of a scene, on a change of render target, on
// destruction and through the list of pending draws. A small factory object checks the surface and
// makes the device.
const IID IID_IDirect3D7 = {0xF5049E77u, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
const IID IID_IDirect3DHALDevice = {0x84E63DE0u, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};

namespace platform::d3d {

// Gives the masks for a texture code. Any code outside the first three becomes the 8-bit palette
// format, so an unknown code isn't reported. R5G6B5 uses all 16 bits for colour (5 + 6 + 5), so it
// alone of the masked formats has no alpha flag.
DDPIXELFORMAT TexturePixelFormat(std::uint32_t code) {
    DDPIXELFORMAT f;
    switch (code) {
        case ddraw::kTextureA8R8G8B8:
            f.flags = DDPF_RGB | DDPF_ALPHAPIXELS;
            f.bitCount = 32;
            f.alphaMask = 0xFF000000u, f.redMask = 0xFF0000, f.greenMask = 0xFF00, f.blueMask = 0xFF;
            break;
        case ddraw::kTextureA4R4G4B4:
            f.flags = DDPF_RGB | DDPF_ALPHAPIXELS;
            f.bitCount = 16;
            f.alphaMask = 0xF000, f.redMask = 0x0F00, f.greenMask = 0x00F0, f.blueMask = 0x000F;
            break;
        case ddraw::kTextureR5G6B5:
            f.flags = DDPF_RGB;
            f.bitCount = 16;
            f.redMask = 0xF800, f.greenMask = 0x07E0, f.blueMask = 0x001F;
            break;
        default:
            f.flags = DDPF_RGB | DDPF_PALETTEINDEXED8;
            f.bitCount = 8;
            break;
    }
    return f;
}

namespace {

using ddraw::Surface;


// Swaps the reference a slot owns. The new object is taken before the old one is let go: if both
// are the same object and the slot held its last reference, the other order would destroy it.
// Either side may be null.
template <typename T>
void Hold(T*& slot, T* object) {
    if (object != nullptr) object->AddRef();
    if (slot != nullptr) slot->Release();
    slot = object;
}

// The threads a device draws its frames with: the switch, else
// "KR_RASTER_THREADS", else one per core.
int DrawingThreads() {
    // Only a positive count is a choice; zero or less falls through to the environment.
    if (const int chosen = ddraw::CurrentConfig().rasterThreads; chosen > 0) return chosen;
    // atoi gives 0 for text that doesn't begin with a number, so "abc" and "0" both fall through
    // to the core count, while "4x" counts as 4.
    if (const char* text = std::getenv("KR_RASTER_THREADS"); text != nullptr && std::atoi(text) > 0)
        return std::atoi(text);
    return UsableCores();
}

// A frame whose draws cover fewer pixels than this many times its target's
// (the rectangles round its draws, summed) is drawn on one thread: waking
// the others costs more processor time than they save.  Measured at
// 800 x 600: the title at rest covers 2.4 to 6.5 screens a frame and costs
// twice the processor time in bands; the busiest play frame covers 11
// screens and costs about 1.2 times.
constexpr std::int64_t kLeastBandedScreens = 8;

// Draws straight into the target (one thread), or records them for the
// frame to be drawn in bands at the next settle.
class D3dDevice final : public IDirect3DDevice7, public ddraw::PendingDraws {
public:
    // threads_ is settled here for the device's life. Only a device that records joins the pending
    // draws, and the destructor makes the same test to leave them.
    explicit D3dDevice(Surface* target) : threads_(DrawingThreads()) {
        if (threads_ > 1) ddraw::AddPendingDraws(this);
        // The cast gives both arguments the same pointer type, which Hold needs to deduce T.
        Hold(target_, static_cast<IDirectDrawSurface7*>(target));
        viewport_.width = static_cast<std::uint32_t>(target->Width());
        viewport_.height = static_cast<std::uint32_t>(target->Height());
        // With blending off (the array starts at zero) and ONE/ZERO factors, a new device
        // overwrites the target.
        renderStates_[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
        renderStates_[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
        renderStates_[D3DRENDERSTATE_CULLMODE] = D3DCULL_NONE;
        stageStates_[D3DTSS_COLOROP] = D3DTOP_MODULATE;
        stageStates_[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
        stageStates_[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        stageStates_[D3DTSS_MINFILTER] = D3DTFN_POINT;
        stageStates_[D3DTSS_MIPFILTER] = D3DTFP_NONE;
        stageStates_[D3DTSS_ADDRESSU] = D3DTADDRESS_CLAMP;
        stageStates_[D3DTSS_ADDRESSV] = D3DTADDRESS_CLAMP;
    }

    HRESULT QueryInterface(const IID&, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return refs_.Add(); }
    // The destructor is private, so an object goes away only here. The count is kept in a local
    // because no member may be read after the delete.
    std::uint32_t Release() override {
        const std::uint32_t left = refs_.Drop();
        if (left == 0) delete this;
        return left;
    }

    HRESULT GetCaps(D3DDEVICEDESC7* out) override {
        if (out == nullptr) return DDERR_INVALIDPARAMS;
        const ddraw::Config& config = ddraw::CurrentConfig();
        *out = D3DDEVICEDESC7{};
        // The limits and flags come from the configuration at each call, not from the rasteriser.
        out->triCaps.textureCaps = config.alphaPaletteTextures ? D3DPTEXTURECAPS_ALPHAPALETTE : 0;
        out->lineCaps = out->triCaps;
        out->minTextureWidth = out->minTextureHeight = config.minTextureSide;
        out->maxTextureWidth = out->maxTextureHeight = config.maxTextureSide;
        out->maxTextureAspectRatio = config.maxTextureAspect;
        return D3D_OK;
    }

    HRESULT EnumTextureFormats(D3DEnumPixelFormatsCallback callback, void* context) override {
        if (callback == nullptr) return DDERR_INVALIDPARAMS;
        // A bit mask of format codes; a format is offered when its bit is set, in the fixed order
        // of the list below.
        const std::uint32_t offered = ddraw::CurrentConfig().textureFormats;
        for (std::uint32_t code : {ddraw::kTextureA8R8G8B8, ddraw::kTextureA4R4G4B4, ddraw::kTextureR5G6B5,
                                   ddraw::kTexturePalette8}) {
            if ((offered & code) == 0) continue;
            DDPIXELFORMAT format = TexturePixelFormat(code);
            // The callback gets a local that is rebuilt for each format, so it must copy what it
            // wants to keep. Cancelling ends the list early but still counts as success.
            if (callback(&format, context) == D3DENUMRET_CANCEL) break;
        }
        return D3D_OK;
    }

    HRESULT SetViewport(D3DVIEWPORT7* viewport) override {
        if (viewport == nullptr) return DDERR_INVALIDPARAMS;
        // Stored as given, even if it reaches past the target; Target cuts it down at each use. A
        // recording needn't be settled here, because each recorded draw is handed the clip of its
        // own call.
        viewport_ = *viewport;
        return D3D_OK;
    }

    HRESULT Clear(std::uint32_t count, D3DRECT* rects, std::uint32_t flags, std::uint32_t colour, float,
                  std::uint32_t) override {
        // Only the colour buffer is cleared; a call that asks for depth or stencil alone succeeds
        // and does nothing. Unlike DrawPrimitive, this also works outside a scene.
        if ((flags & D3DCLEAR_TARGET) == 0) return D3D_OK;
        RasterTarget target;
        if (const HRESULT hr = Target(&target); FAILED(hr)) return hr;
        const auto fill = [&](const RECT& r) {
            // Clears go into the recording along with the draws, so that they keep their place
            // among them.
            if (Recording(target))
                recorded_.Fill(r, colour);
            else
                RasterFill(target, r, colour);
        };
        if (count == 0 || rects == nullptr) {
            fill(target.clip);
            return D3D_OK;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            // Rectangles are cut to the viewport, with right and bottom exclusive. For a viewport
            // at (31, 37) of 250 x 163 the clip is {31, 37, 281, 200}, and a rectangle {5, 19, 90,
            // 141} becomes {31, 37, 90, 141}.
            const RECT r{std::max<std::int32_t>(rects[i].x1, target.clip.left),
                         std::max<std::int32_t>(rects[i].y1, target.clip.top),
                         std::min<std::int32_t>(rects[i].x2, target.clip.right),
                         std::min<std::int32_t>(rects[i].y2, target.clip.bottom)};
            // A rectangle wholly outside the clip comes out empty or inside out and is skipped.
            if (r.left < r.right && r.top < r.bottom) fill(r);
        }
        return D3D_OK;
    }

    HRESULT SetRenderTarget(IDirectDrawSurface7* target, std::uint32_t) override {
        if (target == nullptr || (Surface::From(target)->Caps() & DDSCAPS_3DDEVICE) == 0) return DDERR_INVALIDPARAMS;
        if (ddraw::CurrentConfig().failRenderTarget) return DDERR_SURFACELOST;
        // The recorded draws belong to the old target, and Recording takes a target only when it
        // has none: without this, later draws would go on into the old surface. The viewport is
        // left as it was.
        Settle();
        Hold(target_, target);
        return D3D_OK;
    }

    HRESULT BeginScene() override {
        if (inScene_) return D3DERR_SCENE_IN_SCENE;
        inScene_ = true;
        return D3D_OK;
    }
    HRESULT EndScene() override {
        if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
        inScene_ = false;
        // Settled before the wide copies age, since recorded states may still point at their
        // pixels.
        Settle();
        wideTextures_.Age();
        return D3D_OK;
    }

    HRESULT SetRenderState(std::uint32_t state, std::uint32_t value) override {
        // Keeps the write below inside the array.
        if (state >= kD3DRenderStateCount) return DDERR_INVALIDPARAMS;
        renderStates_[state] = value;
        // The next recorded draw must store a fresh state. Draws already recorded keep the one
        // they were made with.
        stateRecorded_ = false;
        return D3D_OK;
    }
    HRESULT SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) override {
        if (stage != 0 || state >= kD3DStageStateCount) return DDERR_INVALIDPARAMS;
        stageStates_[state] = value;
        stateRecorded_ = false;
        return D3D_OK;
    }
    HRESULT SetTexture(std::uint32_t stage, IDirectDrawSurface7* texture) override {
        // There is a single texture stage, numbered 0.
        if (stage != 0) return DDERR_INVALIDPARAMS;
        // Setting the same texture again keeps the recorded state valid, so runs of draws with one
        // texture share a state.
        if (texture == texture_) return D3D_OK;
        // Null is allowed and means untextured drawing; texelFormat_ then keeps its old value,
        // which State doesn't read without a texture.
        if (texture != nullptr && (Surface::From(texture)->Caps() & DDSCAPS_TEXTURE) == 0) return DDERR_INVALIDPARAMS;
        Hold(texture_, texture);
        stateRecorded_ = false;
        // A surface keeps its pixel format for life.
        if (texture != nullptr) texelFormat_ = ClassifyTexture(Surface::From(texture)->Format());
        return D3D_OK;
    }

    // Checks the call, then hands its primitives to the rasteriser or to the recording. The
    // vertices are already in screen coordinates, so nothing is transformed. A null pointer passes
    // only with a count of zero, which draws nothing.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t vertexFormat, void* vertices, std::uint32_t count,
                          std::uint32_t) override {
        if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
        if (vertexFormat != kD3DScreenVertexFormat) return D3DERR_INVALIDVERTEXFORMAT;
        if (vertices == nullptr && count > 0) return DDERR_INVALIDPARAMS;
        RasterTarget target;
        if (const HRESULT hr = Target(&target); FAILED(hr)) return hr;
        if (type < D3DPT_LINELIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDPRIMITIVETYPE;
        const auto* v = static_cast<const D3DScreenVertex*>(vertices);
        // A texture some device draws into is read after its draws are made.
        if (threads_ > 1 && texture_ != nullptr && (Surface::From(texture_)->Caps() & DDSCAPS_3DDEVICE) != 0)
            ddraw::SettlePendingDraws();
        if (Recording(target)) {
            // Must come before the primitives, which are drawn with the state recorded last.
            RecordState();
            Primitives(type, v, count, RecordedDraws{recorded_, target.clip});
            return D3D_OK;
        }
        // state points at this local, so it has to outlive the Primitives call.
        RasterTexture texture;
        const RasterState state = State(&texture);
        Primitives(type, v, count, ImmediateDraws{target, state});
        // Only after the drawing, because the state may have been reading a wide copy.
        wideTextures_.Forget();
        return D3D_OK;
    }

    // Plays the recording into the target and empties it. With nothing recorded it returns at
    // once, so it may be called at any time, and a second call does no harm. Textures are released
    // only after Play, which may read their pixels.
    void Settle() override {
        if (!recorded_.HasTarget()) return;
        const std::int64_t screen = std::int64_t{recorded_.Target().width} * recorded_.Target().height;
        // For a 320 x 240 target a screen is 76,800 pixels, so the bound is 614,400: a frame that
        // covers less is played on one thread, one that covers that much or more on threads_.
        recorded_.Play(recorded_.AreaDrawn() < kLeastBandedScreens * screen ? 1 : threads_);
        recorded_.Clear();
        // A default id belongs to no running thread, and so stands for no recording.
        recordingThread.store(std::thread::id());
        for (IDirectDrawSurface7* t : heldTextures_) t->Release();
        heldTextures_.clear();
        wideTextures_.Forget();
        // The emptied recording has no state, so the next draw must record one even if nothing was
        // set in between.
        stateRecorded_ = false;
    }

private:
    // The rasteriser's calls, now.
    struct ImmediateDraws {
        // References only: the target and state are locals of DrawPrimitive and outlast the call
        // they serve.
        const RasterTarget& target;
        const RasterState& state;
        void Triangle(const D3DScreenVertex& a, const D3DScreenVertex& b, const D3DScreenVertex& c) const {
            RasterTriangle(target, state, a, b, c);
        }
        void StripQuad(const D3DScreenVertex v[4]) const { RasterStripQuad(target, state, v); }
        void Line(const D3DScreenVertex& a, const D3DScreenVertex& b) const { RasterLine(target, state, a, b); }
    };
    // The same calls, recorded for the frame.
    struct RecordedDraws {
        // Has the same three methods as ImmediateDraws, so Primitives can take either as its
        // template argument.
        RecordedFrame& frame;
        const RECT& clip;
        void Triangle(const D3DScreenVertex& a, const D3DScreenVertex& b, const D3DScreenVertex& c) const {
            frame.Triangle(clip, a, b, c);
        }
        void StripQuad(const D3DScreenVertex v[4]) const { frame.StripQuad(clip, v); }
        void Line(const D3DScreenVertex& a, const D3DScreenVertex& b) const { frame.Line(clip, a, b); }
    };

    // The primitives of a draw call, each handed to draws.
    template <typename Draws>
    static void Primitives(D3DPRIMITIVETYPE type, const D3DScreenVertex* v, std::uint32_t count, const Draws& draws) {
        switch (type) {
            case D3DPT_TRIANGLELIST:
                // Writing i + 2 < count rather than i < count - 2 matters because count is
                // unsigned and may be 0 or 1. Vertices left over are dropped: 7 make two
                // triangles.
                for (std::uint32_t i = 0; i + 2 < count; i += 3) draws.Triangle(v[i], v[i + 1], v[i + 2]);
                return;
            case D3DPT_TRIANGLESTRIP:
                // A strip of four goes on whole, as a quad, instead of as two triangles.
                if (count == 4) {
                    draws.StripQuad(v);
                    return;
                }
                // Each vertex from the third on makes a triangle with the two before it, so 5
                // vertices make three.
                for (std::uint32_t i = 0; i + 2 < count; ++i) draws.Triangle(v[i], v[i + 1], v[i + 2]);
                return;
            case D3DPT_TRIANGLEFAN:
                // All triangles share the first vertex: 4 vertices make (0, 1, 2) and (0, 2, 3).
                for (std::uint32_t i = 1; i + 1 < count; ++i) draws.Triangle(v[0], v[i], v[i + 1]);
                return;
            case D3DPT_LINESTRIP:
                // Lines join neighbours and the strip isn't closed; a closed ring of four corners
                // needs the first repeated, 5 vertices for 4 lines.
                for (std::uint32_t i = 0; i + 1 < count; ++i) draws.Line(v[i], v[i + 1]);
                return;
            case D3DPT_LINELIST:
                // Vertices go in pairs, and an odd last one is dropped.
                for (std::uint32_t i = 0; i + 1 < count; i += 2) draws.Line(v[i], v[i + 1]);
                return;
            default: return;
        }
    }

    // Whether draws into target are recorded (starting a recording when
    // none is under way).
    bool Recording(const RasterTarget& target) {
        if (threads_ <= 1) return false;
        // Only the first draw or clear after a settle sets the target; later ones are taken to
        // have the same. Whatever changes the target has to settle first.
        if (!recorded_.HasTarget()) {
            recorded_.SetTarget(target);
            recordingThread.store(std::this_thread::get_id());
        }
        return true;
    }

    // The draws from here on use the current state.
    void RecordState() {
        // Draws that share a state are recorded after a single copy of it.
        if (stateRecorded_) return;
        RasterTexture texture;
        const RasterState state = State(&texture);
        recorded_.SetState(state);
        if (state.texture != nullptr) {
            texture_->AddRef();  // alive until the frame is drawn
            // One entry and one reference for each textured state recorded, so a texture may be
            // listed several times; Settle releases once per entry.
            heldTextures_.push_back(texture_);
        }
        // A palette's colours may change under the same texture.
        stateRecorded_ = state.texture == nullptr || texelFormat_ != TexelFormat::kPalette8;
    }

    // Draws still recorded are made while the target and textures are held, and only then does the
    // device leave the pending draws and drop its own references.
    ~D3dDevice() {
        if (threads_ > 1) {
            Settle();
            ddraw::RemovePendingDraws(this);
        }
        if (texture_ != nullptr) texture_->Release();
        if (target_ != nullptr) target_->Release();
    }

    // The target's memory inside the viewport; fails while the target is locked.
    HRESULT Target(RasterTarget* out) {
        // Asked of the surface at each call, so the pointer, pitch and lock are current.
        Surface* surface = Surface::From(target_);
        if (surface->Locked()) return DDERR_SURFACEBUSY;
        out->pixels = surface->MutablePixels();
        out->pitch = surface->Pitch();
        out->width = surface->Width();
        out->height = surface->Height();
        out->format = surface->Format();
        // Added in 64 bits because the viewport's fields are unsigned 32-bit: x = 31 with width
        // 0xFFFFFFFF would wrap round to 30, but here gives a large sum that is cut to the
        // target's width below.
        const auto right = static_cast<std::int64_t>(viewport_.x) + viewport_.width;
        const auto bottom = static_cast<std::int64_t>(viewport_.y) + viewport_.height;
        // Both edges are cut to the target. A viewport that starts beyond it gives an empty clip:
        // x = 400, width = 100 on a target 320 wide runs from 320 to 320.
        out->clip = RECT{static_cast<std::int32_t>(std::min<std::int64_t>(viewport_.x, out->width)),
                         static_cast<std::int32_t>(std::min<std::int64_t>(viewport_.y, out->height)),
                         static_cast<std::int32_t>(std::min<std::int64_t>(right, out->width)),
                         static_cast<std::int32_t>(std::min<std::int64_t>(bottom, out->height))};
        return D3D_OK;
    }

    // Turns the stored Direct3D states into what the rasteriser takes. The result may point at the
    // caller's texture argument, which must therefore live as long as the state is used.
    RasterState State(RasterTexture* texture) {
        RasterState state;
        state.blend = renderStates_[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
        state.sourceBlend = renderStates_[D3DRENDERSTATE_SRCBLEND];
        state.destBlend = renderStates_[D3DRENDERSTATE_DESTBLEND];
        // One switch serves both filters: if either is linear, the texture is sampled linearly
        // both ways.
        state.linear = stageStates_[D3DTSS_MAGFILTER] == D3DTFG_LINEAR || stageStates_[D3DTSS_MINFILTER] == D3DTFN_LINEAR;
        state.modulateColour = stageStates_[D3DTSS_COLOROP] == D3DTOP_MODULATE;
        state.modulateAlpha = stageStates_[D3DTSS_ALPHAOP] == D3DTOP_MODULATE;
        // Untextured drawing: state.texture stays unset, which RecordState also uses to tell that
        // there is no texture to hold.
        if (texture_ == nullptr || stageStates_[D3DTSS_COLOROP] == D3DTOP_DISABLE) return state;
        const Surface* surface = Surface::From(texture_);
        texture->pixels = surface->Pixels();
        texture->pitch = surface->Pitch();
        texture->width = surface->Width();
        texture->height = surface->Height();
        texture->format = surface->Format();
        texture->texelFormat = texelFormat_;
        if (texture->texelFormat == TexelFormat::kPalette8) {
            // Read anew each time a state is built, so a palette whose colours changed takes
            // effect at the next draw.
            const auto* palette = static_cast<const ddraw::Palette*>(surface->AttachedPalette());
            for (int i = 0; i < 256; ++i) {
                const PALETTEENTRY e = palette != nullptr ? palette->Entries()[i] : PALETTEENTRY{};
                // The entry's flags byte serves as alpha: flags 0x80, red 0x10, green 0x20, blue
                // 0x30 make 0x80102030.
                texture->palette[i] = static_cast<std::uint32_t>(e.flags) << 24 |
                                      static_cast<std::uint32_t>(e.red) << 16 |
                                      static_cast<std::uint32_t>(e.green) << 8 | e.blue;
            }
        }
        // Surfaces that can be render targets are read from their own pixels instead of a copy.
        const bool widened = texelFormat_ == TexelFormat::kR5G6B5 || texelFormat_ == TexelFormat::kPalette8;
        if (widened && (surface->Caps() & DDSCAPS_3DDEVICE) == 0) {
            // Drawn from its A8R8G8B8 copy, by the fast kernels.
            texture->pixels = reinterpret_cast<const std::uint8_t*>(
                wideTextures_.Of(*surface, texelFormat_ == TexelFormat::kPalette8 ? texture->palette : nullptr));
            // The copy has four bytes a pixel and no padding: 64 pixels wide gives a pitch of 256.
            // Pixels, pitch and both formats must change together; texelFormat_ keeps the
            // original, by which RecordState still knows a palette texture.
            texture->pitch = surface->Width() * 4;
            texture->texelFormat = TexelFormat::kA8R8G8B8;
            texture->format = TexturePixelFormat(ddraw::kTextureA8R8G8B8);
        }
        state.texture = texture;
        return state;
    }

    platform::RefCount refs_;
    IDirectDrawSurface7* target_ = nullptr;
    // Both surfaces are owned references, replaced through Hold and released in the destructor.
    IDirectDrawSurface7* texture_ = nullptr;
    TexelFormat texelFormat_ = TexelFormat::kOther;  // texture_'s
    D3DVIEWPORT7 viewport_;
    bool inScene_ = false;
    const int threads_;
    // Has a target exactly while a recording is under way; Settle tests this.
    RecordedFrame recorded_;
    bool stateRecorded_ = false;  // the recording holds the current state
    std::vector<IDirectDrawSurface7*> heldTextures_;
    WideTextures wideTextures_;
    std::uint32_t renderStates_[kD3DRenderStateCount] = {};
    std::uint32_t stageStates_[kD3DStageStateCount] = {};
};

// Makes devices, and holds a reference to the DirectDraw object so that it lives at least as long.
class Direct3D final : public IDirect3D7 {
public:
    explicit Direct3D(IDirectDraw7* directDraw) : directDraw_(directDraw) { directDraw_->AddRef(); }

    HRESULT QueryInterface(const IID&, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return refs_.Add(); }
    std::uint32_t Release() override {
        const std::uint32_t left = refs_.Drop();
        if (left == 0) delete this;
        return left;
    }

    HRESULT CreateDevice(const IID& device, IDirectDrawSurface7* target, IDirect3DDevice7** out) override {
        if (out == nullptr) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!(device == IID_IDirect3DHALDevice) || target == nullptr) return DDERR_INVALIDPARAMS;
        Surface* surface = Surface::From(target);
        if ((surface->Caps() & DDSCAPS_3DDEVICE) == 0) return DDERR_INVALIDCAPS;
        const ddraw::Config& config = ddraw::CurrentConfig();
        if (config.failCreateDevice) return D3DERR_INITFAILED;
        // The device takes its own reference to the surface, so the caller may release its one
        // afterwards.
        IDirect3DDevice7* made = new D3dDevice(surface);
        // An optional hook that may put another device in front of this one; the caller then gets
        // what the hook returns.
        if (config.wrapDevice) made = config.wrapDevice(made);
        *out = made;
        return D3D_OK;
    }

private:
    ~Direct3D() { directDraw_->Release(); }
    platform::RefCount refs_;
    IDirectDraw7* directDraw_;
};

}  // namespace

// Each call makes a new object, which the caller gives up with Release.
IDirect3D7* MakeDirect3D(IDirectDraw7* directDraw) { return new Direct3D(directDraw); }

}  // namespace platform::d3d
