// The content manifest reader: any text either parses into entries whose
// fields read back, or is refused with a message.

#include <string>

#include "content/content_manifest.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Content::Manifest manifest;
    std::string error;
    const bool ok = manifest.Parse(std::string(reinterpret_cast<const char*>(data), size), &error);
    // Both checks let a successful parse through and bind only a refusal, which must leave a
    // message and no entries; the loop below then has nothing to visit.
    fuzz::Check(ok || !error.empty(), "a refused manifest says why");
    fuzz::Check(ok || manifest.Entries().empty(), "a refused manifest keeps no entries");
    for (const auto& e : manifest.Entries()) {
        // Width, Height and Chars convert text from the manifest on request, so they are called
        // just to run on odd values; their results are not judged.
        e.Width();
        e.Height();
        fuzz::Check(e.Rows() >= 0 && e.Columns() >= 0, "tile counts are not negative");
        e.Chars();
        fuzz::Check(manifest.Find(e.path) != nullptr, "every entry is found by its path");
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    // The last seed names two images whose paths differ only in letter case.
    return {
        "image sprites/a.png size=160x80 grid=1x2 alpha=sprites/a_.gif recipe=body\n",
        "font font\\f.png size=*x20 layout=mask recipe=font chars=AB\\nab\\s.\\\\\n",
        "# comment\nsound sfx/x.ogg recipe=sfx rate=44100\r\n",
        "image a.png recipe=x\nimage A.PNG recipe=x\n",
    };
}
