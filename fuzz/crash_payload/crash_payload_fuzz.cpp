// What the report copy reads from a crashed process: the crash payload with
// its module map, and the ELF files the map names (here the input itself,
// read as one).

#include <cstring>

#include "framework/app/crash_modules.h"
#include "framework/app/crash_report.h"
#include "fuzz/fuzz_target.h"
#include "platform/crash_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    platform::CrashPayload payload;
    if (platform::DecodeCrashPayload(bytes, &payload)) {
        fuzz::Check(payload.frames.size() <= platform::kMaxCrashFrames, "frames stay within their limit");
        fuzz::Check(payload.module_map.size() <= platform::kMaxCrashTextBytes, "texts stay within their limit");
        // Only mappings of files that do not exist, so no real file is read.
        Pyxa::CrashModules modules(payload.module_map);
        for (const Pyxa::ModuleMapping& m : Pyxa::ParseModuleMap(payload.module_map)) {
            fuzz::Check(m.end > m.start, "a mapping is never empty");
        }
        (void)Pyxa::BuildCrashReport(payload, Pyxa::CrashModules(""), Pyxa::CrashSystemFacts());
    }
    auto read = [&bytes](std::uint64_t offset, std::size_t count, void* out) {
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, count);
        return true;
    };
    if (auto image = Pyxa::ReadElfImage(read, bytes.size())) {
        fuzz::Check(image->symbols.size() <= Pyxa::kMaxElfSymbols, "symbols stay within their limit");
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    platform::CrashPayload payload;
    payload.has_header = true;
    payload.header.code = 0xC0000005u;
    payload.header.has_application = 1;
    platform::CrashFrame frame;
    frame.pc = 0x1000;
    payload.frames.push_back(frame);
    payload.module_map = "00001000-00002000 r-xp 00000000 08:01 1 /nonexistent/fuzz_module\n";
    payload.details = "Product: x";
    std::string elf(64, '\0');
    std::memcpy(elf.data(), "\x7F" "ELF\x02\x01", 6);
    return {platform::EncodeCrashPayload(payload), elf};
}
