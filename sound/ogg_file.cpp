#include "sound/ogg_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "sound/sound_source.h"

struct OggDecoder {
    SoundSource source;
    OggVorbis_File file{};
    bool open = false;
    int channels = 0;
    long rate = 0;

    ~OggDecoder() {
        if (open) ov_clear(&file);
    }
};

namespace {

std::size_t ReadCallback(void* ptr, std::size_t size, std::size_t count, void* source) {
    if (size == 0) return 0;
    const std::size_t want = std::min<std::size_t>(size * count, 0x7FFFFFFF);
    return static_cast<SoundSource*>(source)->Read(ptr, static_cast<std::uint32_t>(want)) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    const int origin = whence == SEEK_SET ? kSeekFromStart : whence == SEEK_CUR ? kSeekFromCurrent : kSeekFromEnd;
    return static_cast<SoundSource*>(source)->Seek(offset, origin) ? 0 : -1;
}

long TellCallback(void* source) { return static_cast<long>(static_cast<SoundSource*>(source)->Tell()); }

const char* OpenErrorText(int code) {
    switch (code) {
        case OV_ENOTVORBIS:
            return "Ogg bitstream does not contain Vorbis audio data.";
        case OV_EBADHEADER:
            return "Corrupt secondary header.";
        case OV_EVERSION:
        case OV_EFAULT:
            return "Error reading initial header packet.";
        case OV_EREAD:
            return "Error reading first page of Ogg bitstream data.";
        default:
            return "Input does not appear to be an Ogg bitstream.";
    }
}

// Opens the decoder on the file; the error text on failure.
std::unique_ptr<OggDecoder> OpenDecoder(const char* path, std::string& error) {
    error.clear();
    if (path == nullptr || std::strlen(path) > CSoundFile::kMaxPath) {
        error = "Input does not appear to be an Ogg bitstream.";
        return nullptr;
    }
    auto d = std::make_unique<OggDecoder>();
    if (!d->source.Open(path)) {
        error = "Error reading first page of Ogg bitstream data.";
        return nullptr;
    }
    const ov_callbacks callbacks{&ReadCallback, &SeekCallback, nullptr, &TellCallback};
    const int result = ov_open_callbacks(&d->source, &d->file, nullptr, 0, callbacks);
    if (result != 0) {
        error = OpenErrorText(result);
        return nullptr;
    }
    d->open = true;
    const vorbis_info* info = ov_info(&d->file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < DSBFREQUENCY_MIN ||
        info->rate > DSBFREQUENCY_MAX) {
        error = "Ogg bitstream does not contain Vorbis audio data.";
        return nullptr;
    }
    d->channels = info->channels;
    d->rate = info->rate;
    return d;
}

// One decode step into out: false at the end of the data (or at a chained
// stream of another format, or an error).
bool Decode(OggDecoder& d, std::vector<std::uint8_t>& out) {
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long samples = ov_read_float(&d.file, &pcm, kOggBlockSamples / d.channels, &link);
        if (samples == OV_HOLE) continue;  // a gap in the data: decoding goes on
        if (samples <= 0) return false;
        const vorbis_info* info = ov_info(&d.file, link);
        if (info == nullptr || info->channels != d.channels || info->rate != d.rate) return false;
        AppendOggPcm(pcm, d.channels, static_cast<int>(samples), out);
        return true;
    }
}

}  // namespace

std::int16_t OggSampleToPcm16(float sample) {
    const float scaled = sample * 32767.0f;
    if (!(scaled < 32767.0f)) return scaled != scaled ? 0 : 32767;  // NaN gives silence
    if (scaled <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(static_cast<int>(scaled));
}

void AppendOggPcm(float** pcm, int channels, int samples, std::vector<std::uint8_t>& out) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(samples) * channels * 2);
    std::uint8_t* p = out.data() + at;
    for (int i = 0; i < samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            const std::int16_t v = OggSampleToPcm16(pcm[c][i]);
            *p++ = static_cast<std::uint8_t>(v & 0xFF);
            *p++ = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        }
    }
}

HRESULT COggFile::Open(const char* path) {
    Close();
    FreeFormat();
    std::unique_ptr<OggDecoder> d = OpenDecoder(path, error_);
    if (!d) return E_FAIL;
    std::vector<std::uint8_t> data;
    while (Decode(*d, data)) {
        if (data.size() > kMaxDecodedOggBytes) {
            error_ = "Decoded sound too large.";
            return E_FAIL;
        }
    }
    SetPcmFormat(static_cast<std::uint16_t>(d->channels), static_cast<std::uint32_t>(d->rate), 16);
    data_ = std::move(data);
    has_data_ = true;
    read_position_ = 0;
    return S_OK;
}

CStreamingOggFile::CStreamingOggFile() = default;

CStreamingOggFile::~CStreamingOggFile() { Close(); }

HRESULT CStreamingOggFile::Open(const char* path) {
    Close();
    FreeFormat();
    decoder_ = OpenDecoder(path, error_);
    if (!decoder_) return E_FAIL;
    SetPcmFormat(static_cast<std::uint16_t>(decoder_->channels), static_cast<std::uint32_t>(decoder_->rate), 16);
    decoded_bytes_ = 0;
    end_of_input_ = false;
    return S_OK;
}

HRESULT CStreamingOggFile::Close() {
    decoder_.reset();
    pending_.clear();
    pending_start_ = 0;
    end_of_input_ = false;
    return S_OK;
}

bool CStreamingOggFile::DecodeStep() {
    if (!decoder_ || end_of_input_) return false;
    const std::size_t before = pending_.size();
    if (!Decode(*decoder_, pending_)) {
        end_of_input_ = true;
        return false;
    }
    decoded_bytes_ += static_cast<std::uint32_t>(pending_.size() - before);
    return true;
}

HRESULT CStreamingOggFile::Read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* bytes_read) {
    if (!decoder_) return CO_E_NOTINITIALIZED;
    if (buffer == nullptr || bytes_read == nullptr) return E_INVALIDARG;
    // Drop what was handed out before, so pending_ never grows without bound.
    if (pending_start_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pending_start_));
        pending_start_ = 0;
    }
    while (pending_.size() < size && DecodeStep()) {
    }
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(size, pending_.size()));
    std::memcpy(buffer, pending_.data(), n);
    pending_start_ = n;
    *bytes_read = n;
    return S_OK;
}

HRESULT CStreamingOggFile::SeekToStart() {
    if (!decoder_) return CO_E_NOTINITIALIZED;
    pending_.clear();
    pending_start_ = 0;
    decoded_bytes_ = 0;
    end_of_input_ = false;
    return ov_raw_seek(&decoder_->file, 0) == 0 ? S_OK : E_FAIL;
}

std::uint32_t CStreamingOggFile::GetSize() { return decoded_bytes_ == 0 ? 0xFFFFFFFFu : decoded_bytes_; }
