/*
 * Decides whether the display adapter can run the 3D path by drawing small blend scenes on an
 * off-screen surface and comparing the pixels read back. RunTest drives it: Prepare gathers the
 * adapter facts, consults the stored record and builds the device, RunScene draws one table entry
 * at a time, and Judge turns the pixels into failureReason or warning. Failure codes given to
 * Check travel as TestException to RunTest or RunScene, where their text becomes the failure
 * reason. The record is written before ReleaseObjects, because that closes the registry key.
 */
#include "framework/graphics/d3d_tester.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/base/string_helpers.h"
#include "framework/graphics/d3d_card_list.h"
#include "framework/graphics/directx_error_names.h"
#include "platform/ddraw_config.h"
#include "platform/files.h"

namespace Pyxa {
namespace {

// Part of the match for a usable record: changing it makes ReadCachedOutcome ignore outcomes
// stored under another number, so the scenes run again.
constexpr std::uint32_t kRecordVersion = 2;
constexpr int kTargetSide = 100;
constexpr int kTextureSide = 64;
constexpr int kJudgedSide = 10;
// Equal to 3 * 16 * 16, so a pixel that is off by 16 in all three channels still passes.
constexpr int kTolerance = 768;  // squared RGB distance
constexpr size_t kLongestStoredText = 4096;

// The 16 bytes of a GUID as stored: data1, data2 and data3 little-endian.
void GuidBytes(const GUID& g, std::uint8_t out[16]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(g.data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) out[4 + i] = static_cast<std::uint8_t>(g.data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) out[6 + i] = static_cast<std::uint8_t>(g.data3 >> (8 * i));
    std::memcpy(out + 8, g.data4, 8);
}

std::string GuidText(const GUID& g) {
    char text[64];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

bool ReadDword(platform::HKEY key, const char* name, std::uint32_t* out) {
    std::uint32_t type = 0, size = sizeof *out;
    return platform::RegQueryValue(key, name, &type, out, &size) == 0 && size == sizeof *out;
}

// A stored text, read within its limit and always terminated.
bool ReadText(platform::HKEY key, const char* name, std::string* out) {
    std::vector<char> buffer(kLongestStoredText + 1, '\0');
    std::uint32_t type = 0, size = static_cast<std::uint32_t>(kLongestStoredText);
    if (platform::RegQueryValue(key, name, &type, buffer.data(), &size) != 0) return false;
    buffer[std::min<size_t>(size, kLongestStoredText)] = '\0';
    *out = buffer.data();
    return true;
}

void WriteText(platform::HKEY key, const char* name, const std::string& text) {
    platform::RegSetValue(key, name, platform::REG_SZ, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

// Sums the squared differences of the three low bytes; the top byte, alpha, is ignored. For
// 0x80007F against 0x7F007F only red differs, by 1, so the result is 1.
int Distance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Channel bits of a pixel moved so that the mask's top bit lands on bit top.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask, int top) {
    // Without this exit the search below would run past bit 0 for an empty mask and shift by a
    // negative count.
    if (mask == 0) return 0;
    int high = 31;
    while (((mask >> high) & 1u) == 0) --high;
    const std::uint32_t value = pixel & mask;
    // In 5-6-5, red 0xF800 has its top bit at 15 and moves left by 8 to 0xF80000. The low bits are
    // not filled, so white reads as 0xF8FCF8, at distance 49 + 9 + 49 = 107 from full white and
    // within tolerance.
    return high > top ? value >> (high - top) : value << (top - high);
}

}  // namespace

// One row of the scene table. The first image is drawn with white diffuse, the second over it with
// secondDiffuse, and the result is compared with expected. A null failure marks the clip scene,
// which draws stripes and uses none of the colours.
struct D3DTester::Scene {
    std::uint32_t sourceBlend, destBlend;
    bool modulate;
    std::uint32_t first, second, secondDiffuse, expected;
    const char* failure;
    const char* nonUniform;
};

void D3DTestImage::Create(int w, int h) {
    bits.reset();
    width = w;
    height = h;
    // Without a positive size bits stays null although width and height keep the given values, so
    // At must not be called then.
    if (w > 0 && h > 0) bits = std::make_unique<uint32_t[]>(static_cast<size_t>(w) * static_cast<size_t>(h));
}

D3DTester::~D3DTester() { ReleaseObjects(); }

// Call before RunTest: the limits decide the outcome and are also compared with those in the
// stored record. Zero or a negative value switches a check off.
void D3DTester::SetVideoMemory(int minimumMB, int recommendedMB) {
    minVideoMemory = minimumMB;
    recVideoMemory = recommendedMB;
}

void D3DTester::ReleaseObjects() {
    platform::ReleaseAndClear(directDraw7);
    platform::ReleaseAndClear(direct3D);
    platform::ReleaseAndClear(device);
    platform::ReleaseAndClear(surface);
    platform::ReleaseAndClear(texture1);
    platform::ReleaseAndClear(texture2);
    if (registryKey != nullptr) platform::RegCloseKey(registryKey);
    registryKey = nullptr;
}

// Only failing codes throw; a success code other than zero passes. The context is what tells one
// failed call from another in the stored reason.
void D3DTester::Check(const char* context, HRESULT result) {
    if (FAILED(result)) throw TestException(std::string("DXError - ") + context + ": " + DirectXErrorName(result));
}

void D3DTester::RunTest(DDWindow window, IDirectDraw7* given) {
    writeResults = false;
    bool runScenes = false;
    try {
        runScenes = Prepare(window, given);
    } catch (const TestException& e) {
        failureReason = e.what();
    }
    if (runScenes) {
        // In the first scene, red with alpha 0x80 over blue gives red 255 * 128 / 255 = 128 and
        // blue 255 * 127 / 255 = 127, or 0x80007F, one step from the expected 0x7F007F. In the
        // third, 0x80 * 128 / 255 is about 0x40, and the 0x40 below it makes 0x80. The fourth
        // takes its half alpha from the diffuse colour instead of the texture.
        static const Scene kScenes[] = {
            {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0xFF0000FF, 0x80FF0000, 0xFFFFFFFF, 0x7F007F,
             "Alpha blend Not Supported", "Alpha blend test not uniform."},
            {D3DBLEND_ONE, D3DBLEND_ONE, false, 0xFF404040, 0xFF404040, 0xFFFFFFFF, 0x808080,
             "Additive blend not supported.", "Additive blend test not uniform."},
            {D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, 0xFF404040, 0x80808080, 0xFFFFFFFF, 0x808080,
             "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform."},
            {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 0xFF0000FF, 0xFFFF0000, 0x80FFFFFF, 0x7F007F,
             "AlphaModulated blend not supported.", "AlphaModulated blend test not uniform."},
            {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0, 0, 0, 0, nullptr, "Clip problem detected."},
        };
        // A failing scene ends the run and keeps its reason. A scene that only warns lets the next
        // one run, and a later warning replaces an earlier one.
        for (const Scene& scene : kScenes)
            if (!RunScene(scene)) break;
    }
    // Reached when Prepare stopped before writeResults was set: on a stored success, too little
    // memory or an early error. The first rewrites the record it read, the others store their
    // failure, and fresh tells whether no FailureReason was there before.
    if (!runScenes && useRegistry && !writeResults) {
        std::uint32_t type = 0, size = 0;
        fresh = registryKey == nullptr || platform::RegQueryValue(registryKey, "FailureReason", &type, nullptr, &size) != 0;
        writeResults = true;
    }
    if (writeResults) WriteRecord();
    ReleaseObjects();
}

bool D3DTester::Prepare(DDWindow window, IDirectDraw7* given) {
    ReleaseObjects();
    driverYear = 0;
    if (useRegistry && !applicationKey.empty()) {
        platform::RegCreateKey(platform::HKEY_CURRENT_USER, ("SOFTWARE\\" + applicationKey + "\\Test3D").c_str(),
                               platform::KEY_ALL_ACCESS, &registryKey);
    }

    // The DirectDraw 7 object.
    if (given != nullptr) {
        // ReleaseObjects drops one reference whatever the source of the object, so the caller's
        // object needs an extra one here.
        given->AddRef();
        directDraw7 = given;
    } else {
        const DirectDrawCreateExFn create = platform::ddraw::FindDirectDrawCreateEx();
        if (create == nullptr) {
            failureReason = "No DirectDrawCreateEx";
            return false;
        }
        void* object = nullptr;
        Check("DirectDrawCreateEx", create(nullptr, &object, IID_IDirectDraw7, nullptr));
        directDraw7 = static_cast<IDirectDraw7*>(object);
    }

    // The adapter's identity (there is no Direct3D 8 here: the DirectDraw 7
    // identifier answers).
    DDDEVICEIDENTIFIER2 identity;
    Check("GetDeviceIdentifier", directDraw7->GetDeviceIdentifier(&identity, 0));
    displayGuid = identity.deviceIdentifier;
    driverName.assign(identity.driver, strnlen(identity.driver, sizeof identity.driver));
    description.assign(identity.description, strnlen(identity.description, sizeof identity.description));

    // Video memory: the total plus what the desktop takes.
    std::string memoryWarning;
    const platform::ddraw::DesktopMode desktop = platform::ddraw::GetDesktopMode();
    DDSCAPS2 caps;
    caps.caps = DDSCAPS_VIDEOMEMORY;
    std::uint32_t total = 0, free = 0;
    const HRESULT memory = directDraw7->GetAvailableVidMem(&caps, &total, &free);
    // A failed query is only a warning: neither memory limit is then checked and the test goes on.
    if (FAILED(memory)) {
        memoryWarning = std::string("GetAvailableVidMem failed: ") + DirectXErrorName(memory);
    } else {
        // A 1024 x 768 desktop at 32 bits takes 3,145,728 bytes, exactly 3 MB; with a total of 8
        // MB the result is 11. The shift rounds down, so part of a megabyte does not count.
        const std::uint32_t desktopBytes = static_cast<std::uint32_t>(desktop.width) *
                                           static_cast<std::uint32_t>(desktop.height) *
                                           static_cast<std::uint32_t>(desktop.bits / 8);
        const std::uint32_t megabytes = (total + desktopBytes) >> 20;
        // Clamping at zero keeps a negative limit from becoming a huge unsigned number. The check
        // precedes the stored record, so an earlier success does not hide a lack of memory now.
        if (megabytes < static_cast<std::uint32_t>(std::max(minVideoMemory, 0))) {
            failureReason = "Not enough video memory.";
            return false;
        }
        if (megabytes < static_cast<std::uint32_t>(std::max(recVideoMemory, 0))) memoryWarning = "Low video memory.";
    }

    // Only a stored success ends here. A stored failure has already been copied into failureReason
    // and warning, so both are reset below and the whole test runs again.
    if (useRegistry && ReadCachedOutcome()) return false;
    writeResults = true;
    failureReason.clear();
    warning = memoryWarning;

    // The driver file's year.
    const bool hasFolder = driverName.find('/') != std::string::npos || driverName.find('\\') != std::string::npos;
    // Only a driver name with a folder part is looked up as a file; otherwise driverYear stays 0
    // and CardAccepted has just the lists and the description to go by.
    if (const std::optional<std::int64_t> written = hasFolder ? platform::ModifiedTime(driverName) : std::nullopt) {
        const auto day = std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(*written)));
        driverYear = static_cast<int>(std::chrono::year_month_day(day).year());
    }

