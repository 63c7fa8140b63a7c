#pragma once
// The hardware 3D test: whether the display adapter can run the 3D path, and
// run it well.  It checks the video memory, the adapter's identity against
// the card lists "vhwb.dat" (cards that must not use 3D) and "vhw.dat" (cards
// that may), the texture formats, and renders five small scenes off screen,
// reading each back and comparing pixels.  The outcome is two texts: an empty
// failure reason means 3D works, an empty warning means it is recommended
// too.  The outcome is kept in the registry per adapter and memory limits
// ("SOFTWARE\<application key>\Test3D"), so the scenes run once.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/d3d.h"
#include "platform/registry.h"

namespace Pyxa {

// A 32-bit ARGB picture of the test.
struct D3DTestImage {
    virtual ~D3DTestImage() = default;
    // Frees the old pixels; width x height new ones when both are positive.
    void Create(int w, int h);
    uint32_t& At(int x, int y) { return bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }

    std::unique_ptr<uint32_t[]> bits;
    int width = 0;
    int height = 0;
};

class D3DTester {
public:
    class TestException : public std::exception {
    public:
        explicit TestException(std::string text) : text_(std::move(text)) {}
        const char* what() const noexcept override { return text_.c_str(); }

    private:
        std::string text_;
    };

    D3DTester() = default;
    virtual ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    void SetVideoMemory(int minimumMB, int recommendedMB);
    // The whole test; afterwards failureReason, warning and fresh hold the outcome.
    virtual void RunTest(DDWindow window, IDirectDraw7* directDraw);
    // Releases every DirectX object and closes the registry key.
    void ReleaseObjects();

    IDirectDraw7* directDraw7 = nullptr;
    IDirectDrawSurface7* surface = nullptr;  // 100 x 100 render target
    IDirectDrawSurface7* texture1 = nullptr;
    IDirectDrawSurface7* texture2 = nullptr;
    IDirect3D7* direct3D = nullptr;
    IDirect3DDevice7* device = nullptr;
    platform::HKEY registryKey = nullptr;
    GUID displayGuid;
    std::string driverName;
    std::string description;
    D3DTestImage readBack;
    std::string failureReason;
    std::string warning;
    int minVideoMemory = 0;  // MB
    int recVideoMemory = 0;  // MB
    bool useRegistry = true;
    bool writeResults = false;
    bool fresh = false;
    int driverYear = 0;
    // The application's registry key below HKEY_CURRENT_USER\SOFTWARE; the
    // record is not kept when it is empty.
    std::string applicationKey;

    // Process-wide: the test's textures are A8R8G8B8 (else A4R4G4B4).
    static inline bool texturesAre8888 = true;

private:
    struct Scene;
    bool Prepare(DDWindow window, IDirectDraw7* given);
    // True when the stored outcome is valid and a success.
    bool ReadCachedOutcome();
    void WriteRecord();
    bool CardAccepted() const;
    bool RunScene(const Scene& scene);
    bool Judge(const Scene& scene);
    void DrawTestImage(const D3DTestImage& image, int x, int y, std::uint32_t diffuse);
    void UploadPiece(const D3DTestImage& image, int left, int top);
    void ReadBackSurface();
    // Throws "DXError - <context>: <error name>" for a failure code.
    void Check(const char* context, HRESULT result);
};

}  // namespace Pyxa
