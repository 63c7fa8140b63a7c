/*
 * Loads, plays, fades and stops one sound per handle, and holds back part of that work while the
 * application is in the background. Deferred commands from all handles go into one shared queue,
 * which OnFocusChange replays in order when focus returns. On losing focus it stops the streams
 * that are in the middle of a fade. The shared records are created with the first live handle and
 * deleted with the last, which also releases the device.
 */
#include "sound/sound_handle.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <string>

#include "foundation/text/kr_string.h"
#include "foundation/files/path.h"
#include "platform/clock.h"
#include "sound/sound_device.h"
#include "sound/sound_file_factory.h"
#include "sound/sound_state.h"
#include "sound/streaming_sound.h"

namespace {

// A play uses volume and pan, a volume change uses fraction, a fade-in uses ms, and a stop needs
// only the handle. The handle is not owned; its destructor removes its commands from the queue.
struct DeferredSoundCommand {
    enum Kind { kPlay = 0, kStop = 1, kVolume = 2, kFadeIn = 3 };
    Kind kind;
    std::int32_t volume = 0;
    std::int32_t pan = 0;
    double fraction = 0.0;
    std::uint32_t ms = 0;
    SoundHandle* handle = nullptr;
};

// The records shared by every live handle.
struct SharedRecords {
    std::list<DeferredSoundCommand> queue;
    // Handles that were asked to stream. An entry stays until the handle is destroyed, even if
    // loading failed, so users must check for a missing sound.
    std::list<SoundHandle*> streaming;
};

int g_live_handles = 0;
SharedRecords* g_records = nullptr;

}  // namespace

SoundHandle::SoundHandle() {
    if (g_live_handles++ == 0) g_records = new SharedRecords;
}

SoundHandle::~SoundHandle() {
    g_records->streaming.remove(this);
    g_records->queue.remove_if([this](const DeferredSoundCommand& c) { return c.handle == this; });
    // Reset by hand because the member would otherwise be destroyed after this body, when the
    // device may already have been released.
    sound_.reset();
    if (--g_live_handles == 0) {
        ReleaseSoundDevice();
        delete g_records;
        g_records = nullptr;
    }
}

int SoundHandle::LiveCount() { return g_live_handles; }
int SoundHandle::QueuedCount() { return g_records ? static_cast<int>(g_records->queue.size()) : 0; }
int SoundHandle::QueuedCount(const SoundHandle* handle) {
    if (!g_records) return 0;
    return static_cast<int>(std::count_if(g_records->queue.begin(), g_records->queue.end(),
                                          [handle](const DeferredSoundCommand& c) { return c.handle == handle; }));
}

bool SoundHandle::Load(const char* name, bool streaming, std::uint32_t voices) {
    // The old sound goes first, so a failed load leaves the handle without one.
    if (sound_) {
        sound_->Stop();
        sound_.reset();
    }
    if (name == nullptr || *name == '\0' || voices == 0) return false;
    std::string path = name;
    // "ping" becomes "ping.WAV", while "music.ogg" stays as it is.
    if (path.find('.') == std::string::npos) path += ".WAV";
    if (streaming && std::find(g_records->streaming.begin(), g_records->streaming.end(), this) ==
                         g_records->streaming.end()) {
        g_records->streaming.push_back(this);
    }
    if (FAILED(CreateSound(path.c_str(), this, voices, streaming)) || !sound_) return false;
    std::string upper = Path::GetFileName(path);
    sound_->name = KrString::ToUpper(upper);
    return true;
}

bool SoundHandle::Play(std::int32_t volume, std::int32_t pan, bool loop) {
    // Muted or disabled counts as handled, so callers don't take it for a failure.
    if (!SoundOn || !enabled_) return true;
    if (!sound_) return false;
    if (IsSoundInBackground()) {
        // Only loops are worth starting later; a one-shot asked for in the background is dropped.
        if (loop) g_records->queue.push_back({DeferredSoundCommand::kPlay, volume, pan, 0.0, 0, this});
        return true;
    }
    // A single voice has to be stopped and rewound to start again from the beginning.
    if (sound_->VoiceCount() == 1 && sound_->IsPlaying()) {
        sound_->Stop();
        sound_->Rewind();
    }
    // A volume of zero or below from the caller replaces the stored one. Otherwise the unscaled
    // volume kept by an earlier play is put back first, so that SoundPercent is not applied twice.
    if (volume <= 0) stored_volume_ = kKeepVolume;
    if (stored_volume_ <= 0) sound_->SetVolume(stored_volume_);
    if (SoundPercent < 100) {
        if (volume == kKeepVolume && FAILED(sound_->GetVolume(&volume))) return false;
        stored_volume_ = volume;
        // With SoundPercent at 50, a fraction of 0.8 becomes 0.4. The unscaled volume was stored
        // just before, and Play is then told to keep the level set here.
        const double fraction = PerceptualFraction(volume) * SoundPercent / 100.0;
        SetPerceptualVolume(fraction, sound_.get());
        volume = kKeepVolume;
    }
    return SUCCEEDED(sound_->Play(0, loop ? DSBPLAY_LOOPING : 0, volume, pan));
}

