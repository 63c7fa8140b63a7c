/*
 * Drives the software Direct3D 7 device through its public interface and reads the resulting
 * pixels back from the locked target. A helper makes the DirectDraw object, the target, the
 * Direct3D object and the device in that order and releases them in reverse; the fixture adds an
 * open scene and helpers for textures, quads and pixel reads. The configuration has to be set
 * before the target is created, since the target takes its format from the desktop depth. Most
 * tests draw onto the zeroed target and compare exact colours, which fixes the rules for coverage,
 * blending, filtering and rounding.
 */
#include "platform/d3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ddraw_config.h"
#include "platform/testing/recording_d3d_device.h"

namespace {

using platform::ddraw::ScopedDDrawConfig;

// The DirectDraw object, a side x side 3D-capable target, the Direct3D object
// and a device drawing into the target; released together.
struct SoftwareDevice {
    // All four start as null, so a Create that stops halfway leaves behind only pointers that are
    // valid or null, and Release can tell them apart.
    IDirectDraw7* dd = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirect3DDevice7* device = nullptr;

    // Also runs when a failed assertion leaves a test early. After an explicit Release it finds
    // null pointers and does nothing.
    ~SoftwareDevice() { Release(); }

    // A failed assertion returns from this function but not from its caller, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE to avoid going on with null pointers.
    void Create(std::uint32_t side) {
        void* object = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
        dd = static_cast<IDirectDraw7*>(object);
        DDSURFACEDESC2 desc;
        // The flags name the fields that count. No pixel format is given, so the surface takes
        // that of the desktop, which must be configured by then.
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = desc.height = side;
        // The 3D capability is required: CreateDevice refuses an offscreen surface without it.
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        ASSERT_EQ(dd->CreateSurface(&desc, &target, nullptr), DD_OK);
        ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), S_OK);
        ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), D3D_OK);
    }
    void Release() {
        // The device goes first and the DirectDraw object last, the reverse of their creation.
        if (device != nullptr) device->Release();
        if (d3d != nullptr) d3d->Release();
        if (target != nullptr) target->Release();
        if (dd != nullptr) dd->Release();
        device = nullptr, d3d = nullptr, target = nullptr, dd = nullptr;
    }
};

// A device drawing into a 32 x 32 target of the desktop's format.
class D3DDeviceTest : public ::testing::Test, protected SoftwareDevice {
protected:
    void SetUp() override {
        // This must come before Create, which takes the target's format from it. The scene is
        // opened at the end so that tests can draw at once.
        config_->desktopBits = 32;
        ASSERT_NO_FATAL_FAILURE(Create(32));
        device->BeginScene();
    }
    void TearDown() override {
        // The fixture owns every texture handed out by Texture, so tests must not release them.
        // They go before the device and the DirectDraw object.
        for (IDirectDrawSurface7* t : textures_) t->Release();
        textures_.clear();
        Release();
    }

