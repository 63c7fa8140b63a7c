#pragma once
// Fixtures for the image loader tests: a private temporary folder and
// helpers that write test files into it.

#include <cstdint>
#include <string>
#include <vector>

namespace ImageLib::testing {

// A fresh folder under the temporary directory, removed with its files.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder path joined with name (no separator handling beyond '/').
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    // Writes bytes to name (creating sub folders); returns the full path.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

private:
    std::string root_;
};

// PNG bytes written with libpng: colourType and bitDepth as in the PNG
// header; samples holds the raw row bytes (no filter byte), rows top first.
std::vector<std::uint8_t> EncodePng(int width, int height, int colourType, int bitDepth,
                                    const std::vector<std::uint8_t>& samples, bool interlaced = false,
                                    const std::vector<std::uint8_t>& palette = {},
                                    const std::vector<std::uint8_t>& transparency = {});

}  // namespace ImageLib::testing
