#pragma once
// The Ogg decoder's float samples as 16-bit PCM: each sample is multiplied
// by 32767, truncated toward zero and clipped to -32768..32767 (a NaN gives
// silence); the channels are interleaved, little-endian.

#include <cstddef>
#include <cstdint>
#include <vector>

// One sample as the decoder converts it.
std::int16_t OggSampleToPcm16(float sample);

// Converts frames [first, first + count) of planar samples (one array per
// channel) into interleaved 16-bit PCM at out, which holds count x channels
// samples.  Vectorised where the processor allows; the same results as
// OggSampleToPcm16 sample by sample.
void ConvertOggPcm(const float* const* pcm, int channels, std::size_t first, std::size_t count, std::uint8_t* out);

// Appends `samples` frames of planar float PCM to out as interleaved 16-bit.
void AppendOggPcm(const float* const* pcm, int channels, int samples, std::vector<std::uint8_t>& out);