    // A texture of the given format filled with raw texel values.
    IDirectDrawSurface7* Texture(std::uint32_t code, int w, int h, const std::vector<std::uint32_t>& texels) {
        // The texels come row by row, w x h of them, each already encoded in the format that the
        // code selects.
        DDSURFACEDESC2 desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = static_cast<std::uint32_t>(w);
        desc.height = static_cast<std::uint32_t>(h);
        desc.caps.caps = DDSCAPS_TEXTURE;
        desc.pixelFormat = platform::d3d::TexturePixelFormat(code);
        IDirectDrawSurface7* t = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &t, nullptr), DD_OK);
        DDSURFACEDESC2 lock;
        EXPECT_EQ(t->Lock(nullptr, &lock, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
        // The size of a texel follows from the format: 2 bytes for 16 bits, 1 for a palette index.
        // The low bytes of each 32-bit value are copied, which relies on little-endian order. Rows
        // are placed by the locked pitch, which may be larger than w x bytes.
        const int bytes = static_cast<int>(desc.pixelFormat.bitCount / 8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(static_cast<std::uint8_t*>(lock.surface) + y * lock.pitch + x * bytes,
                            &texels[static_cast<size_t>(y * w + x)], static_cast<size_t>(bytes));
        t->Unlock(nullptr);
        textures_.push_back(t);
        return t;
    }

    std::uint32_t Pixel(int x, int y) {
        DDSURFACEDESC2 lock;
        EXPECT_EQ(target->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
        // Starts at zero because a 16-bit target fills just the two low bytes.
        std::uint32_t v = 0;
        const int bytes = static_cast<int>(lock.pixelFormat.bitCount / 8);
        std::memcpy(&v, static_cast<std::uint8_t*>(lock.surface) + y * lock.pitch + x * bytes,
                    static_cast<size_t>(bytes));
        target->Unlock(nullptr);
        // A 32-bit target has an unused top byte, which is masked off, so expected colours are
        // written without alpha. A 16-bit pixel comes back in its raw encoding.
        return bytes == 4 ? v & 0xFFFFFF : v;
    }

    // A quad whose pixels (x .. x + w - 1, y .. y + h - 1) map 1:1 to texels.
    void Quad(float x, float y, float w, float h, std::uint32_t diffuse, float u1 = 1, float v1 = 1) {
        D3DScreenVertex v[4];
        // Pixel centres lie on whole coordinates, so the edges are moved back by half a pixel.
        // With x 3 and w 4 they run from 2.5 to 6.5, around the centres 3 to 6. With a texture
        // four texels wide, pixel 3 gets u = 0.5 / 4 = 0.125, the middle of the first texel.
        const float xs[4] = {x - 0.5f, x - 0.5f, x - 0.5f + w, x - 0.5f + w};
        const float ys[4] = {y - 0.5f, y - 0.5f + h, y - 0.5f, y - 0.5f + h};
        const float us[4] = {0, 0, u1, u1}, vs[4] = {0, v1, 0, v1};
        // The corners go top left, bottom left, top right, bottom right, the order in which a
        // strip of two triangles covers the rectangle.
        for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].u = us[i], v[i].v = vs[i], v[i].diffuse = diffuse;
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kD3DScreenVertexFormat, v, 4, D3DDP_WAIT), D3D_OK);
    }

    void Blend(std::uint32_t source, std::uint32_t dest) {
        // The setting stays on the device for all later draws, so a test that wants plain drawing
        // again must switch blending off.
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, source);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, dest);
    }

    int Count(std::uint32_t value) {
        // Counts exact matches over the whole 32 x 32 target, so it notices pixels that were drawn
        // where none belong. Each pixel takes a lock of its own, so the target must not be locked
        // by the caller.
        int n = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) n += Pixel(x, y) == value;
        return n;
    }

    ScopedDDrawConfig config_;
    std::vector<IDirectDrawSurface7*> textures_;
};

TEST_F(D3DDeviceTest, CapsAndFormatsFollowTheSwitches) {
    D3DDEVICEDESC7 caps;
    ASSERT_EQ(device->GetCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.maxTextureWidth, 2048u);
    EXPECT_EQ(caps.minTextureWidth, 1u);
    EXPECT_EQ(caps.maxTextureAspectRatio, 0u);
    EXPECT_NE(caps.triCaps.textureCaps & D3DPTEXTURECAPS_ALPHAPALETTE, 0u);

    // The switches are changed after the device was made, so the enumeration has to read them at
    // the time of the call.
    config_->textureFormats = platform::ddraw::kTextureA4R4G4B4 | platform::ddraw::kTexturePalette8;
    std::vector<DDPIXELFORMAT> seen;
    device->EnumTextureFormats(
        [](DDPIXELFORMAT* f, void* ctx) {
            // The context pointer carries the vector to the captureless callback. The format is
            // copied, and returning D3DENUMRET_OK asks for the next one.
            static_cast<std::vector<DDPIXELFORMAT>*>(ctx)->push_back(*f);
            return D3DENUMRET_OK;
        },
        &seen);
    // The size is asserted first because the lines below index into the vector. The order matters
    // too: the 4444 format comes before the palettised one.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].alphaMask, 0xF000u);
    EXPECT_EQ(seen[1].flags, DDPF_RGB | DDPF_PALETTEINDEXED8);
}

