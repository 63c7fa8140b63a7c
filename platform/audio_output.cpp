/*
 * Keeps an attached sound device being pulled, whether or not a real output is open. One detached
 * thread in Run does the slow backend work: it surveys the outputs, opens one, polls it for loss
 * and closes it, and while none is open it pulls and discards blocks at the clock's rate. Other
 * threads change the shared state under mutex_ and signal changed_; Detach and Outputs then wait
 * for the thread, up to a time limit. Samples go through OutputLink, whose own mutex guards the
 * device pointer.
 */
#include "platform/audio_output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/audio_mixer.h"
#include "platform/dsound_buffer.h"

namespace platform::audio {
namespace {

// A keeper that falls more than this many blocks behind the clock in
// silence (after a stall) goes on from now rather than mixing the gap at once.
constexpr std::uint64_t kSilenceCatchUpBlocks = 8;

}  // namespace

void OutputLink::Attach(SoundDevice* device) {
    std::lock_guard<std::mutex> hold(mutex_);
    device_ = device;
}

// Pull holds the same mutex while it uses the device, so once this returns no pull still touches
// it. The comparison keeps a late detach of an old device from cutting off a newer one.
void OutputLink::Detach(SoundDevice* device) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (device_ == device) device_ = nullptr;
}

void OutputLink::Pull(std::int16_t* out, std::uint32_t frames, bool heard) {
    std::uint64_t mixed = 0;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (device_ == nullptr) {
            std::memset(out, 0, static_cast<std::size_t>(frames) * 4);
            return;
        }
        mixed = device_->Pull(out, frames);
    }
    if (heard) RunOutputStep(mixed);
}

OutputKeeper& OutputKeeper::Instance() {
    // Never destroyed: its thread may still wait on a hung server while the
    // process ends.
    static OutputKeeper* const keeper = new OutputKeeper();
    return *keeper;
}

void OutputKeeper::StartLocked() {
    if (started_) return;
    started_ = true;
    std::thread([this] { Run(); }).detach();
}

void OutputKeeper::Attach(SoundDevice* device) {
    link_.Attach(device);
    std::lock_guard<std::mutex> hold(mutex_);
    attached_ = device;
    next_attempt_ = Clock::now();
    StartLocked();
    changed_.notify_all();
}

// The link is cut first, so the device gets no more pulls even when the wait below runs out before
// the output has closed.
void OutputKeeper::Detach(SoundDevice* device) {
    link_.Detach(device);
    std::unique_lock<std::mutex> hold(mutex_);
    if (attached_ != device) return;
    attached_ = nullptr;
    changed_.notify_all();
    changed_.wait_for(hold, kCloseWait, [&] { return open_ == nullptr && !busy_; });
}

OutputList OutputKeeper::Outputs() {
    std::unique_lock<std::mutex> hold(mutex_);
    StartLocked();
    // Requests are numbered so that one survey can answer several callers, those numbered up to
    // the count it started with. On a timeout the last known list is returned, which may be empty.
    const std::uint64_t asked = ++surveys_asked_;
    changed_.notify_all();
    changed_.wait_for(hold, kSurveyWait, [&] { return surveys_done_ >= asked; });
    return outputs_;
}

// The device must be detached beforehand, since an output still open after 30 seconds ends the
// process. A null backend makes Run use SdlOutput().
void OutputKeeper::SetBackend(OutputBackend* backend, std::chrono::milliseconds reopen,
                              std::chrono::milliseconds watch) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!changed_.wait_for(hold, std::chrono::seconds(30), [&] { return open_ == nullptr && !busy_; })) {
        std::fprintf(stderr, "The audio output did not close; its backend cannot be changed\n");
        std::abort();
    }
    backend_ = backend;
    reopen_pace_ = reopen;
    watch_pace_ = watch;
    outputs_.clear();
    changed_.notify_all();
}

