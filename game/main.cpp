// The game.
//
//   tuzzles [--window | --full-screen] [--updates N] [--screenshot FILE]
//
// Without switches it runs as a player starts it (in the screen mode the
// settings ask for; full screen the first time).  --window and
// --full-screen store that screen mode first, as the options would.  For tests: --updates N
// ends the program once the title has shown for N updates; --screenshot
// FILE then saves the last frame presented to the window as a PNG (or, when
// nothing was presented, the title drawn into memory).
//
// For the tests that drive the program in a window: when KR_STATUS_FILE
// names a file, the program keeps in it how far it has run (its updates and
// frames drawn, its screen, whether it runs in a window, whether one of its
// dialogs is open, where the captioned buttons that take a click now are,
// and the open dialog's check boxes and switches with the words beside them
// and whether each is ticked), rewritten whole every
// few updates, so that a test waits on the game's progress rather than on
// the clock and finds a button by its caption rather than by a fixed point.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/overlays/overlay_listing.h"
#include "engine/widgets/dx_dialog.h"
#include "engine/widgets/kr_button.h"
#include "engine/widgets/kr_font_button.h"
#include "framework/app/widget_manager.h"
#include "framework/app/crash_catcher.h"
#include "framework/assets/image_lib.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "game/frontend/tuzzles.h"
#include "platform/ddraw_present.h"
#include "platform/display_presence.h"
#include "platform/window.h"

namespace {

struct Options {
    int screenMode = -1;  // -1: as stored; 0 window; 1 full screen
    int updates = 0;      // 0: run until closed
    std::string screenshot;
};

class Program : public Tuzzles {
public:
    // The program reads its own switches.
    explicit Program(const Options& options) : options_(options) { commandLineParsed = true; }

    int InitKrApp() override {
        KrReg frameworkKey;
        if (options_.screenMode >= 0 && OpenFrameworkKey(frameworkKey)) {
            frameworkKey.WriteDword(static_cast<std::uint32_t>(options_.screenMode), "ScreenMode");
        }
        return Tuzzles::InitKrApp();
    }

    void UpdateWidgets() override {
        Tuzzles::UpdateWidgets();
        if (!statusFile_.empty() && updateCount % kStatusPeriod == 0) WriteStatus();
    }

    void OnUpdate() override {
        Tuzzles::OnUpdate();
        if (options_.updates <= 0 || done_ || CurrentStateIndex() != kIntroState) return;
        if (++titleUpdates_ < options_.updates) return;
        done_ = true;
        if (!options_.screenshot.empty()) saved_ = SaveScreen(options_.screenshot);
        Pyxa::PyxaAppBase::Shutdown();
    }

    int Run() override {
        const int code = Tuzzles::Run();
        if (code != 0 || options_.updates <= 0) return code;
        if (!done_) {
            std::fprintf(stderr, "tuzzles: the title did not show\n");
            return 1;
        }
        if (!options_.screenshot.empty() && !saved_) {
            std::fprintf(stderr, "tuzzles: the screenshot could not be saved\n");
            return 1;
        }
        return 0;
    }

private:
    static constexpr int kStatusPeriod = 5;  // updates between two reports
    // The most a check box's words stand right of it.
    static constexpr int kCaptionGap = 20;

    // Written to a file beside it and renamed over it: a reader never sees
    // half a report.
    void WriteStatus() {
        const std::string partial = statusFile_ + ".part";
        std::FILE* file = std::fopen(partial.c_str(), "w");
        if (file == nullptr) return;
        std::fprintf(file, "updates %d\nframes %d\nupdate_ms %d\nstate %d\nwindowed %d\ndialog %d\n", updateCount,
                     drawCount, updateInterval, CurrentStateIndex(), windowed ? 1 : 0, IsModalDialogOpen() ? 1 : 0);
        // "button <centre x> <centre y> <caption>", lowest drawn first.
        for (KrOverlay* o : ShownOverlaysInDrawOrder()) {
            auto* b = dynamic_cast<KrFontButton*>(o);
            if (b == nullptr || !b->IsEnabled() || !b->acceptsInput || b->Caption().empty() || b->ScaledWidth() <= 0)
                continue;
            std::fprintf(file, "button %d %d %s\n", b->GetCenterX(), b->GetCenterY(), b->Caption().c_str());
        }
        // "toggle <centre x> <centre y> <0 or 1> <the words beside it>": the
        // open dialog's check boxes and switches that take a click.
        auto* dialog = widgetManager ? dynamic_cast<KrDxDialog*>(widgetManager->focusWidget) : nullptr;
        for (KrOverlay* o : dialog != nullptr ? ShownOverlaysInDrawOrder() : std::vector<KrOverlay*>{}) {
            auto* b = dynamic_cast<KrButton*>(o);
            if (b == nullptr || !b->IsToggle() || !b->IsEnabled() || !b->acceptsInput) continue;
            const KrRect r = b->GetRect();
            for (const auto& line : dialog->Texts()) {
                const KrRect t = line->GetRect();
                if (t.left < r.right || t.left > r.right + kCaptionGap || t.top >= r.bottom || t.bottom <= r.top) continue;
                std::fprintf(file, "toggle %d %d %d %s\n", b->GetCenterX(), b->GetCenterY(), b->checked == 1 ? 1 : 0,
                             line->text.c_str());
                break;
            }
        }
        const bool written = std::fclose(file) == 0;
        if (written) std::rename(partial.c_str(), statusFile_.c_str());
    }

    bool SaveScreen(const std::string& path) {
        platform::ddraw::PresentedFrame frame = platform::ddraw::LastPresentedFrame();
        if (frame.width <= 0 || frame.height <= 0) {
            Pyxa::MemoryImage drawn;
            drawn.Create(ScreenWidth(), ScreenHeight());
            {
                Pyxa::Graphics g(&drawn);
                if (Pyxa::Widget* widget = CurrentWidget()) widget->Draw(g);
            }
            frame.width = ScreenWidth();
            frame.height = ScreenHeight();
            const std::uint32_t* bits = drawn.GetBits();
            frame.pixels.assign(bits, bits + static_cast<std::size_t>(frame.width) * frame.height);
        }
        ImageLib::ImagePtr image = ImageLib::CreateImage(frame.width, frame.height);
        if (!image) return false;
        std::copy(frame.pixels.begin(), frame.pixels.end(), image->GetBits());
        return ImageLib::SavePngFile(path, *image);
    }

    Options options_;
    const std::string statusFile_ = [] {
        const char* path = std::getenv("KR_STATUS_FILE");
        return std::string(path != nullptr ? path : "");
    }();
    int titleUpdates_ = 0;
    bool done_ = false;
    bool saved_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    Pyxa::EnsureCrashCatcher();
    Options options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--updates") == 0 && hasValue) {
            options.updates = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--window") == 0) {
            options.screenMode = 0;
        } else if (std::strcmp(argv[i], "--full-screen") == 0) {
            options.screenMode = 1;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && hasValue) {
            options.screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--window | --full-screen] [--updates N] [--screenshot FILE]\n", argv[0]);
            return 2;
        }
    }
    if (!options.screenshot.empty() && options.updates <= 0) options.updates = 125;
    // Without a display nothing could be shown: the start ends before it
    // makes a folder or writes a setting, with one line naming the display.
    if (!platform::Windows().Start() && !platform::MissingDisplay().empty()) {
        std::fprintf(stderr, "Tuzzles: %s\n", platform::MissingDisplay().c_str());
        return 1;
    }
    return Kr::RunKrWinApp([&] { return std::make_unique<Program>(options); });
}