    // A card that is not accepted is no failure: the scenes still run, and this text takes the
    // place of a memory warning.
    if (!CardAccepted()) warning = "Unsupported video card: " + description;

    Check("QueryInterface IID_IDirect3D7", directDraw7->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D)));
    Check("SetCooperativeLevel", directDraw7->SetCooperativeLevel(window, DDSCL_NORMAL));

    DDSURFACEDESC2 target;
    target.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    target.width = target.height = kTargetSide;
    target.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    Check("CreateSurface (Primary)", directDraw7->CreateSurface(&target, &surface, nullptr));
    readBack.Create(kTargetSide, kTargetSide);

    Check("CreateDevice", direct3D->CreateDevice(IID_IDirect3DHALDevice, surface, &device));
    // The enumeration callback is a plain function pointer and cannot capture, so the results
    // travel through the context pointer in this struct.
    struct Formats {
        bool a8r8g8b8 = false, a4r4g4b4 = false;
    } formats;
    Check("EnumTextureFormats", device->EnumTextureFormats(
                                    [](DDPIXELFORMAT* f, void* context) {
                                        auto* found = static_cast<Formats*>(context);
                                        if ((f->flags & DDPF_ALPHAPIXELS) != 0 && f->bitCount == 32 &&
                                            f->alphaMask == 0xFF000000u && f->redMask == 0xFF0000)
                                            found->a8r8g8b8 = true;
                                        if ((f->flags & DDPF_ALPHAPIXELS) != 0 && f->bitCount == 16 &&
                                            f->alphaMask == 0xF000 && f->redMask == 0x0F00)
                                            found->a4r4g4b4 = true;
                                        return D3DENUMRET_OK;
                                    },
                                    &formats));
    // A4R4G4B4 alone is enough to run the scenes, at the price of a warning; only the lack of both
    // formats fails.
    if (!formats.a8r8g8b8) {
        warning = "A8R8G8B8 texture format not supported.";
        if (!formats.a4r4g4b4) {
            failureReason = "A4R4G4B4 and A8R8G8B8 texture formats not supported.";
            return false;
        }
    }
    // UploadPiece picks its pixel size from this flag, so it must agree with the format of the
    // textures created next.
    texturesAre8888 = formats.a8r8g8b8;

    DDSURFACEDESC2 texture;
    texture.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    texture.width = texture.height = kTextureSide;
    texture.caps.caps = DDSCAPS_TEXTURE;
    texture.caps.caps2 = DDSCAPS2_TEXTUREMANAGE;
    texture.pixelFormat = platform::d3d::TexturePixelFormat(texturesAre8888 ? platform::ddraw::kTextureA8R8G8B8
                                                                            : platform::ddraw::kTextureA4R4G4B4);
    Check("CreateSurface (TextureSurface1)", directDraw7->CreateSurface(&texture, &texture1, nullptr));
    Check("CreateSurface (TextureSurfacd2)", directDraw7->CreateSurface(&texture, &texture2, nullptr));
    return true;
}

