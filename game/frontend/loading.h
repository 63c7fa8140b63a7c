#pragma once
// The loading screen (state 2).  While the framework's loading thread runs
// the loading task list (loading_list.h), the screen shows the splash
// picture for at least three seconds when there is one, then a progress bar
// over its background: a bright, a dark and a coloured bar, each a clipped
// part of a full-width picture, so that the coloured bar is edged by 4
// pixels of dark and 2 more of bright.  The bar's length is the steps done
// since the splash ended against "LoadingTasks" of "game.ini".
//
// The step counters are the framework's (loadingDone, loadingTotal): the
// loading thread only adds to them; the main thread reads them and redraws
// the screen when they moved.

#include <atomic>
#include <cstdint>

#include "engine/overlays/kr_overlay.h"
#include "framework/assets/image_decode_ahead.h"
#include "foundation/time/tick_count.h"
#include "game/app/kr_game_app.h"
#include "game/frontend/loading_list.h"

class Loading : public KrGameApp::State {
public:
    static constexpr std::uint32_t kSplashMs = 3000;
    static constexpr int kBarWidth = 800;
    static constexpr int kBarCentreY = 271;
    // The dark edge and the bright edge beyond the coloured bar.
    static constexpr int kDarkEdge = 4;
    static constexpr int kBrightEdge = 6;

    Loading();
    ~Loading() override;

    // ---- The state.
    // Loads the loading screen's pictures and the splash when there is one.
    void Init() override;
    // The splash, or the background and the bar.
    void Render(Pyxa::Graphics& g) override;
    // Lets go of the pictures (the splash too, when loading ended before it did).
    void Leave(int next) override;
    // Redraws the screen when the loading thread finished steps.
    void Update() override;

    // ---- The loading thread.
    // The lists' start-up steps into the application's members (the play
    // pictures follow later, see play_pictures.h); stops at the next step
    // once a close was requested, says so (loadingCancelled) and asks the
    // main thread to shut down (RequestShutdown).  The
    // bar's total is "LoadingTasks" less the play pictures' steps.
    void RunLoadingTasks();
    // Runs the lists' steps of phase with targets and counters of the
    // caller's; false when stopRequested ended it early.  The pictures are
    // decoded ahead of their steps on a few workers (decodeAheadWorkers; -1:
    // as many as the machine suits); what that did goes to decoded when given.
    static bool RunLoadingList(LoadingTargets& targets, const std::function<bool()>& stopRequested,
                               std::atomic<int>& tasksDone, int decodeAheadWorkers = -1,
                               ImageLib::DecodeAhead::Counts* decoded = nullptr,
                               LoadingPhase phase = LoadingPhase::kAll);
    // How many pictures the decoding workers may run ahead of the steps.
    static constexpr int kDecodeAheadWindow = 8;

    // ---- The main thread, once the loading thread has finished.
    // Points the system pointer at the game's cursor and makes the button
    // sounds the engine's defaults, before the application's start-up goes
    // on to the title; nothing when a close cut the loading short (the
    // program then ends).
    void OnLoadingThreadCompleted();

    // ---- The bar.
    struct BarWidths {
        int bright = 0;
        int dark = 0;
        int coloured = 0;
    };
    // The three widths for done steps of range: w = done / range of the
    // bar (capped at its width); bright w + 6 and dark w + 4, capped too.
    static BarWidths BarGeometry(int done, int range);
    // The bar's range: total - base, at least 1.
    static int BarRange(int total, int base) { return total - base > 1 ? total - base : 1; }

    // The pictures the screen has (read by tests and the harness).
    KrOverlay& Splash() { return splash_; }
    KrOverlay& Background() { return background_; }
    bool ShowsSplash() const { return splash_.GetImage() != nullptr; }
    // The widths the last frame drew (all 0 when it drew no bar).
    const BarWidths& LastBar() const { return lastBar_; }
    int ProgressBase() const { return progressBase_; }
    // The pictures of the screens and dialogs the UI art list loaded.
    LoadedArt& Art() { return art_; }
    // What decoding ahead did in the last run of the lists (read once the
    // loading thread has ended).
    const ImageLib::DecodeAhead::Counts& DecodeAheadCounts() const { return decodeAheadCounts_; }

    // The step counters: the application's, or the screen's own without one.
    std::atomic<int>& TasksDone();
    std::atomic<int>& TasksTotal();

private:
    KrTickCount timer_;
    KrOverlay splash_{KrOverlay::kBackLayer};
    KrOverlay background_{KrOverlay::kBackLayer};
    KrOverlay bright_{KrOverlay::kBackLayer};
    KrOverlay dark_{KrOverlay::kBackLayer};
    KrOverlay coloured_{KrOverlay::kBackLayer};
    int barY_ = 0;
    int progressBase_ = 0;
    int progressRange_ = 0;  // 0 until the first frame that draws the bar
    int lastSeenDone_ = -1;
    BarWidths lastBar_;
    LoadedArt art_;
    ImageLib::DecodeAhead::Counts decodeAheadCounts_;
    std::atomic<int> ownDone_{0};
    std::atomic<int> ownTotal_{0};
};
