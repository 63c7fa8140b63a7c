#pragma once
// Sources of PCM for the sound device: a format and sequential reading.
//
// CSoundFile is the interface; CMemoryFile holds its PCM in memory (the
// whole-file Ogg decoder fills it).  Results are the device's result codes.

#include <cstdint>
#include <vector>

#include "platform/dsound.h"

class CSoundFile {
public:
    // The longest path a sound file may be opened by (longer ones fail).
    static constexpr std::size_t kMaxPath = 259;

    CSoundFile() = default;
    virtual ~CSoundFile() = default;
    CSoundFile(const CSoundFile&) = delete;
    CSoundFile& operator=(const CSoundFile&) = delete;

    virtual HRESULT Open(const char* path) = 0;
    virtual HRESULT Close() = 0;
    // Reads up to size bytes of PCM; *bytes_read tells how many came.
    virtual HRESULT Read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* bytes_read) = 0;
    virtual HRESULT SeekToStart() = 0;
    // Bytes of PCM.
    virtual std::uint32_t GetSize() = 0;

    // Null until a format is known.
    const WAVEFORMATEX* GetFormat() const { return has_format_ ? &format_ : nullptr; }
    // The extra format bytes that follow the record (cbSize of them).
    const std::vector<std::uint8_t>& GetFormatExtra() const { return format_extra_; }

protected:
    void SetFormat(const WAVEFORMATEX& format, std::vector<std::uint8_t> extra = {});
    void SetPcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
    void FreeFormat();

private:
    WAVEFORMATEX format_{};
    std::vector<std::uint8_t> format_extra_;
    bool has_format_ = false;
};

// PCM held in memory.  Open fails here; derived kinds fill the data.
class CMemoryFile : public CSoundFile {
public:
    HRESULT Open(const char* path) override;
    HRESULT Close() override;
    HRESULT Read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* bytes_read) override;
    HRESULT SeekToStart() override;
    std::uint32_t GetSize() override { return static_cast<std::uint32_t>(data_.size()); }

protected:
    std::vector<std::uint8_t> data_;
    bool has_data_ = false;
    std::uint32_t read_position_ = 0;
};
