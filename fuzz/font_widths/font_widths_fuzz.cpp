// The older image font form: a strip image and its widths file.

#include <memory>

#include "framework/assets/font_data.h"
#include "framework/assets/image_font.h"
#include "framework/graphics/memory_image.h"
#include "fuzz/font_exercise.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16 * 1024) return 0;
    const std::string path = fuzz::WriteScratchFile(data, size, ".txt");
    // The strip always has the same size, so only the widths file varies between inputs.
    auto strip = std::make_shared<Pyxa::MemoryImage>();
    strip->Create(40, 12);
    Pyxa::ImageFont font(nullptr, strip, path);
    fuzz::ExerciseFont(font);
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    // The last seed gives a negative width and 2147483647, the largest signed 32-bit value, to try
    // sums of widths at their limits.
    return {"4 9\nA 5\nB 4\nc 6\n! 2\n", "3 10 a 1 b 2 C 3", "5 5\nA -7\nB 2147483647\n"};
}