bool D3DTester::ReadCachedOutcome() {
    // Stays true unless a complete, matching record is found. A stored failure makes both fresh
    // and the return value false, so the test is repeated but its outcome does not count as new.
    fresh = true;
    if (registryKey == nullptr) return false;
    std::uint32_t version = 0, minimum = 0, recommended = 0;
    if (!ReadDword(registryKey, "Version", &version) || version != kRecordVersion) return false;
    if (!ReadDword(registryKey, "MinVidMemory", &minimum) || minimum != static_cast<std::uint32_t>(minVideoMemory))
        return false;
    if (!ReadDword(registryKey, "RecVidMemory", &recommended) ||
        recommended != static_cast<std::uint32_t>(recVideoMemory))
        return false;
    std::uint8_t stored[16] = {}, current[16];
    std::uint32_t type = 0, size = sizeof stored;
    GuidBytes(displayGuid, current);
    if (platform::RegQueryValue(registryKey, "DisplayGUID", &type, stored, &size) != 0 || size != 16 ||
        std::memcmp(stored, current, 16) != 0)
        return false;
    std::string storedFailure, storedWarning;
    // Both texts are read before either member changes, so an incomplete record leaves
    // failureReason and warning alone.
    if (!ReadText(registryKey, "FailureReason", &storedFailure) || !ReadText(registryKey, "Warning", &storedWarning))
        return false;
    failureReason = storedFailure;
    warning = storedWarning;
    fresh = false;
    return failureReason.empty();
}

