/*
 * Turns planar floats into interleaved 16-bit bytes. AppendOggPcm grows the vector and hands over
 * to ConvertOggPcm, which lets ConvertVector take whole blocks of eight frames and ConvertScalar
 * the rest. Without SSE2, ConvertVector reports 0 frames and the scalar loop does them all. Both
 * paths must agree on every sample, so a change to clipping or NaN handling belongs in both.
 */
#include "sound/ogg_pcm.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline void StoreLittleEndian(std::int16_t value, std::uint8_t* out) {
    // Unsigned, so that the split works on the bit pattern: -2 is 0xFFFE and is stored as FE FF.
    const auto v = static_cast<std::uint16_t>(value);
    out[0] = static_cast<std::uint8_t>(v & 0xFF);
    out[1] = static_cast<std::uint8_t>(v >> 8);
}

// The frames the vector loops leave over (and every frame without them).
void ConvertScalar(const float* const* pcm, int channels, std::size_t first, std::size_t count, std::uint8_t* out) {
    for (int c = 0; c < channels; ++c) {
        const float* in = pcm[c] + first;
        // Channel c starts 2 * c bytes in and steps a whole frame at a time: in stereo the right
        // channel fills bytes 2, 6, 10.
        std::uint8_t* o = out + 2 * c;
        for (std::size_t i = 0; i < count; ++i, o += 2 * static_cast<std::size_t>(channels)) {
            StoreLittleEndian(OggSampleToPcm16(in[i]), o);
        }
    }
}

#if defined(__SSE2__)

// Four samples converted as OggSampleToPcm16 does, as 32-bit integers.
inline __m128i ToPcm16x4(__m128 samples) {
    __m128 v = _mm_mul_ps(samples, _mm_set1_ps(32767.0f));
    // Must come before the clipping: _mm_max_ps returns its second operand for a NaN, which would
    // make it -32768.
    v = _mm_and_ps(v, _mm_cmpord_ps(v, v));  // NaN gives 0
    // Clipped while still float, because a value beyond the 32-bit range converts to 0x80000000
    // and a huge positive sample would turn negative.
    v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    return _mm_cvttps_epi32(v);  // truncated toward zero
}

// Eight samples from in as eight 16-bit values (x86 stores little-endian).
inline __m128i ToPcm16x8(const float* in) {
    return _mm_packs_epi32(ToPcm16x4(_mm_loadu_ps(in)), ToPcm16x4(_mm_loadu_ps(in + 4)));
}

// The whole multiples of eight frames; returns how many frames it did.
std::size_t ConvertVector(const float* const* pcm, int channels, std::size_t first, std::size_t count,
                          std::uint8_t* out) {
    // Rounds down to a multiple of eight: 21 frames give 16 and leave 5.
    const std::size_t whole = count & ~static_cast<std::size_t>(7);
    if (channels == 2) {
        const float* left = pcm[0] + first;
        const float* right = pcm[1] + first;
        for (std::size_t i = 0; i < whole; i += 8) {
            const __m128i l = ToPcm16x8(left + i);
            const __m128i r = ToPcm16x8(right + i);
            // Eight stereo frames fill 32 bytes: the low halves give l0 r0 to l3 r3 here, the high
            // halves l4 r4 to l7 r7 in the next 16.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_unpacklo_epi16(l, r));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i + 16), _mm_unpackhi_epi16(l, r));
        }
        return whole;
    }
    if (channels == 1) {
        const float* in = pcm[0] + first;
        for (std::size_t i = 0; i < whole; i += 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), ToPcm16x8(in + i));
        }
        return whole;
    }
    return 0;
}

#else

std::size_t ConvertVector(const float* const*, int, std::size_t, std::size_t, std::uint8_t*) { return 0; }

#endif

}  // namespace

std::int16_t OggSampleToPcm16(float sample) {
    // Clipping before the truncation gives the same result as after it.
    float scaled = sample * 32767.0f;
    // A NaN fails both comparisons and reaches the return unchanged. 1.5 scales to 49150.5 and is
    // clipped to 32767; -0.5 scales to -16383.5 and truncates to -16383.
    scaled = scaled < -32768.0f ? -32768.0f : scaled;
    scaled = scaled > 32767.0f ? 32767.0f : scaled;
    return scaled == scaled ? static_cast<std::int16_t>(scaled) : 0;  // NaN gives silence
}

void ConvertOggPcm(const float* const* pcm, int channels, std::size_t first, std::size_t count, std::uint8_t* out) {
    if (channels <= 0 || count == 0) return;
    const std::size_t done = ConvertVector(pcm, channels, first, count, out);
    if (done < count) {
        ConvertScalar(pcm, channels, first + done, count - done, out + done * 2 * static_cast<std::size_t>(channels));
    }
}

void AppendOggPcm(const float* const* pcm, int channels, int samples, std::vector<std::uint8_t>& out) {
    if (channels <= 0 || samples <= 0) return;
    // Kept as an offset, not a pointer, since the resize may move the storage.
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(samples) * static_cast<std::size_t>(channels) * 2);
    ConvertOggPcm(pcm, channels, 0, static_cast<std::size_t>(samples), out.data() + at);
}
