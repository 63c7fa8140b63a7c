#pragma once
// An audio output that exists only in the test, in place of SDL's for the
// sound devices made while it lives (outside manual mode): it opens when the
// test has made one available, is lost when the test says, can hang in an
// open or a close until the test lets go (as a sound server that does not
// answer), and its output's thread is the test, which pulls the mix through
// Pull.  The keeper tries again at a fast pace while it is installed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/audio_output.h"

namespace platform::testing {

class ScriptedAudioOutput final : public audio::OutputBackend {
public:
    ScriptedAudioOutput() {
        audio::OutputKeeper::Instance().SetBackend(this, std::chrono::milliseconds(20), std::chrono::milliseconds(2));
    }
    ~ScriptedAudioOutput() override {
        Hang(false);
        audio::OutputKeeper::Instance().SetBackend(nullptr);
    }
    ScriptedAudioOutput(const ScriptedAudioOutput&) = delete;
    ScriptedAudioOutput& operator=(const ScriptedAudioOutput&) = delete;

    // Opens succeed from now on (or fail, with an output already open kept).
    void SetAvailable(bool available) {
        std::lock_guard<std::mutex> hold(mutex_);
        available_ = available;
        changed_.notify_all();
    }
    // The open output is gone (as its server killed); opens fail until the
    // test makes one available again.
    void Lose() {
        std::lock_guard<std::mutex> hold(mutex_);
        lost_ = open_;
        available_ = false;
        changed_.notify_all();
    }
    // Opens and closes block until let go.
    void Hang(bool hang) {
        std::lock_guard<std::mutex> hold(mutex_);
        hang_ = hang;
        changed_.notify_all();
    }

    // Pulls `frames` through the open output, as its thread would: false
    // when none is open (or it is lost).
    bool Pull(std::vector<std::int16_t>& out, std::uint32_t frames) {
        std::lock_guard<std::mutex> hold(pull_mutex_);
        audio::OutputLink* link = nullptr;
        {
            std::lock_guard<std::mutex> state(mutex_);
            if (!open_ || lost_) return false;
            link = link_;
        }
        out.assign(static_cast<std::size_t>(frames) * 2, 0);
        link->Pull(out.data(), frames, true);
        return true;
    }

    // Counts of the keeper's calls so far.
    struct Counts {
        int attempts = 0;  // opens asked for
        int opens = 0;     // opens that succeeded
        int closes = 0;
        int hanging = 0;   // calls blocked now
        bool open = false;
    };
    Counts Now() {
        std::lock_guard<std::mutex> hold(mutex_);
        return counts_;
    }
    // Waits until the counts satisfy `done` (true), or gives up after a
    // limit far beyond any machine's pace (false).
    bool WaitFor(const std::function<bool(const Counts&)>& done) {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, std::chrono::seconds(30), [&] { return done(counts_); });
    }

    bool Open(audio::OutputLink& link, std::string& why) override {
        std::unique_lock<std::mutex> hold(mutex_);
        ++counts_.attempts;
        Block(hold);
        if (!available_) {
            why = "no output in the script";
            changed_.notify_all();
            return false;
        }
        open_ = true;
        lost_ = false;
        link_ = &link;
        ++counts_.opens;
        counts_.open = true;
        changed_.notify_all();
        return true;
    }
    bool Lost() override {
        std::lock_guard<std::mutex> hold(mutex_);
        return lost_;
    }
    void Close() override {
        std::unique_lock<std::mutex> hold(mutex_);
        Block(hold);
        hold.unlock();
        {
            std::lock_guard<std::mutex> pulling(pull_mutex_);  // an output's thread ends before its close
            hold.lock();
        }
        open_ = false;
        lost_ = false;
        link_ = nullptr;
        ++counts_.closes;
        counts_.open = false;
        changed_.notify_all();
    }
    audio::OutputList Outputs() override {
        std::unique_lock<std::mutex> hold(mutex_);
        Block(hold);
        if (!available_) return {};
        return {{"Scripted output", "scripted"}};
    }

private:
    void Block(std::unique_lock<std::mutex>& hold) {
        if (!hang_) return;
        ++counts_.hanging;
        changed_.notify_all();
        changed_.wait(hold, [&] { return !hang_; });
        --counts_.hanging;
    }

    std::mutex pull_mutex_;  // held by a pull; taken before mutex_
    std::mutex mutex_;
    std::condition_variable changed_;
    bool available_ = false;
    bool open_ = false;
    bool lost_ = false;
    bool hang_ = false;
    audio::OutputLink* link_ = nullptr;
    Counts counts_;
};

}  // namespace platform::testing
