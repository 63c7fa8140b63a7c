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

// Starts decoding the source from its current position, which must be the
// start of the file; the error text on failure.  The decoder is opened as
// for a stream that cannot seek: it then reads the file once, in order, from
// the first sample of the first logical stream on, chained streams after
// it, whatever their pages look like.  (Opened seekable, the library
// starts a chained file whose first stream fits in one page at its second
// stream.)  Rewinding reopens it.
bool StartDecoder(OggDecoder& d, std::string& error) {
    const ov_callbacks callbacks{&ReadCallback, nullptr, nullptr, nullptr};
    const int result = ov_open_callbacks(&d.source, &d.file, nullptr, 0, callbacks);
    if (result != 0) {
        error = OpenErrorText(result);
        return false;
    }
    d.open = true;
    const vorbis_info* info = ov_info(&d.file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < DSBFREQUENCY_MIN ||
        info->rate > DSBFREQUENCY_MAX) {
        error = "Ogg bitstream does not contain Vorbis audio data.";
        return false;
    }
    d.channels = info->channels;
    d.rate = info->rate;
    return true;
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
    if (!StartDecoder(*d, error)) return nullptr;
    return d;
}

// Back to the first sample: the decoder is opened again on the file's
// start.  False (the decoder closed) when that fails, or when the file no
// longer gives the format it gave.
bool RestartDecoder(OggDecoder& d) {
    if (d.open) ov_clear(&d.file);
    d.open = false;
    const int channels = d.channels;
    const long rate = d.rate;
    std::string error;
    if (!d.source.Seek(0, kSeekFromStart) || !StartDecoder(d, error)) return false;
    return d.channels == channels && d.rate == rate;
}

// One decode step: the planar samples of at most kOggBlockSamples / channels
// frames; 0 at the end of the data (or at a chained stream of another
// format, or an error).
long DecodePlanar(OggDecoder& d, float*** pcm) {
    for (;;) {
        int link = 0;
        const long samples = ov_read_float(&d.file, pcm, kOggBlockSamples / d.channels, &link);
        if (samples == OV_HOLE) continue;  // a gap in the data: decoding goes on
        if (samples <= 0) return 0;
        const vorbis_info* info = ov_info(&d.file, link);
        if (info == nullptr || info->channels != d.channels || info->rate != d.rate) return 0;
        return samples;
    }
}

// One decode step appended to out; false at the end of the data.
bool Decode(OggDecoder& d, std::vector<std::uint8_t>& out) {
    float** pcm = nullptr;
    const long samples = DecodePlanar(d, &pcm);
    if (samples == 0) return false;
    AppendOggPcm(pcm, d.channels, static_cast<int>(samples), out);
    return true;
}

}  // namespace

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
    DecodeFirstStep();
    return S_OK;
}

void CStreamingOggFile::DecodeFirstStep() {
    float** pcm = nullptr;
    const long samples = DecodePlanar(*decoder_, &pcm);
    if (samples == 0) {
        end_of_input_ = true;  // no audio at all: the size is known to be 0
        return;
    }
    const std::uint32_t frame_bytes = 2u * static_cast<std::uint32_t>(decoder_->channels);
    pending_.resize(static_cast<std::size_t>(samples) * frame_bytes);
    ConvertOggPcm(pcm, decoder_->channels, 0, static_cast<std::size_t>(samples), pending_.data());
    pending_start_ = 0;
    decoded_bytes_ += static_cast<std::uint32_t>(pending_.size());
}

HRESULT CStreamingOggFile::Close() {
    decoder_.reset();
    pending_.clear();
    pending_start_ = 0;
    end_of_input_ = false;
    return S_OK;
}

HRESULT CStreamingOggFile::Read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* bytes_read) {
    if (!decoder_) return CO_E_NOTINITIALIZED;
    if (buffer == nullptr || bytes_read == nullptr) return E_INVALIDARG;
    // First what an earlier step decoded beyond its read.
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(size, pending_.size() - pending_start_));
    if (n > 0) std::memcpy(buffer, pending_.data() + pending_start_, n);
    pending_start_ += n;
    if (pending_start_ == pending_.size()) {
        pending_.clear();
        pending_start_ = 0;
    }
    // Then new steps, converted straight into the buffer; what does not fit waits.
    const std::uint32_t frame_bytes = 2u * static_cast<std::uint32_t>(decoder_->channels);
    while (n < size && !end_of_input_) {
        float** pcm = nullptr;
        const long samples = DecodePlanar(*decoder_, &pcm);
        if (samples == 0) {
            end_of_input_ = true;
            break;
        }
        decoded_bytes_ += static_cast<std::uint32_t>(samples) * frame_bytes;
        const long fit = std::min<long>(samples, (size - n) / frame_bytes);
        ConvertOggPcm(pcm, decoder_->channels, 0, static_cast<std::size_t>(fit), buffer + n);
        n += static_cast<std::uint32_t>(fit) * frame_bytes;
        if (fit < samples) {
            pending_.resize(static_cast<std::size_t>(samples - fit) * frame_bytes);
            ConvertOggPcm(pcm, decoder_->channels, static_cast<std::size_t>(fit), static_cast<std::size_t>(samples - fit),
                          pending_.data());
            pending_start_ = 0;
            const std::uint32_t part = std::min<std::uint32_t>(size - n, static_cast<std::uint32_t>(pending_.size()));
            std::memcpy(buffer + n, pending_.data(), part);  // a part-frame to fill the read exactly
            pending_start_ = part;
            n += part;
        }
    }
    *bytes_read = n;
    return S_OK;
}

HRESULT CStreamingOggFile::SeekToStart() {
    if (!decoder_) return CO_E_NOTINITIALIZED;
    pending_.clear();
    pending_start_ = 0;
    decoded_bytes_ = 0;
    end_of_input_ = false;
    if (!RestartDecoder(*decoder_)) {
        end_of_input_ = true;  // nothing more can be read
        return E_FAIL;
    }
    DecodeFirstStep();
    return S_OK;
}

std::uint32_t CStreamingOggFile::GetSize() {
    return decoded_bytes_ == 0 && !end_of_input_ ? 0xFFFFFFFFu : decoded_bytes_;
}
