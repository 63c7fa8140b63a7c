// The play pictures loaded after the title.

#include "game/frontend/play_pictures.h"

#include <chrono>

#include "game/frontend/loading.h"
#include "game/frontend/loading_list.h"

PlayPictures::PlayPictures(Overlays* bank) : bank_(bank) {}

PlayPictures::~PlayPictures() { Stop(); }

void PlayPictures::Load() {
    LoadingTargets targets;
    targets.bank = bank_;
    std::atomic<int> steps{0};
    const bool finished =
        Loading::RunLoadingList(targets, [this] { return stop_.load(std::memory_order_relaxed); }, steps, -1, nullptr,
                                LoadingPhase::kPlay);
    done_.store(finished, std::memory_order_release);
}

void PlayPictures::Start() {
    if (Done() || Running()) return;
    stop_ = false;
    thread_ = std::thread([this] { Load(); });
}

double PlayPictures::Wait() {
    if (Done() && !Running()) return 0.0;
    const auto start = std::chrono::steady_clock::now();
    if (Running()) thread_.join();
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
