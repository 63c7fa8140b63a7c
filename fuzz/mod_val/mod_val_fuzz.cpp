// The tweakable values' source scanner, tag splitter and argument readers.

#include "framework/app/mod_val_line_scanner.h"
#include "framework/app/mod_val_parsers.h"
#include "fuzz/fuzz_target.h"

// Gives the whole input to the tag splitter, then feeds it line by line to the scanner, whose
// marks are passed to the three argument readers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Pyxa::ModValDefineTable defines = {{"TRUE", 1}, {"FALSE", 0}, {"WIDTH", 800}};
    Pyxa::ModValTag tag;
    Pyxa::SplitModValTag(text, &tag);
    Pyxa::ModValLineScanner scanner;
    // Each argument goes to all three readers whatever its type, and a failed read does not change
    // the true returned.
    const auto onMark = [&](int, std::string_view argument) {
        std::string s;
        std::int32_t i = 0;
        double d = 0;
        Pyxa::ParseModValString(argument, &s);
        Pyxa::ParseModValInt(argument, defines, &i);
        Pyxa::ParseModValDouble(argument, &d);
        return true;
    };
    std::size_t start = 0;
    // The test allows start == size, so an empty input, or the end after a last newline, is
    // scanned as one empty line.
    while (start <= size) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = size;
        if (scanner.ScanLine(text.substr(start, end - start), onMark) != Pyxa::ModValLineScanner::Result::kOk) break;
        start = end + 1;
    }
    // Runs after an early break as well.
    scanner.Finish();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {
        "int speed = M(12); // M(1)\nfloat f = M3(1.5f);\nconst char* s = M(\"a \\\"b\\\"\\n\");\nint w = M(WIDTH);\n"
        "/* M(2) */ int h = M(0x1F);\n",
        "src/game/board.cpp12,340",
        "x = M(\"open\n",
    };
}
