// JPEG 2000 codestreams and JP2 files.

#include "framework/assets/testing/image_test_files.h"
#include "fuzz/image_decode.h"

// Decodes each input as JPEG 2000 under DecodeImage's checks; the seeds are encoded here from one
// small computed picture.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::DecodeImage(ImageLib::DecodeJ2k, data, size);
}

namespace {

// 9 x 7 pixels, three components; tiles of tileSide pixels when not 0.
ImageLib::testing::J2kPicture RgbPicture(bool jp2, int tileSide) {
    ImageLib::testing::J2kPicture picture;
    picture.x1 = 9;
    picture.y1 = 7;
    picture.jp2 = jp2;
    // With tileSide 4, 9 by 7 pixels make 3 by 2 tiles, the last column 1 wide and the last row 3
    // high.
    picture.tileWidth = picture.tileHeight = tileSide;
    picture.components.resize(3);
    // Component 1 at (2, 1) gives 60 + 10 + 50 = 120.
    picture.sample = [](int c, int x, int y) { return x * 30 + y * 10 + c * 50; };
    return picture;
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
    using namespace ImageLib::testing;
    return {
        fuzz::AsString(EncodeJ2k(RgbPicture(false, 0))),
        fuzz::AsString(EncodeJ2k(RgbPicture(true, 0))),
        fuzz::AsString(EncodeJ2k(RgbPicture(false, 4))),
    };
}