TEST_F(D3DDeviceTest, RefusesWhatItCannotDo) {
    D3DScreenVertex v[3];
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZRHW, v, 3, 0), D3DERR_INVALIDVERTEXFORMAT);
    // SetUp has already opened a scene, so a second one is refused without ending the first; the
    // EndScene below still succeeds.
    EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, kD3DScreenVertexFormat, v, 3, 0), D3DERR_SCENE_NOT_IN_SCENE);
    // Only 3D-capable surfaces are render targets.
    DDSURFACEDESC2 desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = desc.height = 4;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface7* plain = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &plain, nullptr), DD_OK);
    IDirect3DDevice7* other = nullptr;
    // The same surface is refused with different codes: invalid caps when a device is created on
    // it, invalid parameters when it is set as the target of an existing device.
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, plain, &other), DDERR_INVALIDCAPS);
    EXPECT_EQ(device->SetRenderTarget(plain, 0), DDERR_INVALIDPARAMS);
    plain->Release();
    // Set only now, as the fixture's own device had to be created first. The target is a valid
    // one, so the failure comes from the switch alone.
    config_->failCreateDevice = true;
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &other), D3DERR_INITFAILED);
}

TEST_F(D3DDeviceTest, ClearFillsTheViewport) {
    D3DVIEWPORT7 viewport;
    // The viewport covers columns and rows 4 to 11. The checks take its first and last pixel and a
    // neighbour just outside on the right and on the left, which must still be zero.
    viewport.x = 4, viewport.y = 4, viewport.width = 8, viewport.height = 8;
    device->SetViewport(&viewport);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    EXPECT_EQ(Pixel(4, 4), 0x102030u);
    EXPECT_EQ(Pixel(11, 11), 0x102030u);
    EXPECT_EQ(Pixel(12, 11), 0u);
    EXPECT_EQ(Pixel(3, 4), 0u);
}

TEST_F(D3DDeviceTest, HalfPixelShiftedQuadMapsTexelsOneToOne) {
    std::vector<std::uint32_t> texels(16);
    // Green tells the texels apart and the constant 7 in blue keeps each of them from being black,
    // so undrawn pixels can be counted as zero. Texel 5 is 0xFF005007 and reads back as 0x005007.
    for (int i = 0; i < 16; ++i) texels[size_t(i)] = 0xFF000000u | static_cast<std::uint32_t>(i * 16) << 8 | 7;
    device->SetTexture(0, Texture(platform::ddraw::kTextureA8R8G8B8, 4, 4, texels));
    Quad(3, 5, 4, 4, 0xFFFFFFFF);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(3 + x, 5 + y), texels[size_t(y * 4 + x)] & 0xFFFFFF) << x << "," << y;
    // Exactly 16 pixels: the quad's edges on pixel boundaries touch no neighbour.
    EXPECT_EQ(Count(0), 32 * 32 - 16);
}

TEST_F(D3DDeviceTest, TopLeftRuleDrawsEachPixelOfAStripOnce) {
    // Pixel centres on every edge: the left and top ones belong to the quad.
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    D3DScreenVertex v[4];
    // The corners sit right on pixel centres here, without the half-pixel shift. Centres 2 to 9
    // belong to the quad and those at 10 do not, in both directions.
    const float xs[4] = {2, 2, 10, 10}, ys[4] = {2, 10, 2, 10};
    // Full alpha adds exactly 0x20 per channel to black. A pixel drawn by both triangles would
    // reach 0x404040 and drop out of the count.
    for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].diffuse = 0xFF202020;
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kD3DScreenVertexFormat, v, 4, 0), D3D_OK);
    EXPECT_EQ(Count(0x202020), 64);  // 8 x 8, none added twice along the diagonal
    EXPECT_EQ(Pixel(2, 2), 0x202020u);
    EXPECT_EQ(Pixel(10, 5), 0u);
    EXPECT_EQ(Pixel(5, 10), 0u);
}

