// The hardware 3D test's card lists, read from a file as the test reads them.

#include "framework/graphics/d3d_card_list.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratchFile(data, size, ".dat");
    std::vector<std::string> entries;
    fuzz::Check(Pyxa::ReadCardList(path.c_str(), &entries), "a written card list opens");
    for (const std::string& entry : entries)
        fuzz::Check(!entry.empty() && entry.size() <= Pyxa::kLongestCardLine, "entries are within their limit");
    Pyxa::CardListMatches(entries, "Software Rasterizer");
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {"radeon\nnvidia\n", "  Software Rasterizer \r\n\n\tsome card\t", std::string("a\0b\nc", 5)};
}
