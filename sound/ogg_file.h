#pragma once
// Ogg Vorbis sound files, decoded with libvorbisfile through the program's
// file layer: COggFile decodes the whole file when it is opened,
// CStreamingOggFile decodes piece by piece as it is read.
//
// Both give 16-bit PCM at the stream's own rate and channel count.  Samples
// are converted at most kOggBlockSamples / channels per channel at a time:
// each float is multiplied by 32767, truncated toward zero and clipped.
// Both read a file once, in order, from the first sample of its first
// logical stream.  Chained streams follow on as long as their channel count
// and rate match the first; a stream with another format ends the data
// there.  A file with headers and no audio is empty (size 0) in both.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/ogg_pcm.h"
#include "sound/sound_file.h"

inline constexpr int kOggBlockSamples = 4096;
// A whole-file decode that would exceed this many bytes of PCM fails.
inline constexpr std::uint32_t kMaxDecodedOggBytes = 512u << 20;

struct OggDecoder;  // the open libvorbisfile state

class COggFile : public CMemoryFile {
public:
    HRESULT Open(const char* path) override;
    // Why the last Open failed (for the log; never shown to the player).
    const std::string& LastError() const { return error_; }

private:
    std::string error_;
};

class CStreamingOggFile : public CSoundFile {
public:
    CStreamingOggFile();
    ~CStreamingOggFile() override;

    HRESULT Open(const char* path) override;
    HRESULT Close() override;
    // Fewer bytes than asked mean the file has ended.
    HRESULT Read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* bytes_read) override;
    HRESULT SeekToStart() override;
    // Bytes decoded since the last rewind, or 0xFFFFFFFF while none are
    // and the end has not been reached.  Opening and rewinding decode the
    // first step, so a file without audio reads as 0 at once.
    std::uint32_t GetSize() override;
    const std::string& LastError() const { return error_; }

private:
    // Decodes one step into pending (or finds the end of the data).
    void DecodeFirstStep();

    std::unique_ptr<OggDecoder> decoder_;
    std::vector<std::uint8_t> pending_;
    std::size_t pending_start_ = 0;
    std::uint32_t decoded_bytes_ = 0;
    bool end_of_input_ = false;
    std::string error_;
};