void D3DTester::WriteRecord() {
    if (registryKey == nullptr) return;
    const std::uint32_t values[3] = {kRecordVersion, static_cast<std::uint32_t>(minVideoMemory),
                                     static_cast<std::uint32_t>(recVideoMemory)};
    const char* names[3] = {"Version", "MinVidMemory", "RecVidMemory"};
    for (int i = 0; i < 3; ++i) platform::RegSetValue(registryKey, names[i], platform::REG_DWORD, &values[i], 4);
    std::uint8_t guid[16];
    GuidBytes(displayGuid, guid);
    platform::RegSetValue(registryKey, "DisplayGUID", platform::REG_BINARY, guid, 16);
    WriteText(registryKey, "DisplayGUIDString", GuidText(displayGuid));
    WriteText(registryKey, "FailureReason", failureReason);
    WriteText(registryKey, "Warning", warning);
}

// The refused list wins over everything. If the allowed list can be read, it alone decides the
// rest, so a Radeon missing from it is not accepted. The year and the names count only without
// that list.
bool D3DTester::CardAccepted() const {
    std::vector<std::string> refused, allowed;
    if (ReadCardList("vhwb.dat", &refused) && CardListMatches(refused, description)) return false;
    if (ReadCardList("vhw.dat", &allowed)) return CardListMatches(allowed, description);
    // The blank after "ati" keeps words that merely contain those letters, such as "compatible",
    // from matching.
    return driverYear >= 2002 || FindNoCase(description.c_str(), "nvidia") >= 0 ||
           FindNoCase(description.c_str(), "radeon") >= 0 || FindNoCase(description.c_str(), "ati ") >= 0;
}

