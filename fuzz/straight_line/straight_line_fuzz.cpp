// A straight-line motion loaded from a save stream, then run to its end.

#include <string>

#include "engine/sprites/trajectory.h"
#include "foundation/files/file_object.h"
#include "foundation/files/save_stream.h"
#include "foundation/text/kr_string.h"
#include "fuzz/fuzz_target.h"

// Loads a straight-line motion from the input by way of a scratch file and checks that success
// depends on the length alone. Whether or not the load succeeded, the line is then asked for its
// point, before and after a pause.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratchFile(data, size, ".sav");
    FileHandle file = OpenFileObject(kOpenReadOnly, KrString(path));
    KrStraightLine line(/*engine_clock=*/true, /*registered=*/false);
    // Known end points are set first, so that a failed load can be seen to have left the start at
    // (1,2).
    line.Init(KrPoint{1, 2}, KrPoint{3, 4});
    const bool loaded = line.Serialize(SaveStream(file, true));
    fuzz::Check(loaded == (size >= KrStraightLine::kSavedSize), "a whole block loads, a short one fails");
    if (!loaded) {
        fuzz::Check(!line.IsActive() && line.StartPoint() == (KrPoint{1, 2}),
                    "a failed load leaves the line unchanged");
    }
    KrPoint point;
    line.GetPoint(point);
    line.Pause();
    line.GetPoint(point);
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes inside the literals; a plain literal would end at the
    // first one.
    return {
        // 5 elapsed, active, centred, base values, (0,0) -> (100,50), no last point, 20 long.
        "\x05\0\0\0\x01\x01\0\0\0\0\0\0\0\0\0\0\x80\x3f\0\0\0\0"
        "\0\0\0\0\0\0\0\0\x64\0\0\0\x32\0\0\0\0\0\0\0\0\0\0\0\x14\0\0\0"s,
        "\xff\xff\xff\x7f\x01\0"s,
    };
}
