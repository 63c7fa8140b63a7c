// Image font descriptors: loaded, then measured and drawn at several point
// sizes and scales.

#include <memory>

#include "framework/assets/font_data.h"
#include "framework/assets/image_font.h"
#include "framework/graphics/memory_image.h"
#include "fuzz/font_exercise.h"
#include "fuzz/fuzz_target.h"

namespace {

// Every layer image is one small strip.
class StripHost : public Pyxa::FontHost {
public:
    // Ignores the name and makes a new 32 by 12 image at each call, so the image names in a
    // descriptor lead to no file here. newlyLoaded is written unconditionally and must not be
    // null.
    std::shared_ptr<Pyxa::Image> AcquireImage(const std::string&, bool* newlyLoaded) override {
        auto image = std::make_shared<Pyxa::MemoryImage>();
        image->Create(32, 12);
        *newlyLoaded = true;
        return image;
    }
    // Messages are dropped: a damaged descriptor is an ordinary input here, not a failure.
    void ShowError(const std::string&) override {}
};

}  // namespace

// The host is made before the font that is given its address, so the font is destroyed first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // 16384 bytes still run; one byte more is skipped.
    if (size > 16 * 1024) return 0;
    const std::string path = fuzz::WriteScratchFile(data, size, ".txt");
    StripHost host;
    Pyxa::ImageFont font(&host, nullptr, path);
    fuzz::ExerciseFont(font);
    return 0;
}

// The first descriptor's widths add up to 27 (5 + 5 + 4 + 6 + 7), which fits the 32-pixel strip.
// The second gives one letter a width of 2000000000, so two such letters in a row would pass the
// 32-bit limit of 2147483647.
std::vector<std::string> FuzzSeeds() {
    return {
        "Define Tags (\"BOLD\");\n"
        "CreateLayer Main;\nLayerSetImage Main \"strip.png\";\n"
        "CreateHorzSpanRectList Rects (0 0 0 12) (5 5 4 6 7);\n"
        "LayerSetImageMap Main (\"A\" \"V\" \"B\" \"C\" \"a\") Rects;\n"
        "LayerSetCharWidths Main (\"A\" \"V\" \"B\" \"C\" \"a\") (5 5 4 6 7);\n"
        "LayerSetCharOffsets Main (\"A\" \"V\") ((0 1) (-1 0));\n"
        "LayerSetKerningPairs Main (\"AV\" \"VA\") (-1 -2);\n"
        "LayerSetCharOrders Main (\"A\") (2);\nLayerSetBaseOrder Main 1;\n"
        "LayerSetAscent Main 9;\nLayerSetAscentPadding Main 1;\nLayerSetHeight Main 12;\n"
        "LayerSetLineSpacingOffset Main 2;\nLayerSetSpacing Main 1;\nLayerSetOffset Main (1 -1);\n"
        "LayerSetColorMult Main (255 128 0 255);\nLayerSetColorAdd Main (0 0 10 0);\nLayerSetDrawMode Main 2;\n"
        "SetDefaultPointSize 12;\nLayerSetPointSize Main 12;\nLayerPointRange Main 8 16;\n"
        "CreateLayerFrom Shadow Main;\nLayerRequireTags Shadow Tags;\nLayerExcludeTags Main (\"THIN\");\n"
        "SetCharMap (\"c\") (\"C\");\n",
        "CreateLayer L;\nLayerSetImage L \"x\";\nLayerSetCharWidths L (\"A\") (2000000000);\n",
    };
}