bool D3DTester::RunScene(const Scene& scene) {
    try {
        Check("", device->BeginScene());
        Check("Clear", device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0));
        Check("D3DRENDERSTATE_ALPHABLENDENABLE, TRUE", device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1));
        Check(scene.sourceBlend == D3DBLEND_SRCALPHA ? "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA"
                                                     : "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE",
              device->SetRenderState(D3DRENDERSTATE_SRCBLEND, scene.sourceBlend));
        Check(scene.destBlend == D3DBLEND_INVSRCALPHA ? "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA"
                                                      : "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE",
              device->SetRenderState(D3DRENDERSTATE_DESTBLEND, scene.destBlend));
        Check("D3DRENDERSTATE_CULLMODE, D3DCULL_NONE", device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE));
        // This state is not set back, so the clip scene that follows runs with it too. Its white
        // diffuse has full alpha, which leaves the texture's alpha unchanged.
        if (scene.modulate)
            Check("D3DTSS_ALPHAOP, D3DTOP_MODULATE", device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE));
        D3DTestImage image;
        image.Create(kTextureSide, kTextureSide);
        if (scene.failure == nullptr) {
            // Odd columns are white and even ones black. Moving the image by -2 cuts off two rows
            // and columns; because 2 is even, pixel 0 shows texel 2 and the stripes keep their
            // parity.
            for (int y = 0; y < kTextureSide; ++y)
                for (int x = 0; x < kTextureSide; ++x) image.At(x, y) = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
            DrawTestImage(image, -2, -2, 0xFFFFFFFF);
        } else {
            std::fill_n(image.bits.get(), kTextureSide * kTextureSide, scene.first);
            DrawTestImage(image, 0, 0, 0xFFFFFFFF);
            std::fill_n(image.bits.get(), kTextureSide * kTextureSide, scene.second);
            DrawTestImage(image, 0, 0, scene.secondDiffuse);
        }
        device->EndScene();
        ReadBackSurface();
        return Judge(scene);
    } catch (const TestException& e) {
        // The error may have come from any step, so the scene is closed here too. The result is
        // not checked, and the first error remains the one reported.
        if (device != nullptr) device->EndScene();
        failureReason = e.what();
        return false;
    }
}

bool D3DTester::Judge(const Scene& scene) {
    if (scene.failure == nullptr) {
        // Two of the 64 columns and rows lie off the surface, which leaves pixels 0 to 61. A
        // single stray pixel makes the warning, but Judge never fails this scene.
        const int side = kTextureSide - 2;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (Distance(readBack.At(x, y), x % 2 ? 0xFFFFFFu : 0u) > kTolerance) {
                    warning = scene.nonUniform;
                    return true;
                }
        return true;
    }
    int wrong = 0;
    bool uniform = true;
    // The corner is compared without tolerance, so pixels that are all close enough to expected
    // but not identical still give the non-uniform warning.
    const std::uint32_t corner = readBack.At(0, 0);
    for (int y = 0; y < kJudgedSide; ++y)
        for (int x = 0; x < kJudgedSide; ++x) {
            if (Distance(readBack.At(x, y), scene.expected) > kTolerance) ++wrong;
            if (readBack.At(x, y) != corner) uniform = false;
        }
    if (wrong > 0) {
        failureReason = scene.failure;
        return false;
    }
    if (!uniform) warning = scene.nonUniform;
    return true;
}

