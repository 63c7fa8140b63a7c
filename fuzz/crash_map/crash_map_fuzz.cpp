// The ".map" reader and the annotation it gives a crash report.

#include "framework/app/crash_map_file.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Pyxa::MapFile map = Pyxa::ParseMapFile(text);
    fuzz::Check(map.symbols.size() <= Pyxa::kMaxMapEntries && map.lines.size() <= Pyxa::kMaxMapEntries,
                "the tables stay within their limits");
    // The map's own text is a report full of addresses.
    const std::string annotated = Pyxa::AnnotateWithMap(text, map);
    // Only a map without symbols is held to this; with one symbol or more the check passes
    // whatever the annotation says.
    fuzz::Check(map.symbols.empty() ? annotated == text : true, "without symbols nothing changes");
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {
        " 0001:00000000       _main                      00401000 f   main.obj\r\n"
        " 0001:00000100       ?Update@Game@@QAEXXZ       00401100 f   game.obj\r\n"
        "Line numbers for main.obj(C:\\src\\main.cpp) segment .text\r\n"
        "\r\n"
        "    10 0001:00000000    11 0001:00000008    20 0001:00000100    21 0001:00000110\r\n"
        "Exception at 0001:00000104\r\n",
        " 000G:00000000       NotHex                     00403000     bad.obj\r\n0001:00000000\r\n",
    };
}
