/*
 * Reads a RIFF WAVE file chunk by chunk and then hands out the bytes of its data chunk in order.
 * Open checks the header, finds the format through FindChunk and ReadFormat, and ends with
 * SeekToStart, which places the source at the data and sets how many bytes remain. Read draws that
 * count down, and another SeekToStart restores it for a replay. While its source is open, the
 * object has an entry in the shared MultimediaFiles list, whose lock is held for changes to the
 * list and for reads of the data.
 */
#include "sound/wave_file.h"

#include <algorithm>
#include <cstring>

#include "sound/multimedia_files.h"

namespace {

// Puts the first character in the lowest byte, as Le32 does with file bytes, so the two compare
// equal: "RIFF" is 0x46464952.
constexpr std::uint32_t FourCC(const char (&s)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3])) << 24;
}

std::uint32_t Le32(const std::uint8_t* p) {
    // The casts come before the shifts because a byte of 0x80 or more, shifted by 24 as an int,
    // would reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

CWaveFile::~CWaveFile() { Close(); }

HRESULT CWaveFile::Open(const char* path) {
    Close();
    FreeFormat();
    if (path == nullptr || std::strlen(path) > kMaxPath) return E_FAIL;
    if (!source_.Open(path)) return E_FAIL;
    {
        // Listed before the header is checked, so each later failure must go through Close to take
        // the entry out again.
        auto& list = MultimediaFiles();
        CSectionGuard hold(list);
        list.data.push_back({source_.File(), this});
    }

    std::uint8_t header[12];
    if (source_.Read(header, 12) != 12 || Le32(header) != FourCC("RIFF") || Le32(header + 8) != FourCC("WAVE")) {
        Close();
        return E_FAIL;
    }
    riff_ = {FourCC("RIFF"), 8, Le32(header + 4)};
    // Added in 64 bits, since 8 plus a claimed size near 4 GB would wrap to a small number. The
    // file's real size is the upper limit.
    riff_end_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(8ull + riff_.size, source_.Size()));

    Chunk fmt;
    // The first chunk starts at 12, after the RIFF header and "WAVE". A missing data chunk fails
    // here after ReadFormat has set the format, hence the FreeFormat below.
    if (!FindChunk(FourCC("fmt "), 12, riff_end_, fmt) || FAILED(ReadFormat(fmt)) || FAILED(SeekToStart())) {
        FreeFormat();
        Close();
        return E_FAIL;
    }
    // Keeps the full length for GetSize, since data_remaining_ shrinks with each read.
    data_size_ = data_remaining_;
    return S_OK;
}

bool CWaveFile::FindChunk(std::uint32_t id, std::uint32_t from, std::uint32_t end, Chunk& found) {
    std::uint32_t at = from;
    // at <= end is tested first because the unsigned subtraction would wrap. Eight bytes are the
    // least a chunk header needs.
    while (at <= end && end - at >= 8) {
        std::uint8_t head[8];
        if (!source_.Seek(at, kSeekFromStart) || source_.Read(head, 8) != 8) return false;
        const std::uint32_t size = Le32(head + 4);
        if (Le32(head) == id) {
            // The size is passed on as claimed, without a check against end; callers must limit it
            // themselves.
            found = {id, at + 8, size};
            return true;
        }
        // Odd sizes carry a pad byte: a chunk at 12 with size 17 leads to 12 + 8 + 17 + 1 = 38.
        // The 64-bit sum keeps a huge size from wrapping back to an earlier offset and looping.
        const std::uint64_t next = static_cast<std::uint64_t>(at) + 8 + size + (size & 1);
        if (next > end) return false;
        at = static_cast<std::uint32_t>(next);
    }
    return false;
}

HRESULT CWaveFile::ReadFormat(const Chunk& fmt) {
    if (fmt.size < 16) return E_FAIL;
    std::uint8_t bytes[18] = {};
    if (!source_.Seek(fmt.offset, kSeekFromStart) || source_.Read(bytes, 16) != 16) return E_FAIL;
    WAVEFORMATEX f;
    f.wFormatTag = Le16(bytes);
    f.nChannels = Le16(bytes + 2);
    f.nSamplesPerSec = Le32(bytes + 4);
    f.nAvgBytesPerSec = Le32(bytes + 8);
    f.nBlockAlign = Le16(bytes + 12);
    f.wBitsPerSample = Le16(bytes + 14);
    // PCM needs no extra bytes, so those in a longer chunk are ignored.
    if (f.wFormatTag == WAVE_FORMAT_PCM) {
        SetFormat(f);
        return S_OK;
    }
    // Another format: its extra bytes follow their count, inside the chunk.
    if (fmt.size < 18 || source_.Read(bytes + 16, 2) != 2) return E_FAIL;
    const std::uint16_t extra_size = Le16(bytes + 16);
    // The size is known to be at least 18 here, so the subtraction cannot wrap. A chunk of 20
    // bytes allows at most 2 extra.
    if (extra_size > fmt.size - 18) return E_FAIL;
    std::vector<std::uint8_t> extra(extra_size);
    if (extra_size > 0 && source_.Read(extra.data(), extra_size) != extra_size) return E_FAIL;
    SetFormat(f, std::move(extra));
    return S_OK;
}

HRESULT CWaveFile::SeekToStart() {
    if (!source_.IsOpen()) return CO_E_NOTINITIALIZED;
    Chunk data;
    // The search first stays inside the RIFF size, then goes on to the end of the file. With a
    // RIFF size of 28, riff_end_ is 36, and a data chunk starting at 36 is found only by the
    // second search.
    if (!FindChunk(FourCC("data"), riff_.offset + 4, riff_end_, data)) {
        // A data chunk that runs past the end of the file still counts.
        if (!FindChunk(FourCC("data"), riff_.offset + 4, source_.Size(), data)) return E_FAIL;
    }
    data_offset_ = data.offset;
    const std::uint32_t there = data.offset <= source_.Size() ? source_.Size() - data.offset : 0;
    // A chunk claiming 1000 bytes with 400 left in the file gives 400.
    data_remaining_ = std::min(data.size, there);
    return source_.Seek(data_offset_, kSeekFromStart) ? S_OK : E_FAIL;
}

HRESULT CWaveFile::Read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* bytes_read) {
    if (!source_.IsOpen()) return CO_E_NOTINITIALIZED;
    if (buffer == nullptr || bytes_read == nullptr) return E_INVALIDARG;
    *bytes_read = 0;
    // The request is cut to what remains, so reaching the end shows as a short or zero count.
    // E_FAIL means the source gave less than the cut request.
    size = std::min(size, data_remaining_);
    auto& list = MultimediaFiles();
    CSectionGuard hold(list);
    const std::uint32_t got = source_.Read(buffer, size);
    data_remaining_ -= got;
    *bytes_read = got;
    return got == size ? S_OK : E_FAIL;
}

HRESULT CWaveFile::Close() {
    if (source_.IsOpen()) {
        auto& list = MultimediaFiles();
        CSectionGuard hold(list);
        // Removed while the source is still open, because the entry holds its file. The format
        // stays until Open frees it.
        list.data.remove_if([this](const HMMIO_FILE& entry) { return entry.mmio == this; });
    }
    source_.Close();
    data_remaining_ = data_size_ = 0;
    return S_OK;
}
