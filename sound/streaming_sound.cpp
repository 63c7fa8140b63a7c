#include "sound/streaming_sound.h"

#include <algorithm>
#include <cstring>

#include "foundation/math/kr_math.h"
#include "platform/kernel.h"
#include "sound/sound_device.h"
#include "sound/sound_handle.h"

namespace {

constexpr std::uint32_t kWorkerStartTimeoutMs = 5000;

}  // namespace

// Holds the stream's lock for a scope.
class CStreamingSound::Hold {
public:
    explicit Hold(MXLOCK& lock) : lock_(lock) { lock_.Lock(); }
    ~Hold() { lock_.Unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    MXLOCK& lock_;
};

CStreamingSound::CStreamingSound(IDirectSoundBuffer* voice, std::unique_ptr<CSoundFile> file,
                                 std::uint32_t chunk_size)
    : CDirectSound({voice}, chunk_size * kChunks, std::move(file)), chunk_size_(chunk_size) {}

CStreamingSound::~CStreamingSound() { Stop(); }

HRESULT CStreamingSound::Play(std::uint32_t priority, std::uint32_t flags, std::int32_t volume, std::int32_t pan) {
    Hold hold(lock_);
    HRESULT hr = Rewind();
    if (FAILED(hr)) return hr;
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    if (FAILED(hr = FillVoice(voices_[0], this, looping_))) return hr;
    // A worker that has decided to leave takes no more notifications: wait
    // for it to end (it takes the lock no more) and start a new one.
    if (worker_leaving_ && WorkerRunning()) Wait(platform::INFINITE);
    if (!WorkerRunning()) {
        worker_leaving_ = false;
        if (!Start(kWorkerStartTimeoutMs)) return E_FAIL;
    }
    return CDirectSound::Play(priority, DSBPLAY_LOOPING, volume, pan);
}

HRESULT CStreamingSound::Rewind() {
    Hold hold(lock_);
    last_play_position_ = 0;
    total_played_ = 0;
    next_write_offset_ = 0;
    ended_ = false;
    bool restored = false;
    HRESULT hr = RestoreVoice(voices_[0], &restored);
    if (FAILED(hr)) return hr;
    if (restored && FAILED(hr = FillVoice(voices_[0], this, looping_))) return hr;
    if (FAILED(hr = file_->SeekToStart())) return hr;
    return voices_[0]->SetCurrentPosition(0);
}

HRESULT CStreamingSound::SetVolume(std::int32_t volume) {
    Hold hold(lock_);
    if (platform::GetCurrentThreadId() != GetThreadId()) stream_volume_ = volume;
    return voices_[0]->SetVolume(volume);
}

HRESULT CStreamingSound::Stop() {
    if (WorkerRunning()) KrThread::Stop(platform::INFINITE);
    Hold hold(lock_);
    fade_direction_ = 0;
    std::uint32_t status = 0;
    if (SUCCEEDED(voices_[0]->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) &&
        !(status & DSBSTATUS_BUFFERLOST)) {
        return voices_[0]->Stop();
    }
    return S_OK;
}

void CStreamingSound::SetWorkerLeavingHookForTest(std::function<void()> hook) {
    Hold hold(lock_);
    leaving_hook_ = std::move(hook);
}

CStreamingSound::FadeState CStreamingSound::ReadFade() {
    Hold hold(lock_);
    return {fade_direction_, fade_duration_, looping_};
}

std::int32_t CStreamingSound::StreamVolume() {
    Hold hold(lock_);
    return stream_volume_;
}

void CStreamingSound::Run(const RSMRO& stop) {
    SignalStarted();
    for (;;) {
        if (stop.IsSignaled()) return;  // Stop joins the worker
        const int woke = notify_.WaitEitherOrMessage(stop);
        std::function<void()> leaving;
        bool leave = false;
        if (woke == KrSignal::kSignaled) {
            leave = Refill(stop, &leaving);
            ++refills_;
        } else if (woke == KrSignal::kFailed) {
            Hold hold(lock_);
            leave = Leave(&leaving);
        }
        // The stop event ends the loop at its top; messages are not used here.
        if (leave) {
            // From here on the worker takes the lock no more: a Play that
            // holds it may be waiting for the worker to end.
            if (leaving) leaving();
            return;
        }
    }
}

bool CStreamingSound::Leave(std::function<void()>* hook) {
    worker_leaving_ = true;
    *hook = leaving_hook_;
    return true;
}

bool CStreamingSound::Refill(const RSMRO& stop, std::function<void()>* hook) {
    Hold hold(lock_);
    // Whether the worker goes on is decided here, under the lock: a Play
    // that comes after this sees a worker on its way out and waits for it.
    const HRESULT hr = RefillChunks(stop);
    if (FAILED(hr) || !IsPlaying()) return Leave(hook);
    return false;
}

HRESULT CStreamingSound::RefillChunks(const RSMRO& stop) {
    if (StopRequested(stop)) return voices_[0]->Stop();
    if (voices_.empty() || !file_) return CO_E_NOTINITIALIZED;
    IDirectSoundBuffer* voice = voices_[0];
    bool restored = false;
    HRESULT hr = RestoreVoice(voice, &restored);
    if (FAILED(hr)) return hr;
    if (restored) return FillVoice(voice, this, looping_);

    // The notify event does not count: a worker that wakes late finds it
    // set once for several chunk ends, and one set after it woke wakes it
    // again for chunks it has already refilled.  So every chunk from the
    // next one to write up to the one playing is refilled, and none when
    // the play cursor is still in the next one; one chunk a wake-up would
    // fall further behind the cursor at each late wake-up until old sound
    // played again.
    std::uint32_t cursor = 0;
    if (FAILED(hr = voice->GetCurrentPosition(&cursor, nullptr))) return hr;
    const std::uint32_t playing_chunk = cursor / chunk_size_;
    const std::uint32_t next_chunk = next_write_offset_ / chunk_size_;
    const std::uint32_t passed = (playing_chunk + kChunks - next_chunk) % kChunks;
    for (std::uint32_t i = 0; i < passed; ++i) {
        bool stopped = false;
        if (FAILED(hr = RefillChunk(voice, &stopped))) return hr;
        if (stopped) return S_OK;
    }
    UpdateFade();
    return S_OK;
}

HRESULT CStreamingSound::RefillChunk(IDirectSoundBuffer* voice, bool* stopped) {
    void* region = nullptr;
    void* second = nullptr;
    std::uint32_t size = 0, second_size = 0;
    HRESULT hr = voice->Lock(next_write_offset_, chunk_size_, &region, &size, &second, &second_size, 0);
    if (FAILED(hr)) return hr;
    if (second != nullptr) {
        voice->Unlock(region, size, second, second_size);
        return E_UNEXPECTED;
    }
    auto* bytes = static_cast<std::uint8_t*>(region);
    const WAVEFORMATEX& format = *file_->GetFormat();
    const std::uint8_t silence = SilenceByte(format);
    if (ended_) {
        std::memset(bytes, silence, size);
    } else {
        std::uint32_t got = 0;
        if (FAILED(hr = file_->Read(bytes, size, &got))) {
            voice->Unlock(region, 0, nullptr, 0);
            return hr;
        }
        while (got < size) {
            if (looping_) {
                // The file has ended: a part frame at its end is left out, so
                // that the file read again starts on a whole frame.
                got = WholeFrameBytes(got, format);
                std::uint32_t more = 0;
                if (SUCCEEDED(file_->SeekToStart()) && SUCCEEDED(file_->Read(bytes + got, size - got, &more)) &&
                    WholeFrameBytes(more, format) > 0) {
                    got += more;
                    continue;
                }
            }
            std::memset(bytes + got, silence, size - got);  // the end of the sound
            ended_ = true;
            break;
        }
    }
    voice->Unlock(region, size, nullptr, 0);

    std::uint32_t cursor = 0;
    if (FAILED(hr = voice->GetCurrentPosition(&cursor, nullptr))) return hr;
    const std::uint32_t played =
        cursor >= last_play_position_ ? cursor - last_play_position_ : buffer_size_ - last_play_position_ + cursor;
    total_played_ += played;
    last_play_position_ = cursor;
    if (ended_ && total_played_ >= file_->GetSize()) {
        *stopped = true;
        return voice->Stop();
    }
    next_write_offset_ = (next_write_offset_ + chunk_size_) % buffer_size_;
    return S_OK;
}

void CStreamingSound::UpdateFade() {
    if (fade_direction_ == 0) return;
    const std::uint32_t elapsed = fade_timer_.Elapsed();
    const double target = stream_volume_ == 0 ? 1.0 : PerceptualFraction(stream_volume_);
    if (elapsed < fade_duration_) {
        const double t = static_cast<double>(elapsed) / fade_duration_;
        SetPerceptualVolume(fade_direction_ > 0 ? target * t : target * (1.0 - t), this);
        return;
    }
    const int direction = fade_direction_;
    fade_duration_ = 0;
    fade_direction_ = 0;
    if (direction > 0) {
        SetPerceptualVolume(target, this);
    } else {
        voices_[0]->Stop();
    }
}

namespace {

// How far a running fade has come, 0..1.
double FadeProgress(const KrTickCount& timer, std::uint32_t duration) {
    if (duration == 0) return 1.0;
    return std::min(1.0, static_cast<double>(timer.Elapsed()) / duration);
}

}  // namespace

HRESULT CStreamingSound::StreamFadeIn(bool loop, std::uint32_t ms) {
    Hold hold(lock_);
    if (fade_direction_ != 0) {
        const double x = FadeProgress(fade_timer_, fade_duration_);
        const double level = fade_direction_ < 0 ? 1.0 - x : x;
        fade_duration_ = ms;
        fade_timer_.Restart(static_cast<std::uint32_t>(RoundHalfAway(level * ms)));
        fade_direction_ = 1;
        return S_OK;
    }
    if (IsPlaying()) return E_FAIL;
    fade_direction_ = 1;
    fade_duration_ = ms;
    fade_timer_.Restart();
    HRESULT hr = Rewind();
    if (FAILED(hr)) return hr;
    return Play(0, loop ? DSBPLAY_LOOPING : 0, kFadeInStartVolume, 0);
}

HRESULT CStreamingSound::StreamFadeOut(std::uint32_t ms) {
    Hold hold(lock_);
    if (!IsPlaying()) return E_FAIL;
    if (fade_direction_ != 0) {
        const double x = FadeProgress(fade_timer_, fade_duration_);
        const double level = fade_direction_ < 0 ? x : 1.0 - x;
        fade_timer_.Restart(static_cast<std::uint32_t>(RoundHalfAway(level * ms)));
    } else {
        fade_timer_.Restart();
    }
    fade_duration_ = ms;
    fade_direction_ = -1;
    return S_OK;
}

HRESULT CreateStreamingSound(SoundHandle* handle, std::unique_ptr<CSoundFile>& file, IDirectSound* device,
                             std::uint32_t chunk_size) {
    if (device == nullptr) return CO_E_NOTINITIALIZED;
    if (handle == nullptr || !file || file->GetFormat() == nullptr || chunk_size == 0) return E_INVALIDARG;
    DSBUFFERDESC desc;
    desc.dwSize = 36;
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                   DSBCAPS_LOCSOFTWARE;
    desc.dwBufferBytes = chunk_size * CStreamingSound::kChunks;
    desc.lpwfxFormat = file->GetFormat();
    IDirectSoundBuffer* voice = nullptr;
    HRESULT hr = device->CreateSoundBuffer(&desc, &voice, nullptr);
    if (FAILED(hr)) return hr;
    IDirectSoundNotify* notify = nullptr;
    if (FAILED(hr = voice->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)))) {
        voice->Release();
        return hr;
    }
    auto stream = std::make_unique<CStreamingSound>(voice, std::move(file), chunk_size);
    DSBPOSITIONNOTIFY positions[CStreamingSound::kChunks];
    for (std::uint32_t i = 0; i < CStreamingSound::kChunks; ++i) {
        positions[i].dwOffset = chunk_size * (i + 1) - 1;
        positions[i].hEventNotify = stream->NotifyEvent();
    }
    hr = notify->SetNotificationPositions(CStreamingSound::kChunks, positions);
    notify->Release();
    if (FAILED(hr)) return hr;
    if (FAILED(hr = FillVoice(voice, stream.get(), false))) return hr;
    handle->SetSound(std::move(stream));
    return hr;
}
