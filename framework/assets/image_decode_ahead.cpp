/*
 * Decodes listed pictures on worker threads and passes each result to the load that asks for it.
 * The constructor turns the paths into items and starts threads in State::Work, which claim items
 * in list order up to a horizon. Take finds an item by its normalised path, moves the horizon on
 * through Reached, and then hands over the picture, waits for it or declines. One mutex guards the
 * state's items and counts, another the pointer to the single active state.
 */
#include "framework/assets/image_decode_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "framework/assets/image_file_access.h"
#include "platform/j2k.h"

namespace ImageLib {

namespace {

// Serves only for lookup: "PICS\Back.J2K" and "pics/back.j2k" share a key, but the file is opened
// by the path as given. Only ASCII letters are folded.
std::string PathKey(const std::string& path) {
    std::string key = path;
    for (char& c : key) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// The extension after the last '.' of the file name, or empty.
std::string ExtensionOf(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension, "a.b/c.png"
    // has ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return path.substr(dot);
}

}  // namespace

struct DecodeAhead::State {
    // A worker moves an item from kQueued through kDecoding to kDone, and a load then makes it
    // kTaken. A load that comes first goes straight from kQueued to kTaken.
    enum class Stage { kQueued, kDecoding, kDone, kTaken };
    struct Item {
        std::string path;
        Stage stage = Stage::kQueued;
        ImagePtr image;
        LoadError why = LoadError::kNone;
    };

    mutable std::mutex mutex;
    std::condition_variable workToDo;   // workers: the window moved, or stop
    std::condition_variable itemDone;   // loads: a picture is decoded
    // Not resized once the workers run: they and Take keep references to items while the mutex is
    // released.
    std::vector<Item> items;
    std::unordered_map<std::string, std::size_t> byKey;
    std::size_t next = 0;               // the next item a worker looks at
    std::size_t horizon = 0;            // workers start items below it
    std::size_t window = 1;
    bool stop = false;
    Counts counts;
    std::vector<std::thread> workers;

    void Work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Running out of items also ends the wait, so that a worker can leave instead of
            // waiting for a horizon that cannot pass the end.
            workToDo.wait(lock, [this] { return stop || next >= items.size() || next < horizon; });
            if (stop || next >= items.size()) return;
            // Claimed under the lock, so no two workers get the same item.
            Item& item = items[next++];
            // A load already took this one and decodes it itself.
            if (item.stage != Stage::kQueued) continue;
            item.stage = Stage::kDecoding;
            const std::string path = item.path;
            // Reading and decoding run unlocked; otherwise the workers would take turns and Take
            // would block behind them.
            lock.unlock();
            LoadError why = LoadError::kNone;
            ImagePtr image;
            FileBuffer bytes;
            why = ReadWholeImageFile(OpenImageFile(path), bytes);
            if (why == LoadError::kNone) image = DecodeImage(ExtensionOf(path), bytes.Data(), bytes.Size(), &why);
            if (image) why = LoadError::kNone;
            lock.lock();
            item.image = std::move(image);
            item.why = why;
            // Set for failures too, or a load waiting for this item would never wake.
            item.stage = Stage::kDone;
            itemDone.notify_all();
        }
    }

    // Under the lock: item index was reached by the loads.
    void Reached(std::size_t index) {
        // With a window of 2, reaching item 0 gives a horizon of 3, so items 1 and 2 may start. It
        // never moves back when loads come out of order.
        const std::size_t newHorizon = std::min(items.size(), index + 1 + window);
        if (newHorizon > horizon) {
            horizon = newHorizon;
            workToDo.notify_all();
        }
    }
};

namespace {

std::mutex& ActiveMutex() {
    static std::mutex mutex;
    return mutex;
}

// Read or changed only with ActiveMutex held.
std::shared_ptr<DecodeAhead::State>& Active() {
    static std::shared_ptr<DecodeAhead::State> active;
    return active;
}

}  // namespace

