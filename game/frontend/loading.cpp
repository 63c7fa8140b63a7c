// The loading screen and the loading thread's run of the loading task list.

#include "game/frontend/loading.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/app/engine_button.h"
#include "foundation/files/archive_open.h"
#include "foundation/files/file_object.h"
#include "foundation/ini/ini_section.h"
#include "framework/assets/image_decode_ahead.h"
#include "framework/base/debug_output.h"
#include "framework/base/format_string.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/special_tuzzles.h"
#include "platform/clock.h"

namespace {

const char* const kBackgroundFile = "states/loading/loading_bg_888.jp2";
const char* const kBrightFile = "states/loading/bright_888.png";
const char* const kDarkFile = "states/loading/dark_888.png";
const char* const kColouredFile = "states/loading/colored_888.jp2";
const char* const kSplashFile = "states/loading/splash_888.jp2";

// Whether a picture opens under the picture root, archive first.
bool PictureOpens(const std::string& name) {
    KrOrvexApp* app = dynamic_cast<KrOrvexApp*>(KrGameApp::Instance());
    const std::string path = GetEngineHost().GetPicturePath(name);
    FileHandle file = app != nullptr ? app->OpenFile(path.c_str(), false, true)
                                     : Kr::OpenProgramFile(KrString(path), false, true);
    return file && file->IsOpen();
}

}  // namespace

Loading::Loading() : timer_(false, false) {}

Loading::~Loading() = default;

std::atomic<int>& Loading::TasksDone() {
    TuzzlesBase* app = TheAppOrNull();
    return app != nullptr ? app->loadingDone : ownDone_;
}

std::atomic<int>& Loading::TasksTotal() {
    TuzzlesBase* app = TheAppOrNull();
    return app != nullptr ? app->loadingTotal : ownTotal_;
}

void Loading::Init() {
    timer_.Restart();
    background_.LoadImage(kBackgroundFile);
    bright_.LoadImage(kBrightFile);
    dark_.LoadImage(kDarkFile);
    coloured_.LoadImage(kColouredFile);
    background_.SetLayer(21);
    barY_ = kBarCentreY - bright_.GetImageHeight() / 2;
    bright_.SetPos(0, barY_);
    dark_.SetPos(0, barY_);
    coloured_.SetPos(0, barY_);
    if (PictureOpens(kSplashFile)) {
        splash_.LoadImage(kSplashFile);
        timer_.Restart();
    } else {
        // No splash: the bar shows from the first frame.
        timer_.Restart(kSplashMs);
    }
}

Loading::BarWidths Loading::BarGeometry(int done, int range) {
    BarWidths out;
    if (range < 1) range = 1;
    if (done < 0) done = 0;
    const double fraction = std::min(1.0, static_cast<double>(done) / range);
    const int w = static_cast<int>(fraction * kBarWidth);
    out.bright = std::min(w + kBrightEdge, kBarWidth);
    out.dark = std::min(w + kDarkEdge, kBarWidth);
    out.coloured = w;
    return out;
}

void Loading::Render(Pyxa::Graphics& g) {
    lastBar_ = BarWidths{};
    if (splash_.GetImage() != nullptr) {
        splash_.Draw(g);
        if (!timer_.IsPaused() && timer_.Elapsed() >= kSplashMs) {
            timer_.Restart();
            progressBase_ = TasksDone().load(std::memory_order_relaxed);
            splash_.AttachNewImage();
        }
        return;
    }
    background_.Draw(g);
    const int total = TasksTotal().load(std::memory_order_relaxed);
    if (total <= 0) return;
    if (progressRange_ == 0) progressRange_ = BarRange(total, progressBase_);
    lastBar_ = BarGeometry(TasksDone().load(std::memory_order_relaxed) - progressBase_, progressRange_);
    const auto draw = [&g, this](KrOverlay& bar, int width) {
        // A bar whose picture is missing stays invisible (no placeholder).
        if (width <= 0 || bar.GetImage() == nullptr || bar.IsImageMissing()) return;
        const int w = std::min(width, bar.GetImageWidth());
        bar.DrawPartAt(g, KrRect{0, 0, w, bar.GetImageHeight()}, 0, barY_);
    };
    draw(bright_, lastBar_.bright);
    draw(dark_, lastBar_.dark);
    draw(coloured_, lastBar_.coloured);
}

void Loading::Update() {
    KrGameApp::State::Update();
    // The loading thread only counts its steps; the redraw is asked for here.
    const int done = TasksDone().load(std::memory_order_relaxed);
    if (done != lastSeenDone_ || splash_.GetImage() != nullptr) {
        lastSeenDone_ = done;
        DirtySelf();
    }
}

void Loading::Leave(int next) {
    (void)next;
    for (KrOverlay* picture : {&splash_, &background_, &bright_, &dark_, &coloured_}) picture->AttachNewImage();
    background_.SetLayer(KrOverlay::kBackLayer);
}

