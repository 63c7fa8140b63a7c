// The play pictures loaded after the title.

#include "game/frontend/play_pictures.h"

#include <chrono>

#include "framework/base/debug_output.h"
#include "framework/base/format_string.h"
#include "game/frontend/loading.h"
#include "game/frontend/loading_list.h"

PlayPictures::PlayPictures(Overlays* bank) : bank_(bank) {}

// Destroying a joinable std::thread would end the program, so it is joined first.
PlayPictures::~PlayPictures() { Stop(); }

void PlayPictures::Load() {
    const auto start = std::chrono::steady_clock::now();
    LoadingTargets targets;
    targets.bank = bank_;
    std::atomic<int> steps{0};
    const bool finished =
        Loading::RunLoadingList(targets, [this] { return stop_.load(std::memory_order_relaxed); }, steps, -1, nullptr,
                                LoadingPhase::kPlay);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Pyxa::OutputDebugText(Pyxa::FormatString("Play pictures: %d steps in %.0f ms%s.\r\n", steps.load(), ms,
                                             finished ? "" : ", stopped"));
    // Pairs with the acquire in Done: a thread that reads true also sees the pictures stored
    // before it.
    done_.store(finished, std::memory_order_release);
}

void PlayPictures::Start() {
    // Running stays true after Load returns until a join, so a finished but unjoined thread is not
    // assigned over, which would end the program.
    if (Done() || Running()) return;
    stop_ = false;
    thread_ = std::thread([this] { Load(); });
}

double PlayPictures::Wait() {
    if (Done() && !Running()) return 0.0;
    const auto start = std::chrono::steady_clock::now();
    if (Running()) thread_.join();
    // After a stopped load done_ is still false, so the caller runs the list itself; stop_ is
    // cleared first because Load's stop test reads it.
    if (!Done()) {
        stop_ = false;
        Load();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void PlayPictures::Stop() {
    if (!Running()) return;
    stop_ = true;
    thread_.join();
}
