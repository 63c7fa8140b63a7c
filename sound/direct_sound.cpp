/*
 * Creates static sounds and plays them through voices that share one set of samples.
 * CreateStaticSound makes the first voice from the file's format, duplicates it, and wraps the
 * voices and the file in a CDirectSound, which FillVoice then loads before the handle gets it.
 * Play picks a voice, restores it if its memory was lost, and reads the samples in again from the
 * file, which is why the sound keeps its file for life. Setters and Stop reach the voices in turn,
 * while the volume and pan given to Play touch the chosen voice alone.
 */
#include "sound/direct_sound.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/random.h"
#include "sound/sound_handle.h"

CDirectSound::CDirectSound(std::vector<IDirectSoundBuffer*> voices, std::uint32_t buffer_size,
                           std::unique_ptr<CSoundFile> file)
    : voices_(std::move(voices)), buffer_size_(buffer_size), file_(std::move(file)) {}

// Gives back the one reference per voice that the constructor took over.
CDirectSound::~CDirectSound() {
    for (IDirectSoundBuffer* v : voices_) v->Release();
}

std::uint8_t SilenceByte(const WAVEFORMATEX& format) { return format.wBitsPerSample == 8 ? 0x80 : 0x00; }

// With 4-byte frames, 1003 bytes become 1003 - 3 = 1000. A block size of zero returns the count
// unchanged, which avoids dividing by zero.
std::uint32_t WholeFrameBytes(std::uint32_t bytes, const WAVEFORMATEX& format) {
    return format.nBlockAlign == 0 ? bytes : bytes - bytes % format.nBlockAlign;
}

HRESULT RestoreVoice(IDirectSoundBuffer* voice, bool* restored) {
    if (restored != nullptr) *restored = false;
    std::uint32_t status = 0;
    HRESULT hr = voice->GetStatus(&status);
    if (FAILED(hr)) return hr;
    // S_FALSE is still a success code, so callers testing FAILED carry on. Only the restored flag
    // tells them that the voice came back without its samples and must be filled.
    if (!(status & DSBSTATUS_BUFFERLOST)) return S_FALSE;
    while ((hr = voice->Restore()) == DSERR_BUFFERLOST) platform::Sleep(10);
    if (SUCCEEDED(hr) && restored != nullptr) *restored = true;
    return hr;
}

