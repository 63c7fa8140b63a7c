/*
 * Gives the default answers to what overlays ask of the application, and keeps the installed host
 * in file-level state. GetEngineHost falls back to the built-in host whenever none is installed.
 */
#include "engine/overlays/engine_host.h"

#include "foundation/time/engine_update_counter.h"
#include "foundation/app/kr_win_app.h"
#include "framework/assets/image_lib.h"
#include "framework/graphics/dd_image.h"

namespace {

EngineHost g_default_host;
EngineHost* g_host = nullptr;
std::uint32_t g_host_generation = 0;

}  // namespace

std::uint32_t EngineHost::FrameCounter() const { return EngineUpdateCounter.load(); }

std::string EngineHost::RootDir() const {
    KrWinApp* app = KrWinApp::Instance();
    return app != nullptr ? std::string(app->GetRootDir()) : std::string();
}

std::string EngineHost::GetPicturePath(const std::string& name) const {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    // A drive counts only with a separator after the colon: C:\a.png is absolute, while C:a.png
    // gets the picture folder in front.
    const bool drive = name.size() >= 3 && name[1] == ':' && separator(name[2]);
    if (name.empty() || drive || separator(name[0])) return name;
    return RootDir() + "Pictures\\" + name;
}

std::unique_ptr<Pyxa::DDImage> EngineHost::LoadImageWithAlpha(const std::string& colourPath,
                                                             const std::string& alphaPath) {
    ImageLib::ImagePtr loaded = ImageLib::LoadImageAndAlpha(colourPath, alphaPath);
    // An image without pixel data counts as a failed load, so callers get either null or an image
    // filled from real bits.
    if (!loaded || loaded->GetBits() == nullptr) return nullptr;
    auto image = std::make_unique<Pyxa::DDImage>(Display());
    image->SetBits(loaded->GetBits(), loaded->GetWidth(), loaded->GetHeight(), true);
    image->filePath = colourPath.empty() ? alphaPath : colourPath;
    return image;
}

EngineHost& GetEngineHost() { return g_host != nullptr ? *g_host : g_default_host; }

void SetEngineHost(EngineHost* host) {
    g_host = host;
    // Going back to the defaults counts too, so values read from the removed host are recognised
    // as stale.
    ++g_host_generation;
}

std::uint32_t EngineHostGeneration() { return g_host_generation; }
