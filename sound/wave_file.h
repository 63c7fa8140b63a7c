#pragma once
// RIFF WAVE files: the "fmt " chunk's format (PCM, or another tag with its
// extra bytes) and sequential reading of the "data" chunk.
//
// Chunks are walked as the format lays them out (sizes padded to even
// lengths).  A data chunk that claims more bytes than the file holds is cut
// to what is there; a path longer than kMaxPath fails.

#include <cstdint>

#include "sound/sound_file.h"
#include "sound/sound_source.h"

class CWaveFile : public CSoundFile {
public:
    ~CWaveFile() override;

    HRESULT Open(const char* path) override;
    HRESULT Close() override;
    HRESULT Read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* bytes_read) override;
    HRESULT SeekToStart() override;
    std::uint32_t GetSize() override { return data_size_; }

private:
    struct Chunk {
        std::uint32_t id = 0;
        std::uint32_t offset = 0;  // of the chunk's data
        std::uint32_t size = 0;
    };
    // The first chunk with this id between from and end.
    bool FindChunk(std::uint32_t id, std::uint32_t from, std::uint32_t end, Chunk& found);
    HRESULT ReadFormat(const Chunk& fmt);

    SoundSource source_;
    Chunk riff_;
    std::uint32_t riff_end_ = 0;
    std::uint32_t data_offset_ = 0;
    std::uint32_t data_remaining_ = 0;
    std::uint32_t data_size_ = 0;
};