DecodeAhead::DecodeAhead(const std::vector<std::string>& paths, int workers, int window)
    : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.items.reserve(paths.size());
    for (const std::string& path : paths) {
        if (ExtensionOf(path).empty()) continue;
        // The key maps to the index the item is about to get; a repeated path fails to insert and
        // is dropped.
        if (!s.byKey.emplace(PathKey(path), s.items.size()).second) continue;
        s.items.push_back(State::Item{path, State::Stage::kQueued, nullptr, LoadError::kNone});
    }
    s.counts.queued = static_cast<int>(s.items.size());
    s.window = static_cast<std::size_t>(std::max(window, 1));
    // Before any load, the first window items may start.
    s.horizon = std::min(s.items.size(), s.window);
    if (workers < 1 || s.items.empty()) return;
    {
        std::lock_guard<std::mutex> lock(ActiveMutex());
        // Another one is active: this one keeps its counts but starts no threads and is never
        // asked by Take.
        if (Active()) return;
        Active() = state_;
    }
    // The workers share the loading thread's heap.
    platform::J2K_PrepareDecodingThreads();
    // Each thread holds its own reference to the state.
    for (int i = 0; i < workers; ++i) s.workers.emplace_back([state = state_] { state->Work(); });
}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard<std::mutex> lock(ActiveMutex());
        // An instance that never became active must not switch off the one that is.
        if (Active() == state_) Active().reset();
    }
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Set under the mutex so that a worker about to wait cannot miss it. The mutex is free
        // again before the joins, because workers need it to store their last picture.
        state_->stop = true;
    }
    state_->workToDo.notify_all();
    for (std::thread& worker : state_->workers) worker.join();
    // The decoders' buffers kept for the next picture are no longer needed.
    if (!state_->workers.empty()) platform::J2K_ReleaseWorkBuffers();
    // What no load took goes with the state (a load still holding it finds it stopped).
}

bool DecodeAhead::IsActive() const {
    std::lock_guard<std::mutex> lock(ActiveMutex());
    return Active() == state_;
}

DecodeAhead::Counts DecodeAhead::GetCounts() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Counts counts = state_->counts;
    counts.unused = 0;
    for (const State::Item& item : state_->items)
        if (item.stage == State::Stage::kDone) ++counts.unused;
    return counts;
}

bool DecodeAhead::Take(const std::string& path, ImagePtr* image, LoadError* why) {
    std::shared_ptr<State> state;
    {
        std::lock_guard<std::mutex> lock(ActiveMutex());
        // The copied pointer keeps the state alive if the DecodeAhead ends during this call.
        state = Active();
    }
    if (!state) return false;
    State& s = *state;
    std::unique_lock<std::mutex> lock(s.mutex);
    const auto found = s.byKey.find(PathKey(path));
    if (found == s.byKey.end() || s.stop) return false;
    const std::size_t index = found->second;
    State::Item& item = s.items[index];
    // Done whatever the item's stage, so the workers also keep ahead of loads that decode for
    // themselves.
    s.Reached(index);
    if (item.stage == State::Stage::kQueued || item.stage == State::Stage::kTaken) {
        // A repeated load finds kTaken and is not counted again.
        if (item.stage == State::Stage::kQueued) ++s.counts.leftToLoad;
        item.stage = State::Stage::kTaken;
        return false;
    }
    if (item.stage == State::Stage::kDecoding) {
        ++s.counts.waitedFor;
        // A worker always finishes the picture it started, stopped or not.
        s.itemDone.wait(lock, [&item] { return item.stage == State::Stage::kDone; });
    }
    // A failed decode counts as handed over too: the caller gets true with a null image and does
    // not try again.
    ++s.counts.handedOver;
    item.stage = State::Stage::kTaken;
    *image = std::move(item.image);
    if (!*image && why != nullptr) *why = item.why;
    return true;
}

int DecodeAhead::DefaultWorkers() {
    const unsigned processors = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when unknown; testing that first keeps processors - 1 from
    // wrapping. 2 processors give 1 worker, 16 give 3.
    return processors <= 1 ? 0 : static_cast<int>(std::min(processors - 1, 3u));
}

}  // namespace ImageLib