namespace {

// For benchmarks only: KR_DECODE_AHEAD_WORKERS sets the number of decoding
// workers (0 decodes every picture in its own step, as a reference).
int DecodeAheadWorkers(int asked) {
    if (asked >= 0) return asked;
    const char* text = std::getenv("KR_DECODE_AHEAD_WORKERS");
    if (text != nullptr && *text >= '0' && *text <= '9') return std::min(std::atoi(text), 16);
    return ImageLib::DecodeAhead::DefaultWorkers();
}

// For benchmarks only: with KR_LOADING_STEP_TIMES naming a file, the time of
// every counted step is written there once the lists end, one line a step:
// microseconds, a tab, the step's file.  The uncounted loaders and the fonts'
// set-up are charged to the step after them.
class StepTimes {
public:
    explicit StepTimes(LoadingPhase phase) : phase_(phase) {
        const char* path = std::getenv(phase == LoadingPhase::kPlay ? "KR_PLAY_PICTURE_TIMES" : "KR_LOADING_STEP_TIMES");
        if (path == nullptr || *path == '\0') return;
        path_ = path;
        micros_.reserve(kLoadingSteps);
        last_ = std::chrono::steady_clock::now();
    }
    ~StepTimes() {
        if (path_.empty()) return;
        std::ofstream out(path_, std::ios::trunc);
        std::size_t step = 0;
        for (const auto* list : {&MainLoadingList(), &UiArtLoadingList()}) {
            for (const LoadingEntry& entry : *list) {
                if (entry.kind == LoadingKind::kHook || !InPhase(entry, phase_)) continue;
                if (step >= micros_.size()) return;
                out << micros_[step++] << '\t' << (entry.file != nullptr ? entry.file : "") << '\n';
            }
        }
    }
    StepTimes(const StepTimes&) = delete;
    StepTimes& operator=(const StepTimes&) = delete;

    void StepDone() {
        if (path_.empty()) return;
        const auto now = std::chrono::steady_clock::now();
        micros_.push_back(std::chrono::duration_cast<std::chrono::microseconds>(now - last_).count());
        last_ = now;
    }

private:
    LoadingPhase phase_;
    std::string path_;
    std::vector<long long> micros_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

bool Loading::RunLoadingList(LoadingTargets& targets, const std::function<bool()>& stopRequested,
                             std::atomic<int>& tasksDone, int decodeAheadWorkers,
                             ImageLib::DecodeAhead::Counts* decoded, LoadingPhase phase) {
    StepTimes times(phase);
    // The lists' pictures are decoded a little ahead on a few workers; the
    // steps still load them one by one, in order, and count as they finish.
    std::vector<std::string> pictures = LoadingPictureFiles(phase);
    for (std::string& file : pictures) file = GetEngineHost().GetPicturePath(file);
    ImageLib::DecodeAhead decodeAhead(pictures, DecodeAheadWorkers(decodeAheadWorkers), kDecodeAheadWindow);
    LoadingRunner runner(targets, stopRequested, [&tasksDone, &times] {
        times.StepDone();
        tasksDone.fetch_add(1, std::memory_order_relaxed);
        platform::Sleep(0);
    }, phase);
    const bool finished = runner.RunAll();
    const ImageLib::DecodeAhead::Counts counts = decodeAhead.GetCounts();
    Pyxa::OutputDebugText(Pyxa::FormatString(
        "Loading: %d of %d pictures decoded ahead (%d waited for), %d left to their steps, %d unused.\r\n",
        counts.handedOver, counts.queued, counts.waitedFor, counts.leftToLoad, counts.unused));
    if (decoded != nullptr) *decoded = counts;
    return finished;
}

void Loading::RunLoadingTasks() {
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr) return;
    // The play pictures come after the title: their steps are not the bar's.
    const int configured = KrInifile::GetGlobalSection(app->m_GameIni).GetInt("LoadingTasks", 0);
    app->loadingTotal = std::max(configured - CountedSteps(LoadingPhase::kPlay), 0);

    LoadingTargets targets;
    targets.bank = &app->m_Overlays;
    targets.fonts = {&app->m_fntBigTitle,     &app->m_fntWelcome,     &app->m_fntBigPopupPoints,
                     &app->m_fntBloaty,       &app->m_fntPopupPoints, &app->m_fntPointsGreen,
                     &app->m_fntScore,        &app->m_fntCombo,       &app->m_fntScrubCombo,
                     &app->m_fntClock,        &app->m_fntFrenzyPercent, &app->m_fntHint,
                     &app->m_fntComic14,      &app->m_fntMono18,      &app->m_fntMono12,
                     &app->m_fntMono14,       &app->m_fntMono24,      &app->m_fntCash,
                     &app->m_fntCashSmall};
    targets.dialogFontBlack = &app->m_fntMono18Black;
    targets.mono24Dark = &app->m_fntMono24Dark;
    targets.soundGroup = &app->m_SoundGroup;
    targets.musicGroup = &app->m_MusicGroup;
    targets.sounds = app->m_Sounds.data();
    targets.soundSlots = static_cast<int>(app->m_Sounds.size());
    for (std::size_t i = 0; i < targets.dialogFrames.size(); ++i) targets.dialogFrames[i] = &app->m_DialogFrames[i];
    targets.buttonHolder = &app->m_ButtonHolder;
    targets.art = &art_;
    // The specials' pictures with the others, so the first explosion does not stall.
    targets.specialTuzzles = [] { Specials::LoadPictures(); };

    const auto stop = [app] { return app->closedByUser.load() || app->shutdownRequested.load(); };
    if (!RunLoadingList(targets, stop, app->loadingDone, -1, &decodeAheadCounts_, LoadingPhase::kStartup)) {
        app->loadingCancelled = true;
        Pyxa::OutputDebugText("Loading stopped: the program is closing.\r\n");
        // The close that was turned down while a step ran goes ahead now,
        // on the main thread's next pass.
        app->RequestShutdown();
    }
}

void Loading::OnLoadingThreadCompleted() {
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr) return;
    if (app->loadingCancelled.load()) return;
    app->SetMousePos(app->m_Cursor.GetX(), app->m_Cursor.GetY());
    // The last two sounds of the list are the buttons' click and hover.
    const int lastSound = kLoadingSounds - 1;
    SetEngineClickSound(app->m_Sounds[static_cast<std::size_t>(lastSound - 1)]);
    SetEngineHoverSound(app->m_Sounds[static_cast<std::size_t>(lastSound)]);
}