void D3DTester::UploadPiece(const D3DTestImage& image, int left, int top) {
    DDSURFACEDESC2 lock;
    Check("Lock Texture", texture1->Lock(nullptr, &lock, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr));
    // A piece at the right or bottom edge can be smaller than the texture: for an image 100 wide,
    // left = 64 gives w = 36.
    const int w = std::min(kTextureSide, image.width - left), h = std::min(kTextureSide, image.height - top);
    const int bytes = texturesAre8888 ? 4 : 2;
    auto* first = static_cast<std::uint8_t*>(lock.surface);
    // The quad shows the whole texture, so the part a small piece does not cover is zeroed;
    // otherwise pixels of the piece before would show there.
    if (w < kTextureSide || h < kTextureSide)
        for (int y = 0; y < kTextureSide; ++y) std::memset(first + y * lock.pitch, 0, static_cast<size_t>(kTextureSide * bytes));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = first + y * lock.pitch;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p =
                image.bits[static_cast<size_t>(top + y) * static_cast<size_t>(image.width) + static_cast<size_t>(left + x)];
            if (texturesAre8888) {
                std::memcpy(row + 4 * x, &p, 4);
            } else {
                // Keeps the top four bits of each channel: 0x80FF0000 becomes 0x8F00.
                const auto t = static_cast<std::uint16_t>((p >> 28) << 12 | ((p >> 20) & 0xF) << 8 |
                                                          ((p >> 12) & 0xF) << 4 | ((p >> 4) & 0xF));
                std::memcpy(row + 2 * x, &t, 2);
            }
        }
    }
    Check("Texture Unlock", texture1->Unlock(nullptr));
}

void D3DTester::DrawTestImage(const D3DTestImage& image, int x, int y, std::uint32_t diffuse) {
    for (int top = 0; top < image.height; top += kTextureSide) {
        for (int left = 0; left < image.width; left += kTextureSide) {
            UploadPiece(image, left, top);
            // Direct3D 7 puts pixel centres at whole coordinates, so the half-pixel shift lines
            // texels up with pixels. At x = -2 the quad runs from -2.5 to 61.5, and pixel 0
            // samples at 2.5 / 64, the centre of texel 2.
            const float px = static_cast<float>(x + left) - 0.5f, py = static_cast<float>(y + top) - 0.5f;
            const float side = static_cast<float>(kTextureSide);
            D3DScreenVertex quad[4];
            const float xs[4] = {px, px, px + side, px + side}, ys[4] = {py, py + side, py, py + side};
            const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 0, 1};
            for (int i = 0; i < 4; ++i) {
                quad[i].x = xs[i], quad[i].y = ys[i], quad[i].u = us[i], quad[i].v = vs[i];
                quad[i].diffuse = diffuse;
            }
            Check("SetTexture theTexture", device->SetTexture(0, texture1));
            Check("DrawPrimitive",
                  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kD3DScreenVertexFormat, quad, 4, D3DDP_WAIT));
            // The texture is unbound before the next round locks and overwrites it.
            Check("SetTexture NULL", device->SetTexture(0, nullptr));
        }
    }
}

void D3DTester::ReadBackSurface() {
    DDSURFACEDESC2 lock;
    Check("CopyPrimary Lock", surface->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr));
    const DDPIXELFORMAT& f = lock.pixelFormat;
    if (f.bitCount != 32 && f.bitCount != 16) {
        // The surface is unlocked before throwing, as the handlers further up do not unlock it.
        surface->Unlock(nullptr);
        throw TestException(f.bitCount == 24 ? "Can't test 24-bit mode." : "Invalid Color Depth");
    }
    const int bytes = static_cast<int>(f.bitCount / 8);
    for (int y = 0; y < readBack.height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(lock.surface) + y * lock.pitch;
        for (int x = 0; x < readBack.width; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, row + x * bytes, static_cast<size_t>(bytes));
            // The masks cut off what a channel wider than eight bits leaves below its byte. Alpha
            // is forced to 0xFF, so the exact comparison in Judge sees colour only.
            readBack.At(x, y) = 0xFF000000u | (Channel(pixel, f.redMask, 23) & 0xFF0000) |
                                (Channel(pixel, f.greenMask, 15) & 0xFF00) | (Channel(pixel, f.blueMask, 7) & 0xFF);
        }
    }
    surface->Unlock(nullptr);
}

}  // namespace Pyxa
