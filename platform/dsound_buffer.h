#pragma once
// The sound device and its buffers behind dsound.h (internal to the platform).

#include <atomic>
#include <memory>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/dsound.h"

namespace platform::audio {

class SoundDevice;

// One secondary buffer (a voice on a shared store), or the primary buffer,
// which only takes a format.
class SoundBuffer final : public IDirectSoundBuffer, public IDirectSoundNotify {
public:
    // A secondary buffer on the store; the device keeps the mixer alive.
    SoundBuffer(std::shared_ptr<SoundDevice> device, std::shared_ptr<SampleStore> store, std::uint32_t flags);
    // The primary buffer.
    explicit SoundBuffer(std::shared_ptr<SoundDevice> device);

    HRESULT QueryInterface(const IID& iid, void** out) override;
    std::uint32_t AddRef() override { return refs_.Add(); }
    std::uint32_t Release() override;

    HRESULT GetStatus(std::uint32_t* status) override;
    HRESULT Restore() override { return DS_OK; }
    HRESULT Lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1, void** region2,
                 std::uint32_t* bytes2, std::uint32_t flags) override;
    HRESULT Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2) override;
    HRESULT GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) override;
    HRESULT SetCurrentPosition(std::uint32_t offset) override;
    HRESULT SetVolume(std::int32_t volume) override;
    HRESULT GetVolume(std::int32_t* volume) override;
    HRESULT SetPan(std::int32_t pan) override;
    HRESULT GetPan(std::int32_t* pan) override;
    HRESULT SetFrequency(std::uint32_t hz) override;
    HRESULT GetFrequency(std::uint32_t* hz) override;
    HRESULT Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags) override;
    HRESULT Stop() override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;

    HRESULT SetNotificationPositions(std::uint32_t count, const DSBPOSITIONNOTIFY* positions) override;

    // A stopped copy on the same store with this buffer's volume, pan and rate.
    SoundBuffer* Duplicate();
    bool IsPrimary() const { return primary_; }
    bool IsPlaying();

private:
    ~SoundBuffer();
    void CloseNotifyEvents();
    std::uint32_t BlockAlign() const { return voice_.store->format.nBlockAlign; }

    platform::RefCount refs_;
    std::shared_ptr<SoundDevice> device_;
    const bool primary_;
    const std::uint32_t flags_;
    Voice voice_;  // guarded by the mixer's mutex
    // The bytes handed out by Lock, copied into the store at Unlock.
    std::vector<std::uint8_t> staging_;
    std::uint32_t lock_offset_ = 0;
    bool locked_ = false;
};

// The device: the mixer, the window whose focus it follows, and the audio
// output that pulls the mix (none in manual mode).
class SoundDevice final : public IDirectSound, public std::enable_shared_from_this<SoundDevice> {
public:
    SoundDevice() = default;
    ~SoundDevice();
    // Gives the mix to the output keeper unless manual: it goes out as soon
    // as an output can be opened (audio_output.h).
    void Open(bool manual);

    HRESULT QueryInterface(const IID& iid, void** out) override;
    std::uint32_t AddRef() override { return refs_.Add(); }
    std::uint32_t Release() override;
    HRESULT SetCooperativeLevel(platform::HWND window, std::uint32_t level) override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) override;
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override;

    Mixer& GetMixer() { return mixer_; }
    // Whether the cooperative window is in the background (buffers muted).
    bool IsMuted() const;
    // Pulls frames from the mixer (the audio output's callback and MixAudio);
    // answers the frames mixed so far.
    std::uint64_t Pull(std::int16_t* out, std::uint32_t frames);
    int VoicesPlaying();
    // Keeps itself alive through its interface count until the last release.
    void SetSelf(std::shared_ptr<SoundDevice> self) { self_ = std::move(self); }

private:
    void CloseOutput();

    platform::RefCount refs_;
    std::shared_ptr<SoundDevice> self_;
    Mixer mixer_;
    std::atomic<platform::HWND> window_{nullptr};
    WAVEFORMATEX primary_format_{};
    bool output_ = false;  // attached to the output keeper
    friend class SoundBuffer;
};

}  // namespace platform::audio
