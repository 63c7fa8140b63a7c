/*
 * Turns a name into an opened PCM source and then into a sound on the device. The extension and
 * the streaming flag pick the reader, and the reader's actual type then picks between a stream and
 * static voices.
 */
#include "sound/sound_file_factory.h"

#include <string>

#include "foundation/text/kr_string.h"
#include "foundation/files/path.h"
#include "sound/direct_sound.h"
#include "sound/ogg_file.h"
#include "sound/sound_device.h"
#include "sound/sound_enabled_app.h"
#include "sound/streaming_sound.h"
#include "sound/wave_file.h"

std::unique_ptr<CSoundFile> CreateSoundFile(const char* path, bool streaming) {
    if (path == nullptr) return nullptr;
    std::string extension = Path::ExtOf(path);
    const bool ogg = KrString::ToUpper(extension) == ".OGG";
    std::unique_ptr<CSoundFile> file;
    if (ogg && streaming) {
        file = std::make_unique<CStreamingOggFile>();
    } else if (ogg) {
        file = std::make_unique<COggFile>();
    } else {
        file = std::make_unique<CWaveFile>();
    }
    // Without an application object the path is used as given.
    KrSoundEnabledApp* app = KrSoundEnabledApp::Instance();
    const KrString resolved = app != nullptr ? app->ResolveSoundPath(path) : KrString(path);
    if (FAILED(file->Open(resolved.c_str()))) return nullptr;
    return file;
}

std::uint32_t StreamChunkSize(const WAVEFORMATEX& format) {
    // For 44100 Hz and 4-byte frames: 176400 * 3 / 16 = 33075, cut to 33072 so that no frame is
    // split. The product is 64-bit because it can pass 32 bits.
    const std::uint64_t bytes = static_cast<std::uint64_t>(format.nBlockAlign) * format.nSamplesPerSec * 3 / 16;
    return format.nBlockAlign == 0 ? 0 : static_cast<std::uint32_t>(bytes - bytes % format.nBlockAlign);
}

HRESULT CreateSound(const char* name, SoundHandle* handle, std::uint32_t voices, bool streaming) {
    IDirectSound* device = GetSoundDevice();
    // Checked first, so a missing device is reported even when the arguments are bad too.
    if (device == nullptr) return CO_E_NOTINITIALIZED;
    if (name == nullptr || handle == nullptr) return E_INVALIDARG;
    std::unique_ptr<CSoundFile> file = CreateSoundFile(name, streaming);
    // An Ogg file with headers but no audio opens with size 0 and is refused here.
    if (!file || file->GetSize() == 0) return E_FAIL;
    // Only Ogg files stream; a streaming request for a wave file gives static voices.
    CStreamingOggFile* streamed = dynamic_cast<CStreamingOggFile*>(file.get());
    const HRESULT hr = streamed != nullptr
                           ? CreateStreamingSound(handle, file, device, StreamChunkSize(*file->GetFormat()))
                           : CreateStaticSound(device, file, handle, voices);
    return FAILED(hr) ? E_FAIL : hr;
}
