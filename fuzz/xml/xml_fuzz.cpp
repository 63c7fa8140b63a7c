// The XML reader over a document held in memory.

#include "framework/assets/xml_reader.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Pyxa::XmlReader reader;
    // The low bit of the input's length picks the setting, so both get exercised without spending
    // an input byte on it.
    reader.SetSectionStartsWithSlash((size & 1) != 0);
    reader.OpenText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    Pyxa::XmlItem item;
    // The cap ends the loop even if the reader kept returning items: 10 bytes allow at most 37
    // calls, an empty input 17.
    for (std::size_t n = 0; n <= 2 * size + 16 && reader.NextItem(item); ++n) {
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {
        "<?xml version=\"1.0\"?>\n<Resources id=\"a\">\n  <!-- c -->\n  <Image id=\"X\" path=\"images/x\" />\n"
        "  <Font id='F'>text &amp; more</Font>\n</Resources>\n",
        "\xEF\xBB\xBF<a><b c=d/></a>",
        "<a>\xC3\x28</a>",
    };
}
