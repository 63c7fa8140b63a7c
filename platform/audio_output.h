#pragma once
// The way out of the sound device's mix (internal to the platform).
//
// The output is kept by one thread of its own, the keeper, so that nothing
// the sound server does can hold the program: opening an output, watching
// it and closing it may each block for as long as a hung server does, and
// only the keeper ever waits on them.
//
//   - A device that wants output gets it as soon as one can be opened.
//     While none can (no server yet, or the one there was is gone), the
//     keeper tries again every kReopenPace and mixes the device in silence
//     at the output's pace, so sounds end and songs run on as if heard.
//   - An output that is lost (its server gone, its device unplugged) is
//     closed and a new one opened in its place; the device's voices and
//     their positions are the same before and after.
//   - Giving up the output stops the mixing at once and waits at most
//     kCloseWait for the close; a close that hangs is left to the keeper,
//     and the process can end without it.
//
// The real output is SDL's audio (audio_output_sdl.cpp); tests put a
// scripted one in its place (testing/scripted_audio_output.h).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform::audio {

class SoundDevice;

inline constexpr std::uint16_t kOutputFrames = 512;  // about 12 ms a block
inline constexpr std::chrono::milliseconds kReopenPace{1500};
inline constexpr std::chrono::milliseconds kWatchPace{250};
inline constexpr std::chrono::milliseconds kCloseWait{2000};
// How long a look at the outputs waits for the keeper.
inline constexpr std::chrono::milliseconds kSurveyWait{1000};

// The outputs an audio system offers, as (description, driver) pairs.
using OutputList = std::vector<std::pair<std::string, std::string>>;

// What the output's thread pulls the mix from: the device attached now, or
// silence.
class OutputLink {
public:
    void Attach(SoundDevice* device);
    // The device is not pulled after this returns (a pull in progress ends
    // first); nothing when another device is attached.
    void Detach(SoundDevice* device);
    // Mixes `frames` stereo 16-bit frames into out.  `heard`: from a real
    // output, whose step (dsound_config.h) then runs.
    void Pull(std::int16_t* out, std::uint32_t frames, bool heard);

private:
    std::mutex mutex_;
    SoundDevice* device_ = nullptr;
};

// One audio output at kMixRate, stereo 16-bit.  Called by the keeper only,
// one call at a time; every call may block.
class OutputBackend {
public:
    virtual ~OutputBackend() = default;
    // Opens the default output, whose thread pulls the link; false (and
    // why) when none can be had now.
    virtual bool Open(OutputLink& link, std::string& why) = 0;
    // Whether the open output is gone.
    virtual bool Lost() = 0;
    virtual void Close() = 0;
    // The outputs on offer now (looked up also while closed).
    virtual OutputList Outputs() = 0;
};

// SDL's audio.
OutputBackend& SdlOutput();

// Runs the output step (dsound_config.h) after a heard mix.
void RunOutputStep(std::uint64_t frames_mixed);

// The keeper, one for the process.  It lives until the process ends and is
// never waited for at the end.
class OutputKeeper {
public:
    static OutputKeeper& Instance();

    // The device's mix goes out from now on, as soon as an output opens; a
    // device attached later takes its place.
    void Attach(SoundDevice* device);
    // Stops pulling the device and closes the output when it was the
    // device attached, waiting at most kCloseWait for the close.
    void Detach(SoundDevice* device);
    // The outputs on offer, waiting at most kSurveyWait for the look (an
    // empty list when it takes longer).
    OutputList Outputs();

    // For tests: the backend used from now on (nullptr: SDL's) and the
    // paces.  Waits until the keeper is idle with no output open.
    void SetBackend(OutputBackend* backend, std::chrono::milliseconds reopen = kReopenPace,
                    std::chrono::milliseconds watch = kWatchPace);

private:
    using Clock = std::chrono::steady_clock;

    OutputKeeper() = default;
    void StartLocked();
    void Run();
    // Runs a backend call with the mutex let go, marked busy.
    template <typename Call>
    auto Unlocked(std::unique_lock<std::mutex>& hold, Call call);
    // Pulls silent blocks as far as the clock has come since `since`.
    void PullSilence(std::unique_lock<std::mutex>& hold);

    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    OutputLink link_;
    OutputBackend* backend_ = nullptr;  // nullptr: SDL's
    OutputBackend* open_ = nullptr;     // the backend whose output is open
    SoundDevice* attached_ = nullptr;
    bool busy_ = false;  // in a call with the mutex let go
    Clock::time_point next_attempt_{};
    bool silent_ = false;  // mixing in silence since silent_since_
    Clock::time_point silent_since_{};
    std::uint64_t silent_frames_ = 0;
    std::uint64_t surveys_asked_ = 0;
    std::uint64_t surveys_done_ = 0;
    OutputList outputs_;
    std::chrono::milliseconds reopen_pace_ = kReopenPace;
    std::chrono::milliseconds watch_pace_ = kWatchPace;
};

}  // namespace platform::audio
