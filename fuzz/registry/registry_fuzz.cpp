// The registry file: parsing, and the promise that what was read is written
// back and read again unchanged.

#include "fuzz/fuzz_target.h"
#include "platform/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::RegistryTree tree;
    std::size_t badLine = 0;
    std::string reason;
    platform::ParseRegistryText(text, tree, badLine, reason);
    // Whatever was kept survives a save and a load.
    const std::string saved = platform::FormatRegistryText(tree);
    platform::RegistryTree again;
    fuzz::Check(platform::ParseRegistryText(saved, again, badLine, reason), "a written registry file reads back");
    fuzz::Check(platform::FormatRegistryText(again) == saved, "a registry file reads back unchanged");
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {
        "KRREG 1\nK =Software\\Maker\\Game\nV 1 =Name =Player%20One%00\nV 4 =Volume =%10%00%00%00\nEND\n",
        "KRREG 1\nK =A\nK =A\\B\\C\nV 3 = =\nEND\n",
        "KRREG 1\nK =A\nV 1 =x =%zz\n",
    };
}