TEST_F(D3DDeviceTest, TexelFormatsExpandToEightBits) {
    struct Case {
        std::uint32_t code;
        std::uint32_t texel;
        std::uint32_t expected;
    };
    // In 0xF8F4 the digits are alpha F, red 8, green F and blue 4, and each is doubled: 88, FF,
    // 44. In 0x0400 the six green bits hold 32, which becomes 32 << 2 | 32 >> 4 = 130, or 0x82.
    const Case cases[] = {
        {platform::ddraw::kTextureA4R4G4B4, 0xF8F4, 0x88FF44},
        {platform::ddraw::kTextureR5G6B5, 0xF81F, 0xFF00FF},
        {platform::ddraw::kTextureR5G6B5, 0x0400, 0x008200},  // low bits repeat the high ones
    };
    for (const Case& c : cases) {
        device->SetTexture(0, Texture(c.code, 1, 1, {c.texel}));
        Quad(0, 0, 1, 1, 0xFFFFFFFF);
        EXPECT_EQ(Pixel(0, 0), c.expected) << std::hex << c.texel;
    }
}

TEST_F(D3DDeviceTest, PalettisedTexturesTakeAlphaFromTheEntries) {
    PALETTEENTRY entries[256] = {};
    entries[1] = PALETTEENTRY{255, 0, 0, 255};
    // Over the black target this gives blue 255 x 128 / 255 = 128, the 0x80 expected below; the
    // opaque red entry comes through unchanged.
    entries[2] = PALETTEENTRY{0, 0, 255, 128};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &palette, nullptr), DD_OK);
    IDirectDrawSurface7* t = Texture(platform::ddraw::kTexturePalette8, 2, 1, {1, 2});
    t->SetPalette(palette);
    // The surface keeps its own reference to the palette, so this one can be dropped before the
    // drawing.
    palette->Release();
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, t);
    Quad(0, 0, 2, 1, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(1, 0), 0x000080u);
}

TEST_F(D3DDeviceTest, BlendModes) {
    struct Case {
        std::uint32_t source, dest;
        std::uint32_t under, drawn, expected;
    };
    // In the first case red is 255 x 128 / 255 = 128 and the blue below keeps 255 x 127 / 255 =
    // 127, hence 0x80007F. In the third, 0x80 scaled by alpha 0x80 is 64, and 64 + 0x40 gives
    // 0x80.
    const Case cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FF, 0x80FF0000, 0x80007F},
        {D3DBLEND_ONE, D3DBLEND_ONE, 0xFF404040, 0xFFF0F0F0, 0xFFFFFF},  // saturates
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF404040, 0x80808080, 0x808080},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF123456, 0x00FFFFFF, 0x123456},  // alpha 0 leaves it
    };
    for (const Case& c : cases) {
        // The previous case left blending on. It must be off for the first quad so that the lower
        // colour replaces what is there; with no texture set, both quads show their diffuse
        // colour.
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        device->SetTexture(0, nullptr);
        Quad(0, 0, 4, 4, c.under);
        Blend(c.source, c.dest);
        Quad(0, 0, 4, 4, c.drawn);
        EXPECT_EQ(Pixel(1, 1), c.expected) << std::hex << c.drawn;
    }
}

TEST_F(D3DDeviceTest, ModulationByTheDiffuseColour) {
    device->SetTexture(0, Texture(platform::ddraw::kTextureA8R8G8B8, 1, 1, {0xFFFF8040}));
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    // Each channel is multiplied by 128 / 255: 0xFF becomes 0x80, 0x80 becomes 0x40 and 0x40
    // becomes 0x20. The quads of this test sit side by side, so each one blends with untouched
    // black.
    Quad(0, 0, 1, 1, 0xFF808080);
    EXPECT_EQ(Pixel(0, 0), 0x804020u);
    // Alpha is the texture's unless ALPHAOP modulates.
    Quad(1, 0, 1, 1, 0x00FFFFFF);
    // The diffuse alpha is 0, yet the texel appears in full, because its own alpha of 255 is what
    // the blend uses.
    EXPECT_EQ(Pixel(1, 0), 0xFF8040u);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Quad(2, 0, 1, 1, 0x00FFFFFF);
    // Now the alphas are multiplied, 255 x 0 = 0, and the blend leaves the black target as it was.
    EXPECT_EQ(Pixel(2, 0), 0u);
}

