#pragma once
// CDirectSound: one sound as N voices that all hold the same PCM, so that it
// can overlap itself.  Made from a sound file by CreateStaticSound; the
// streamed kind (streaming_sound.h) derives from it.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/kr_string.h"
#include "platform/dsound.h"
#include "sound/sound_file.h"

class SoundHandle;
class CStreamingSound;

class CDirectSound {
public:
    // Takes the voices (one reference each) and the file.
    CDirectSound(std::vector<IDirectSoundBuffer*> voices, std::uint32_t buffer_size,
                 std::unique_ptr<CSoundFile> file);
    virtual ~CDirectSound();
    CDirectSound(const CDirectSound&) = delete;
    CDirectSound& operator=(const CDirectSound&) = delete;

    // Plays a free voice (or, when all play, a random one): volume < 1 is
    // set, else kept; a pan within -10000..10000 is set, else kept.
    virtual HRESULT Play(std::uint32_t priority, std::uint32_t flags, std::int32_t volume, std::int32_t pan);
    virtual HRESULT Rewind();
    virtual HRESULT SetFrequency(std::uint32_t hz);
    virtual HRESULT GetFrequency(std::uint32_t* hz);
    virtual HRESULT SetVolume(std::int32_t volume);
    virtual HRESULT GetVolume(std::int32_t* volume);
    virtual HRESULT Stop();
    virtual CStreamingSound* AsStream() { return nullptr; }

    bool IsPlaying();
    std::uint32_t VoiceCount() const { return static_cast<std::uint32_t>(voices_.size()); }
    IDirectSoundBuffer* Voice(std::uint32_t i) const { return i < voices_.size() ? voices_[i] : nullptr; }
    std::uint32_t BufferSize() const { return buffer_size_; }
    CSoundFile* File() const { return file_.get(); }

    KrString name;  // the upper-cased file name, set by the handle

protected:
    // The voice a play uses.
    IDirectSoundBuffer* ChooseVoice();

    std::vector<IDirectSoundBuffer*> voices_;
    std::uint32_t buffer_size_;
    std::unique_ptr<CSoundFile> file_;
};

// Fills a voice from the start of the sound's file: with loop the file is
// read again until the voice is full, else the rest is silence.
HRESULT FillVoice(IDirectSoundBuffer* voice, CDirectSound* sound, bool loop);
// S_FALSE when the voice was not lost; otherwise restores it and sets restored.
HRESULT RestoreVoice(IDirectSoundBuffer* voice, bool* restored);
// Silence for a format: 0x80 for 8-bit samples, 0 otherwise.
std::uint8_t SilenceByte(const WAVEFORMATEX& format);
// bytes rounded down to whole frames (blocks) of the format.
std::uint32_t WholeFrameBytes(std::uint32_t bytes, const WAVEFORMATEX& format);

// A static sound of the whole file in `voices` voices, given to the handle.
// Tries the controls in order (frequency, pan and volume; pan and volume;
// volume only with the static flag; volume only).
HRESULT CreateStaticSound(IDirectSound* device, std::unique_ptr<CSoundFile>& file, SoundHandle* handle,
                          std::uint32_t voices);
