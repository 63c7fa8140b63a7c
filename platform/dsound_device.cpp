/*
 * Hands out sound buffers and carries the switches that tests use on them. DirectSoundCreate makes
 * a SoundDevice that holds a reference to itself until Release drops the last count, opens its
 * output unless manual mode is on, and records it as the last device. Samples leave the device
 * through Pull, which mixes under the mixer's lock. The plain switches are atomics, while the last
 * device with the test drivers and the output step each have a mutex of their own.
 */
#include <atomic>
#include <functional>
#include <limits>
#include <mutex>

#include "platform/audio_output.h"
#include "platform/dsound_buffer.h"
#include "platform/dsound_config.h"
#include "platform/foreground.h"

const IID IID_IDirectSoundNotify = {0xB0210783u, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};

namespace platform {
namespace {

constexpr std::uint32_t kMaxBufferBytes = 0x0FFFFFFFu;

std::atomic<bool> g_manual{false};
std::atomic<std::uint32_t> g_refused_flags{0};
std::atomic<bool> g_create_fails{false};

std::mutex g_state_mutex;  // guards the two below
// Weak, so remembering a device does not keep it alive; once it is gone, the read-backs return 0
// or false.
std::weak_ptr<audio::SoundDevice> g_last_device;
std::vector<std::pair<std::string, std::string>> g_test_drivers;

std::mutex g_step_mutex;  // guards g_step and is held while it runs
std::function<void(std::uint64_t)> g_step;
// Lets RunOutputStep return without touching the mutex when no step is installed.
std::atomic<bool> g_has_step{false};

// The returned pointer keeps the device alive while the caller uses it, even if another thread
// releases it meanwhile.
std::shared_ptr<audio::SoundDevice> LastDevice() {
    std::lock_guard<std::mutex> hold(g_state_mutex);
    return g_last_device.lock();
}

bool IsPlayableFormat(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.nChannels != 1 && f.nChannels != 2) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
    // The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4.
    if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return false;
    return f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

}  // namespace

void SetManualAudio(bool manual) { g_manual = manual; }
bool IsManualAudio() { return g_manual; }
void SetRefusedBufferFlags(std::uint32_t flags) { g_refused_flags = flags; }
void SetAudioDeviceCreateFails(bool fails) { g_create_fails = fails; }

void SetAudioDriversForTesting(std::vector<std::pair<std::string, std::string>> drivers) {
    std::lock_guard<std::mutex> hold(g_state_mutex);
    g_test_drivers = std::move(drivers);
}

bool MixAudio(std::int16_t* out, std::uint32_t frames) {
    const auto device = LastDevice();
    if (!device) return false;
    device->Pull(out, frames);
    return true;
}

bool MixAudio(std::vector<std::int16_t>& out, std::uint32_t frames) {
    // Two samples per frame; the vector must have its full size before its data pointer is handed
    // on.
    out.assign(static_cast<std::size_t>(frames) * 2, 0);
    return MixAudio(out.data(), frames);
}

std::uint64_t AudioFramesMixed() {
    const auto device = LastDevice();
    if (!device) return 0;
    std::lock_guard<std::mutex> hold(device->GetMixer().Mutex());
    return device->GetMixer().FramesMixed();
}

std::uint64_t AudioNotificationsFired() {
    const auto device = LastDevice();
    if (!device) return 0;
    std::lock_guard<std::mutex> hold(device->GetMixer().Mutex());
    return device->GetMixer().NotificationsFired();
}

void SetAudioOutputStep(std::function<void(std::uint64_t frames_mixed)> step) {
    // The running step holds this mutex, so a step must not call this function itself.
    std::lock_guard<std::mutex> hold(g_step_mutex);
    g_step = std::move(step);
    g_has_step = static_cast<bool>(g_step);
}

int AudioVoicesPlaying() {
    const auto device = LastDevice();
    return device ? device->VoicesPlaying() : 0;
}

namespace audio {

void RunOutputStep(std::uint64_t frames_mixed) {
    if (!g_has_step.load()) return;
    std::lock_guard<std::mutex> hold(g_step_mutex);
    // Tested again under the lock, because the step may have been removed since the flag was read.
    if (g_step) g_step(frames_mixed);
}

SoundDevice::~SoundDevice() { CloseOutput(); }

void SoundDevice::Open(bool manual) {
    if (manual) return;
    output_ = true;
    OutputKeeper::Instance().Attach(this);
}

void SoundDevice::CloseOutput() {
    if (!output_) return;
    // Cleared first, so the destructor's call after Release has already closed the output does
    // nothing.
    output_ = false;
    OutputKeeper::Instance().Detach(this);
}

HRESULT SoundDevice::QueryInterface(const IID&, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t SoundDevice::Release() {
    const std::uint32_t left = refs_.Drop();
    if (left == 0) {
        // The output stops now; buffers still held keep the mixer alive.
        CloseOutput();
        self_.reset();  // may destroy this object
    }
    // Uses only the local copy, since the object may no longer exist here.
    return left;
}

HRESULT SoundDevice::SetCooperativeLevel(platform::HWND window, std::uint32_t level) {
    if (window == nullptr) return DSERR_INVALIDPARAM;
    window_ = window;
    return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) {
    if (desc == nullptr || buffer == nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
        *buffer = new SoundBuffer(shared_from_this());
        return DS_OK;
    }
    if (desc->lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
    // One shared bit is enough to refuse, and this comes before the format check, so a refused
    // flag hides a bad format.
    if (desc->dwFlags & g_refused_flags.load()) return DSERR_CONTROLUNAVAIL;
    if (!IsPlayableFormat(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
    const std::uint32_t align = desc->lpwfxFormat->nBlockAlign;
    if (desc->dwBufferBytes < align || desc->dwBufferBytes > kMaxBufferBytes) return DSERR_INVALIDPARAM;

    auto store = std::make_shared<SampleStore>();
    store->format = *desc->lpwfxFormat;
    store->format.cbSize = 0;
    // Only whole frames are kept: 1002 bytes of 4-byte frames give 250 frames, and the storage is
    // 1000 bytes.
    store->frames = desc->dwBufferBytes / align;
    // 8-bit PCM is unsigned with its midpoint at 0x80; filling with zeros would be a full negative
    // level.
    const std::uint8_t silence = store->format.wBitsPerSample == 8 ? 0x80 : 0x00;
    try {
        store->bytes.assign(static_cast<std::size_t>(store->frames) * align, silence);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    *buffer = new SoundBuffer(shared_from_this(), std::move(store), desc->dwFlags);
    return DS_OK;
}

HRESULT SoundDevice::DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) {
    if (original == nullptr || duplicate == nullptr) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    auto* source = static_cast<SoundBuffer*>(original);
    // A primary buffer is created above without a sample store, so there are no samples for a
    // duplicate to share.
    if (source->IsPrimary()) return DSERR_INVALIDCALL;
    *duplicate = source->Duplicate();
    return DS_OK;
}

bool SoundDevice::IsMuted() const {
    // Until a window is set the device is never muted.
    const platform::HWND window = window_.load();
    return window != nullptr && window != GetForegroundWindow();
}

std::uint64_t SoundDevice::Pull(std::int16_t* out, std::uint32_t frames) {
    // Decided before the lock is taken, so the foreground lookup does not hold up other users of
    // the mixer. A muted device is still mixed, which keeps its cursors moving.
    const bool muted = IsMuted();
    std::lock_guard<std::mutex> hold(mixer_.Mutex());
    mixer_.MixToInt16(out, frames, muted);
    return mixer_.FramesMixed();
}

int SoundDevice::VoicesPlaying() {
    std::lock_guard<std::mutex> hold(mixer_.Mutex());
    return mixer_.PlayingCount();
}

}  // namespace audio
}  // namespace platform

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** out, IUnknown* outer) {
    using platform::audio::SoundDevice;
    // Only the default device, a null GUID, can be opened.
    if (out == nullptr || outer != nullptr || device != nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (platform::g_create_fails) return DSERR_NODRIVER;
    auto made = std::make_shared<SoundDevice>();
    // This self reference is what keeps the device alive after the local pointer goes; Release
    // gives it up.
    made->SetSelf(made);
    made->Open(platform::g_manual);
    {
        std::lock_guard<std::mutex> hold(platform::g_state_mutex);
        platform::g_last_device = made;
    }
    *out = made.get();
    return DS_OK;
}

HRESULT DirectSoundEnumerate(DSEnumCallback callback, void* context) {
    if (callback == nullptr) return DSERR_INVALIDPARAM;
    std::vector<std::pair<std::string, std::string>> drivers;
    {
        // Copied so that the callback runs without the lock and may itself use functions that take
        // it.
        std::lock_guard<std::mutex> hold(platform::g_state_mutex);
        drivers = platform::g_test_drivers;
    }
    if (!callback(nullptr, "Primary Sound Driver", "", context)) return DS_OK;
    if (drivers.empty()) drivers = platform::audio::OutputKeeper::Instance().Outputs();
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        // Numbered from 1 in list order. The callback gets a pointer to this loop variable, so it
        // must copy the GUID to keep it.
        GUID guid{static_cast<std::uint32_t>(i + 1), 0, 0, {}};
        if (!callback(&guid, drivers[i].first.c_str(), drivers[i].second.c_str(), context)) break;
    }
    return DS_OK;
}