TEST_F(D3DDeviceTest, GouraudShadingAcrossAStrip) {
    D3DScreenVertex v[4];
    // The strip is one pixel high and runs from -0.5 to 15.5, so pixel x lies x + 0.5 pixels from
    // the black edge. That gives 0.5 x 15.94 = 8 for pixel 0, 8.5 x 15.94 = 135 for pixel 8 and
    // 15.5 x 15.94 = 247 for pixel 15.
    const float xs[4] = {-0.5f, -0.5f, 15.5f, 15.5f}, ys[4] = {-0.5f, 0.5f, -0.5f, 0.5f};
    const std::uint32_t colours[4] = {0xFF000000, 0xFF000000, 0xFF0000FF, 0xFF0000FF};
    for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].diffuse = colours[i];
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kD3DScreenVertexFormat, v, 4, 0), D3D_OK);
    // Blue rises by 255 / 16 a pixel, sampled at the pixel centres.
    EXPECT_NEAR(static_cast<double>(Pixel(0, 0)), 8, 1);
    EXPECT_NEAR(static_cast<double>(Pixel(8, 0)), 135, 1);
    EXPECT_NEAR(static_cast<double>(Pixel(15, 0)), 247, 1);
}

TEST_F(D3DDeviceTest, BilinearSamplingClampsAtTheEdges) {
    device->SetTexture(0, Texture(platform::ddraw::kTextureA8R8G8B8, 2, 1, {0xFF000000, 0xFF0000FF}));
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    Quad(0, 0, 8, 1, 0xFFFFFFFF);
    // Each texel covers four pixels; the outer pixels clamp to their texel.
    EXPECT_EQ(Pixel(0, 0), 0u);
    EXPECT_EQ(Pixel(7, 0), 0xFFu);
    // Between the texel centres the colour is mixed: pixel 3 lies 0.375 of the way to the blue
    // texel, about 96, and pixel 4 lies 0.625 of the way, about 159. The two mirror each other, so
    // they add up to 255 but for rounding.
    EXPECT_GT(Pixel(4, 0), Pixel(3, 0));
    EXPECT_NEAR(static_cast<double>(Pixel(3, 0)) + Pixel(4, 0), 255, 2);
}

TEST_F(D3DDeviceTest, LineStripsLightEachPixelOnceAndTheEnd) {
    Blend(D3DBLEND_ONE, D3DBLEND_ONE);
    D3DScreenVertex v[3];
    // The second segment is only half a pixel long, and the strip must still light pixel 20 once.
    // With additive blending a joint drawn twice would show 0x202020 and be missing from the
    // count.
    const float xs[3] = {10, 20, 20.5f}, ys[3] = {5, 5, 5.5f};
    for (int i = 0; i < 3; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].diffuse = 0xFF101010;
    ASSERT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, kD3DScreenVertexFormat, v, 3, 0), D3D_OK);
    EXPECT_EQ(Count(0x101010), 11);  // 10 .. 20, none twice
    EXPECT_EQ(Pixel(10, 5), 0x101010u);
    EXPECT_EQ(Pixel(20, 5), 0x101010u);
    // A steep line walks its rows.
    const float xs2[2] = {2, 4}, ys2[2] = {10, 20};
    for (int i = 0; i < 2; ++i) v[i].x = xs2[i], v[i].y = ys2[i], v[i].diffuse = 0xFF010101;
    ASSERT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, kD3DScreenVertexFormat, v, 2, 0), D3D_OK);
    // Rows 10 to 20 are eleven, but ten pixels are lit: one per row, with one end of the line left
    // out. The different colour keeps this count apart from that of the first line.
    EXPECT_EQ(Count(0x010101), 10);
}

