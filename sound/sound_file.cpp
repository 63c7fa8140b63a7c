/*
 * Keeps the format record for sound files and serves PCM from memory in sequence. Reading and
 * rewinding fail until a derived class has supplied data.
 */
#include "sound/sound_file.h"

#include <algorithm>
#include <cstring>

void CSoundFile::SetFormat(const WAVEFORMATEX& format, std::vector<std::uint8_t> extra) {
    format_ = format;
    // cbSize follows the bytes really held, whatever the caller's record said.
    format_.cbSize = static_cast<std::uint16_t>(extra.size());
    format_extra_ = std::move(extra);
    has_format_ = true;
}

void CSoundFile::SetPcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    SetFormat(MakePcmFormat(channels, rate, bits));
}

void CSoundFile::FreeFormat() {
    format_ = WAVEFORMATEX{};
    format_extra_.clear();
    has_format_ = false;
}

HRESULT CMemoryFile::Open(const char*) { return E_FAIL; }

HRESULT CMemoryFile::Close() {
    data_.clear();
    data_.shrink_to_fit();
    has_data_ = false;
    read_position_ = 0;
    return S_OK;
}

HRESULT CMemoryFile::Read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* bytes_read) {
    if (!has_data_) return E_FAIL;
    if (buffer == nullptr || bytes_read == nullptr) return E_INVALIDARG;
    // With 10 bytes held and the position at 8, a request for 4 gives 2. The next gives 0 and
    // still S_OK, so the end is not an error.
    const std::uint32_t n = std::min<std::uint32_t>(size, GetSize() - read_position_);
    if (n > 0) std::memcpy(buffer, data_.data() + read_position_, n);  // no data: no pointer to copy from
    read_position_ += n;
    *bytes_read = n;
    return S_OK;
}

HRESULT CMemoryFile::SeekToStart() {
    if (!has_data_) return E_FAIL;
    read_position_ = 0;
    return S_OK;
}
