#pragma once
// The sound-output interface: one device, secondary buffers (voices) that
// hold PCM, duplicates that share one sample store, volume in hundredths of
// a decibel, pan, playback rate, play and write cursors and position
// notifications.
//
// Every buffer is mixed in software into one stereo stream at
// kMixRate (audio_mixer.h); the device plays that stream through SDL audio
// as soon as an output can be had, and again after its output is lost
// (audio_output.h), or, in manual mode (dsound_config.h), only when a test
// calls MixAudio.
// Buffers behave as the program expects of its sound hardware:
//   - Play starts at the current position; Play on a playing buffer only
//     updates its looping flag.  Stop keeps the position.
//   - A buffer that is not looping stops at its end and returns to 0; a
//     looping one wraps.
//   - A control missing from the creation flags makes the matching Set/Get
//     fail with DSERR_CONTROLUNAVAIL.
//   - Volumes run from -10000 (silence) to 0, pans from -10000 (left only)
//     to 10000 (right only); a mono source is spread to both sides first.
//   - While the window given to SetCooperativeLevel is not the foreground
//     window (foreground.h), every buffer is muted; positions keep moving
//     and notifications keep firing.
//   - Starts, stops and gain changes are ramped over a few milliseconds, so
//     they never click.

#include <cstdint>

#include "platform/com.h"
#include "platform/dialog.h"
#include "platform/kernel.h"

// Results.
inline constexpr HRESULT DS_OK = S_OK;
inline constexpr HRESULT DS_NO_VIRTUALIZATION = 0x0878000A;  // a success
inline constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DSERR_CONTROLUNAVAIL = ResultFromBits(0x8878001Eu);
inline constexpr HRESULT DSERR_INVALIDCALL = ResultFromBits(0x88780032u);
inline constexpr HRESULT DSERR_BADFORMAT = ResultFromBits(0x88780064u);
inline constexpr HRESULT DSERR_NODRIVER = ResultFromBits(0x88780078u);
inline constexpr HRESULT DSERR_BUFFERLOST = ResultFromBits(0x88780096u);
inline constexpr HRESULT E_UNEXPECTED = ResultFromBits(0x8000FFFFu);

// Buffer creation flags.
inline constexpr std::uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr std::uint32_t DSBCAPS_STATIC = 0x00000002;
inline constexpr std::uint32_t DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr std::uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
inline constexpr std::uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

// Buffer status bits, play flags, lock flags, cooperative levels.
inline constexpr std::uint32_t DSBSTATUS_PLAYING = 0x1;
inline constexpr std::uint32_t DSBSTATUS_BUFFERLOST = 0x2;
inline constexpr std::uint32_t DSBSTATUS_LOOPING = 0x4;
inline constexpr std::uint32_t DSBPLAY_LOOPING = 0x1;
inline constexpr std::uint32_t DSBLOCK_ENTIREBUFFER = 0x2;
inline constexpr std::uint32_t DSSCL_PRIORITY = 2;

// Ranges.
inline constexpr std::int32_t DSBVOLUME_MIN = -10000;
inline constexpr std::int32_t DSBVOLUME_MAX = 0;
inline constexpr std::int32_t DSBPAN_LEFT = -10000;
inline constexpr std::int32_t DSBPAN_RIGHT = 10000;
inline constexpr std::uint32_t DSBFREQUENCY_ORIGINAL = 0;
inline constexpr std::uint32_t DSBFREQUENCY_MIN = 100;
inline constexpr std::uint32_t DSBFREQUENCY_MAX = 100000;
inline constexpr std::uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFFu;

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// A sound format.  Only PCM (8-bit unsigned or 16-bit signed little-endian,
// one or two channels, 100..100000 frames a second) can be played.
struct WAVEFORMATEX {
    std::uint16_t wFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
    std::uint16_t cbSize = 0;  // extra format bytes that follow the record
};

// The PCM format of so many channels, frames a second and bits a sample.
inline WAVEFORMATEX MakePcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

struct DSBUFFERDESC {
    std::uint32_t dwSize = 36;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwBufferBytes = 0;  // 0 for the primary buffer
    std::uint32_t dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;
};

struct DSBPOSITIONNOTIFY {
    std::uint32_t dwOffset = 0;  // byte offset, or DSBPN_OFFSETSTOP
    platform::Handle hEventNotify = nullptr;
};

extern const IID IID_IDirectSoundNotify;

class IDirectSoundBuffer : public IUnknown {
public:
    virtual HRESULT GetStatus(std::uint32_t* status) = 0;
    // Always succeeds: buffers here are never lost.
    virtual HRESULT Restore() = 0;
    // Up to two regions of the buffer, the second one when the range wraps
    // past the end.  What is written reaches the mixer at Unlock, which takes
    // the bytes actually written.
    virtual HRESULT Lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1,
                         void** region2, std::uint32_t* bytes2, std::uint32_t flags) = 0;
    virtual HRESULT Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2) = 0;
    virtual HRESULT GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) = 0;
    virtual HRESULT SetCurrentPosition(std::uint32_t offset) = 0;
    virtual HRESULT SetVolume(std::int32_t volume) = 0;
    virtual HRESULT GetVolume(std::int32_t* volume) = 0;
    virtual HRESULT SetPan(std::int32_t pan) = 0;
    virtual HRESULT GetPan(std::int32_t* pan) = 0;
    virtual HRESULT SetFrequency(std::uint32_t hz) = 0;
    virtual HRESULT GetFrequency(std::uint32_t* hz) = 0;
    virtual HRESULT Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags) = 0;
    virtual HRESULT Stop() = 0;
    // The primary buffer's format request (recorded; the mix rate stays).
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
};

class IDirectSoundNotify : public IUnknown {
public:
    // Only on a stopped buffer created with DSBCAPS_CTRLPOSITIONNOTIFY.  Each
    // event is set whenever the play cursor passes its offset.
    virtual HRESULT SetNotificationPositions(std::uint32_t count, const DSBPOSITIONNOTIFY* positions) = 0;
};

class IDirectSound : public IUnknown {
public:
    virtual HRESULT SetCooperativeLevel(platform::HWND window, std::uint32_t level) = 0;
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) = 0;
    // A new voice on the same sample store, with the original's volume, pan
    // and rate, stopped at position 0.
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) = 0;
};

// The device on the default output (device must be null).  It is made
// whether or not an output can be opened now: its mix joins the output when
// one can (audio_output.h).
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** out, IUnknown* outer);

// Calls back once per output driver with its description and module name;
// the first entry is the primary driver, whose module name is empty.  The
// callback answers false to stop.
using DSEnumCallback = bool (*)(const GUID* guid, const char* description, const char* module, void* context);
HRESULT DirectSoundEnumerate(DSEnumCallback callback, void* context);