TEST_F(D3DDeviceTest, FarAndBrokenCoordinatesAreClippedOrSkipped) {
    D3DScreenVertex v[3];
    // The triangle contains the whole target, with corners far beyond what a 16.16 coordinate can
    // hold, so the edges have to be cut down before any fixed-point stepping.
    const float xs[3] = {-1e9f, 1e9f, 0}, ys[3] = {-1e9f, -1e9f, 1e9f};
    for (int i = 0; i < 3; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].diffuse = 0xFF0000FF;
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, kD3DScreenVertexFormat, v, 3, 0), D3D_OK);
    EXPECT_EQ(Count(0xFF), 32 * 32);
    // A triangle with a coordinate that is not a number is dropped, while the call still reports
    // success. The colour changes to green, so a single pixel drawn would lower the count of blue
    // ones.
    v[0].x = std::numeric_limits<float>::quiet_NaN();
    v[0].diffuse = v[1].diffuse = v[2].diffuse = 0xFF00FF00;
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, kD3DScreenVertexFormat, v, 3, 0), D3D_OK);
    EXPECT_EQ(Count(0xFF), 32 * 32);
}

TEST(D3DDevice16Bit, DrawsIntoA565Target) {
    ScopedDDrawConfig config;
    config->desktopBits = 16;
    // Declared after the configuration, so it is destroyed before it, and its destructor releases
    // the objects even when an assertion ends the test early.
    SoftwareDevice made;
    ASSERT_NO_FATAL_FAILURE(made.Create(4));
    IDirect3DDevice7* device = made.device;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1, 0);
    device->BeginScene();
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    D3DScreenVertex v[4];
    const float xs[4] = {-0.5f, -0.5f, 3.5f, 3.5f}, ys[4] = {-0.5f, 3.5f, -0.5f, 3.5f};
    // Black at alpha 0x80 leaves 127 / 255 of the white below it in every channel.
    for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].diffuse = 0x80000000;
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kD3DScreenVertexFormat, v, 4, 0), D3D_OK);
    device->EndScene();
    DDSURFACEDESC2 lock;
    ASSERT_EQ(made.target->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
    std::uint16_t value = 0;
    std::memcpy(&value, lock.surface, 2);
    made.target->Unlock(nullptr);
    // Red and blue drop from 123 to 123 / 8 = 15 in five bits. Green has six bits: 252 x 127 / 255
    // = 125, and 125 / 4 = 31.
    EXPECT_EQ(value, (15u << 11) | (31u << 5) | 15u);  // white halved: 248 x 127 / 255 = 123
}

TEST(D3DRecorder, RecordsAndFailsChosenCalls) {
    // The recorder must be in place before the device is created, as it then stands behind the
    // device that Create returns; the comparison with last() below depends on it.
    platform::testing::ScopedD3DRecorder recorder;
    // The function is asked about each call and its return value becomes the result, so everything
    // except DrawPrimitive still succeeds, including the calls that set up the device.
    recorder.SetFailure([](const platform::testing::D3DCall& call) {
        return call.name == "DrawPrimitive" ? DDERR_SURFACELOST : D3D_OK;
    });
    SoftwareDevice made;
    ASSERT_NO_FATAL_FAILURE(made.Create(4));
    IDirect3DDevice7* device = made.device;
    ASSERT_EQ(device, recorder.last());
    device->BeginScene();
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    D3DScreenVertex v[3];
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, kD3DScreenVertexFormat, v, 3, 0), DDERR_SURFACELOST);
    // The failed draw is recorded all the same, with its primitive type in a and a copy of its
    // vertices. For SetRenderState the value that was set is in b.
    const auto draws = recorder.last()->Named("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, static_cast<std::uint32_t>(D3DPT_TRIANGLEFAN));
    EXPECT_EQ(draws[0].vertices.size(), 3u);
    EXPECT_EQ(recorder.last()->Named("SetRenderState")[0].b, D3DBLEND_ONE);
}

}  // namespace
