#pragma once
// Making sound files and sounds from names.

#include <cstdint>
#include <memory>

#include "sound/sound_file.h"

class SoundHandle;

// The kind by extension (".OGG" in any letter case: a streaming or a whole
// Ogg file; anything else: a WAV file), opened at the path as resolved by
// the sound application (relative names under its sound folder).  Null when
// it does not open.
std::unique_ptr<CSoundFile> CreateSoundFile(const char* path, bool streaming);

// The sound for the named file, given to the handle: a stream (chunks of
// three sixteenths of a second) for an Ogg file with streaming, else static
// voices.  CO_E_NOTINITIALIZED without a device, E_INVALIDARG without a name
// or handle, E_FAIL when the file does not open, is empty or cannot be played.
HRESULT CreateSound(const char* name, SoundHandle* handle, std::uint32_t voices, bool streaming);

// Bytes in a stream chunk: three sixteenths of a second, whole frames.
std::uint32_t StreamChunkSize(const WAVEFORMATEX& format);
