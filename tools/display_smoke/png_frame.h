#pragma once
// A frame of 0xAARRGGBB pixels written to and read from a PNG file.

#include <cstdint>
#include <string>
#include <vector>

namespace smoke {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Writes 8-bit RGBA through a temporary file in the same folder, renamed over
// the target; false on any failure (nothing is left behind).
bool WritePng(const std::string& path, const Frame& frame);
// False when the file cannot be read as a PNG.
bool ReadPng(const std::string& path, Frame* frame);

}  // namespace smoke