// Reads straight into the locked buffer. The voice is restored first because a lost buffer cannot
// be locked.
HRESULT FillVoice(IDirectSoundBuffer* voice, CDirectSound* sound, bool loop) {
    if (voice == nullptr || sound == nullptr || sound->File() == nullptr) return CO_E_NOTINITIALIZED;
    HRESULT hr = RestoreVoice(voice, nullptr);
    if (FAILED(hr)) return hr;
    CSoundFile& file = *sound->File();
    void* area = nullptr;
    std::uint32_t area_size = 0;
    hr = voice->Lock(0, sound->BufferSize(), &area, &area_size, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    auto* bytes = static_cast<std::uint8_t*>(area);
    const WAVEFORMATEX& format = *file.GetFormat();
    const std::uint8_t silence = SilenceByte(format);
    std::uint32_t filled = 0;
    if (SUCCEEDED(hr = file.SeekToStart()) && SUCCEEDED(hr = file.Read(bytes, area_size, &filled))) {
        // An empty first read means looping could never make progress, so the whole voice becomes
        // silence.
        if (filled == 0) {
            std::memset(bytes, silence, area_size);
        } else {
            // Looping a 3-byte file of 1-byte frames into 8 bytes fills 3, then 6, then 8. Without
            // loop, more stays 0 and the first pass pads the rest.
            while (filled < area_size) {
                std::uint32_t more = 0;
                if (loop) {
                    // The file has ended: a part frame at its end is left out,
                    // so that the file read again starts on a whole frame.
                    filled = WholeFrameBytes(filled, format);
                    if (FAILED(hr = file.SeekToStart()) ||
                        FAILED(hr = file.Read(bytes + filled, area_size - filled, &more)))
                        break;
                }
                if (WholeFrameBytes(more, format) == 0) {  // nothing more to be had: silence
                    std::memset(bytes + filled, silence, area_size - filled);
                    break;
                }
                filled += more;
            }
        }
    }
    // Failed seeks and reads come through here as well, so the buffer is unlocked before their
    // error is returned.
    voice->Unlock(area, area_size, nullptr, 0);
    return hr;
}

// A lone voice is returned even while it plays. Among several, one whose status cannot be read
// counts as busy. The empty check must stay ahead of the modulo, which would otherwise divide by
// zero.
IDirectSoundBuffer* CDirectSound::ChooseVoice() {
    if (voices_.size() == 1) return voices_[0];
    for (IDirectSoundBuffer* v : voices_) {
        std::uint32_t status = 0;
        if (SUCCEEDED(v->GetStatus(&status)) && !(status & DSBSTATUS_PLAYING)) return v;
    }
    if (voices_.empty()) return nullptr;
    return voices_[static_cast<std::size_t>(platform::Random()) % voices_.size()];
}

HRESULT CDirectSound::Play(std::uint32_t priority, std::uint32_t flags, std::int32_t volume, std::int32_t pan) {
    if (voices_.empty()) return CO_E_NOTINITIALIZED;
    IDirectSoundBuffer* voice = ChooseVoice();
    if (voice == nullptr) return E_FAIL;
    bool restored = false;
    HRESULT hr = RestoreVoice(voice, &restored);
    if (FAILED(hr)) return hr;
    if (restored) {
        if (FAILED(hr = FillVoice(voice, this, false))) return hr;
        Rewind();
    }
    // DirectSound volumes are hundredths of a decibel below full, so 0 is the loudest and a
    // positive number is free to mean "keep".
    if (volume < 1 && FAILED(hr = voice->SetVolume(volume))) return hr;
    if (pan >= DSBPAN_LEFT && pan <= DSBPAN_RIGHT && FAILED(hr = voice->SetPan(pan))) return hr;
    return voice->Play(0, priority, flags);
}

HRESULT CDirectSound::Rewind() {
    HRESULT result = S_OK;
    // S_OK is 0 and failures have the top bit set, so OR-ing makes the result fail if one voice
    // fails, while the others are still rewound. The combined value may not be a code that a voice
    // returned.
    for (IDirectSoundBuffer* v : voices_) result |= v->SetCurrentPosition(0);
    return result;
}

HRESULT CDirectSound::SetFrequency(std::uint32_t hz) {
    if (voices_.empty()) return E_FAIL;
    // Stops at the first voice that refuses; the voices before it keep the new rate.
    for (IDirectSoundBuffer* v : voices_) {
        const HRESULT hr = v->SetFrequency(hz);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CDirectSound::GetFrequency(std::uint32_t* hz) {
    if (hz == nullptr) return E_INVALIDARG;
    if (voices_.empty()) return E_FAIL;
    return voices_[0]->GetFrequency(hz);
}

HRESULT CDirectSound::SetVolume(std::int32_t volume) {
    for (IDirectSoundBuffer* v : voices_) {
        const HRESULT hr = v->SetVolume(volume);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Voice 0 answers for the sound. After a Play that set the volume of another voice, that voice may
// differ from this answer.
HRESULT CDirectSound::GetVolume(std::int32_t* volume) {
    if (voices_.empty()) return E_FAIL;
    return voices_[0]->GetVolume(volume);
}

HRESULT CDirectSound::Stop() {
    if (voices_.empty()) return CO_E_NOTINITIALIZED;
    HRESULT result = S_OK;
    for (IDirectSoundBuffer* v : voices_) result |= v->Stop();
    return result;
}

bool CDirectSound::IsPlaying() {
    for (IDirectSoundBuffer* v : voices_) {
        std::uint32_t status = 0;
        if (SUCCEEDED(v->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) return true;
    }
    return false;
}

// The file is taken by reference and moved only once all the voices exist, so a failure before
// that leaves it with the caller. Afterwards it belongs to the sound and is destroyed with it if
// filling fails.
HRESULT CreateStaticSound(IDirectSound* device, std::unique_ptr<CSoundFile>& file, SoundHandle* handle,
                          std::uint32_t voices) {
    if (device == nullptr) return CO_E_NOTINITIALIZED;
    if (!file || handle == nullptr || voices == 0 || file->GetFormat() == nullptr) return E_INVALIDARG;
    static constexpr std::uint32_t kFlagSets[] = {
        DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
        DSBCAPS_STATIC | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
        DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME,
        DSBCAPS_CTRLVOLUME,
    };
    DSBUFFERDESC desc;
    desc.dwSize = 36;
    // The voices hold the file's whole frames; a part frame at the end of its
    // data is not played.
    desc.dwBufferBytes = WholeFrameBytes(file->GetSize(), *file->GetFormat());
    desc.lpwfxFormat = file->GetFormat();
    IDirectSoundBuffer* first = nullptr;
    HRESULT hr = E_FAIL;
    // A device that refuses one set of controls is offered the next, so the sound may load without
    // frequency or pan control.
    for (std::uint32_t flags : kFlagSets) {
        desc.dwFlags = flags;
        hr = device->CreateSoundBuffer(&desc, &first, nullptr);
        if (SUCCEEDED(hr)) break;
    }
    if (FAILED(hr)) return hr;
    const HRESULT created = hr;  // DS_NO_VIRTUALIZATION is passed on

    std::vector<IDirectSoundBuffer*> all{first};
    for (std::uint32_t i = 1; i < voices; ++i) {
        IDirectSoundBuffer* copy = nullptr;
        hr = device->DuplicateSoundBuffer(first, &copy);
        if (FAILED(hr)) {
            // No CDirectSound owns the voices yet, so those made so far are released by hand.
            for (IDirectSoundBuffer* v : all) v->Release();
            return hr;
        }
        all.push_back(copy);
    }
    auto sound = std::make_unique<CDirectSound>(std::move(all), desc.dwBufferBytes, std::move(file));
    // Duplicated DirectSound buffers share the memory of the original, so filling voice 0 supplies
    // them all.
    hr = FillVoice(sound->Voice(0), sound.get(), false);
    sound->Rewind();
    if (FAILED(hr)) return hr;  // the sound and its file go
    handle->SetSound(std::move(sound));
    return created;
}