// busy_ tells Detach and SetBackend that a call is in progress. The destructor locks again once
// the result is made, and also if the call throws. Shared state may have changed meanwhile, so
// callers must test it again.
template <typename Call>
auto OutputKeeper::Unlocked(std::unique_lock<std::mutex>& hold, Call call) {
    busy_ = true;
    hold.unlock();
    struct Relock {
        std::unique_lock<std::mutex>& hold;
        bool& busy;
        std::condition_variable& changed;
        ~Relock() {
            hold.lock();
            busy = false;
            changed.notify_all();
        }
    } relock{hold, busy_, changed_};
    return call();
}

void OutputKeeper::PullSilence(std::unique_lock<std::mutex>& hold) {
    const auto now = Clock::now();
    if (!silent_) {
        silent_ = true;
        silent_since_ = now;
        silent_frames_ = 0;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - silent_since_).count();
    const std::uint64_t due = static_cast<std::uint64_t>(elapsed) * kMixRate / 1000000;
    if (due < silent_frames_ + kOutputFrames) return;
    std::uint64_t blocks = (due - silent_frames_) / kOutputFrames;
    if (blocks > kSilenceCatchUpBlocks) {  // after a stall: on from now
        // At 20 blocks behind, the count jumps to one block short of due, and a single block is
        // mixed to reach it.
        silent_frames_ = due - kOutputFrames;
        blocks = 1;
    }
    silent_frames_ += blocks * kOutputFrames;
    Unlocked(hold, [&] {
        std::vector<std::int16_t> scratch(static_cast<std::size_t>(kOutputFrames) * 2);
        for (std::uint64_t i = 0; i < blocks; ++i) link_.Pull(scratch.data(), kOutputFrames, false);
    });
}

void OutputKeeper::Run() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        OutputBackend& backend = backend_ != nullptr ? *backend_ : SdlOutput();
        if (surveys_done_ < surveys_asked_) {
            // Read before the lock is dropped: a request that arrives during the survey gets a
            // higher number and so causes another one.
            const std::uint64_t asked = surveys_asked_;
            OutputBackend& looked = open_ != nullptr ? *open_ : backend;
            OutputList found = Unlocked(hold, [&] { return looked.Outputs(); });
            outputs_ = std::move(found);
            surveys_done_ = asked;
            continue;
        }
        if (open_ != nullptr) {
            OutputBackend& output = *open_;
            if (attached_ != nullptr && !Unlocked(hold, [&] { return output.Lost(); })) {
                changed_.wait_for(hold, watch_pace_,
                                  [&] { return attached_ == nullptr || surveys_done_ < surveys_asked_; });
                continue;
            }
            // Given up, or lost: closed, and (while wanted) opened again
            // after the pace, mixing in silence until then.
            Unlocked(hold, [&] { output.Close(); });
            // Unlocked has already notified, but the waiters cannot test their condition until
            // mutex_ is released, and by then open_ is null.
            open_ = nullptr;
            next_attempt_ = Clock::now() + reopen_pace_;
            silent_ = false;
            continue;
        }
        if (attached_ == nullptr) {
            silent_ = false;
            changed_.wait(hold, [&] { return attached_ != nullptr || surveys_done_ < surveys_asked_; });
            continue;
        }
        if (Clock::now() >= next_attempt_) {
            std::string why;
            const bool opened = Unlocked(hold, [&] { return backend.Open(link_, why); });
            if (opened) {
                // If the device was detached during Open, a later pass finds attached_ null and
                // closes the output again.
                open_ = &backend;
                silent_ = false;
            } else {
                next_attempt_ = Clock::now() + reopen_pace_;
            }
            continue;
        }
        PullSilence(hold);
        if (attached_ == nullptr) continue;
        // Relies on PullSilence having set silent_since_. The thread sleeps until the next block
        // is due or the next open attempt, whichever comes first.
        const auto next_block = silent_since_ + std::chrono::microseconds(
                                                    (silent_frames_ + kOutputFrames) * 1000000 / kMixRate);
        changed_.wait_until(hold, std::min(next_block, next_attempt_), [&] {
            return attached_ == nullptr || surveys_done_ < surveys_asked_;
        });
    }
}

}  // namespace platform::audio