bool SoundHandle::RestartLoop() {
    if (!sound_) return false;
    if (CStreamingSound* stream = sound_->AsStream()) {
        stream->Stop();
        // Play is called below with kKeepVolume, so the stream's own volume has to be set again
        // before it.
        if (FAILED(stream->SetVolume(stream->StreamVolume()))) return false;
    } else {
        sound_->Stop();
        sound_->Rewind();
    }
    return Play(kKeepVolume, kKeepPan, true);
}

bool SoundHandle::Stop() {
    if (!SoundOn || !enabled_) return true;
    if (!sound_) return false;
    return SUCCEEDED(sound_->Stop());
}

bool SoundHandle::FadeIn(std::uint32_t ms) {
    if (!SoundOn || !enabled_) return true;
    if (IsSoundInBackground()) {
        // Drops the queued fade-ins of all handles, so only the latest request starts when focus
        // returns.
        g_records->queue.remove_if([](const DeferredSoundCommand& c) { return c.kind == DeferredSoundCommand::kFadeIn; });
        g_records->queue.push_back({DeferredSoundCommand::kFadeIn, 0, 0, 0.0, ms, this});
        return true;
    }
    CStreamingSound* stream = sound_ ? sound_->AsStream() : nullptr;
    return stream != nullptr && SUCCEEDED(stream->StreamFadeIn(true, ms));
}

bool SoundHandle::FadeOut(std::uint32_t ms) {
    if (!SoundOn || !enabled_) return true;
    if (IsSoundInBackground()) {
        auto& queue = g_records->queue;
        const auto fade_in = std::find_if(queue.begin(), queue.end(), [this](const DeferredSoundCommand& c) {
            return c.kind == DeferredSoundCommand::kFadeIn && c.handle == this;
        });
        // A fade-in still waiting is simply cancelled. Otherwise a plain stop is queued, and ms is
        // not kept.
        if (fade_in != queue.end()) {
            queue.erase(fade_in);
        } else {
            queue.push_back({DeferredSoundCommand::kStop, 0, 0, 0.0, 0, this});
        }
        return true;
    }
    CStreamingSound* stream = sound_ ? sound_->AsStream() : nullptr;
    return stream != nullptr && SUCCEEDED(stream->StreamFadeOut(ms));
}

bool SoundHandle::SetFrequency(std::uint32_t hz) {
    if (!SoundOn || !enabled_ || !sound_) return false;
    // Zero is exempt from the range because it asks for the sound's original frequency.
    if (hz != 0 && (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX)) return false;
    return SUCCEEDED(sound_->SetFrequency(hz));
}

bool SoundHandle::ResetFrequency(std::int32_t* rate) {
    if (!SoundOn || !enabled_ || !sound_) return false;
    if (FAILED(sound_->SetFrequency(0))) return false;
    // The reset still succeeds when the rate can't be read back; the caller then gets -1.
    if (rate != nullptr) {
        std::uint32_t hz = 0;
        *rate = SUCCEEDED(sound_->GetFrequency(&hz)) ? static_cast<std::int32_t>(hz) : -1;
    }
    return true;
}

bool SoundHandle::SetVolume(double fraction) {
    if (!sound_) return false;
    if (IsSoundInBackground()) {
        // The fraction is stored unconverted, and the replay goes through SetVolume again.
        g_records->queue.push_back({DeferredSoundCommand::kVolume, 0, 0, fraction, 0, this});
        return true;
    }
    return SUCCEEDED(SetPerceptualVolume(fraction, sound_.get()));
}

void SoundHandle::OnFocusChange(bool has_focus) {
    if (g_records == nullptr) return;
    if (has_focus) {
        auto& queue = g_records->queue;
        // Leaves before the delay, so regaining focus costs nothing when no command waits.
        if (queue.empty()) return;
        platform::Sleep(kReplayDelayMs);
        // Replay what was queued; commands a replay queues again are dropped.
        std::list<DeferredSoundCommand> replay;
        // The loop walks its own list, because a replayed call may append to the shared queue if
        // the application is in the background again.
        replay.swap(queue);
        for (const DeferredSoundCommand& c : replay) {
            switch (c.kind) {
                case DeferredSoundCommand::kVolume:
                    c.handle->SetVolume(c.fraction);
                    break;
                case DeferredSoundCommand::kPlay:
                    // Only looping plays are ever queued, so loop is passed as true.
                    c.handle->Play(c.volume, c.pan, true);
                    break;
                case DeferredSoundCommand::kFadeIn:
                    c.handle->FadeIn(c.ms);
                    break;
                case DeferredSoundCommand::kStop:
                    c.handle->Stop();
                    break;
            }
        }
        if (g_records) g_records->queue.clear();
        return;
    }
    // Works on a copy, so changes to the shared list can't disturb the loop.
    for (SoundHandle* handle : std::list<SoundHandle*>(g_records->streaming)) {
        CStreamingSound* stream = handle->sound_ ? handle->sound_->AsStream() : nullptr;
        if (stream == nullptr) continue;
        // Read before Stop, because the direction, looping flag and duration are still needed
        // afterwards.
        const CStreamingSound::FadeState fade = stream->ReadFade();
        if (fade.direction == 0) continue;
        stream->Stop();
        // A looping fade-in is asked for again with its full duration; in the background this
        // queues it for the return of focus. A fade-out just ends with the stop.
        if (fade.direction > 0 && fade.looping) handle->FadeIn(fade.duration);
    }
}
