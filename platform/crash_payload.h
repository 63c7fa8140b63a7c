#pragma once
// What a crashed process hands to the copy of the program that writes its
// crash report: the exception, the faulting thread's registers, the saved
// stack frames, the process's module map and the application's details.
//
// On the wire it is a sequence of chunks, each a 32-bit tag, a 32-bit
// length and that many bytes (little-endian, this machine's layout), so
// that the crashed process can write it piece by piece from its signal
// handler and the copy can read whatever arrived before the writer died.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The faulting thread's registers, 64 bits each (segment registers 16).
struct CrashRegisters {
    std::uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    std::uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    std::uint64_t rip = 0, rsp = 0, rbp = 0, flags = 0;
    std::uint16_t cs = 0, ss = 0, ds = 0, es = 0, fs = 0, gs = 0;
    std::uint32_t pad = 0;
};

// One saved frame: its code address, its frame address (the canonical
// frame address from the unwinder, or the saved frame pointer) and the
// first four words stored at the frame (0 where unreadable).
struct CrashFrame {
    std::uint64_t pc = 0;
    std::uint64_t frame = 0;
    std::uint64_t params[4] = {0, 0, 0, 0};
};

struct CrashHeader {
    std::uint32_t code = 0;           // the exception code (0xC0000005 for a bad access...)
    std::uint32_t thread_id = 0;      // the faulting thread's system id
    std::uint64_t address = 0;        // the faulting instruction; 0 when the copy must find it
    std::uint32_t has_registers = 0;  // 1 when registers were saved
    std::uint32_t has_application = 0;  // 1 once the application published its details
    std::uint32_t reserved = 0;
    CrashRegisters registers;
};

enum class CrashChunk : std::uint32_t {
    kHeader = 1,             // a CrashHeader
    kFrame = 2,              // a CrashFrame found by the unwinder
    kFramePointerFrame = 3,  // a CrashFrame found by following saved frame pointers
    kModuleMap = 4,          // a piece of the module map (the text of /proc/<pid>/maps)
    kDetails = 5,            // the application's crash-report details
    kDiagnostics = 6,        // the application's diagnostics
    kProductName = 7,        // the application's product name
    kProductVersion = 8,     // and its version
};

// Limits the reader keeps to: anything beyond them is dropped.
inline constexpr std::size_t kMaxCrashFrames = 128;
inline constexpr std::size_t kMaxCrashTextBytes = 4 * 1024 * 1024;

struct CrashPayload {
    bool has_header = false;
    CrashHeader header;
    std::vector<CrashFrame> frames;
    std::vector<CrashFrame> frame_pointer_frames;
    std::string module_map;
    std::string details;
    std::string diagnostics;
    std::string product_name;
    std::string product_version;
};

// The wire form (for tests and the copy's own checks).
std::string EncodeCrashPayload(const CrashPayload& payload);

// Reads what arrived: complete chunks in order; a cut or damaged chunk ends
// the reading, unknown tags are skipped, texts and frame lists are held to
// the limits above.  False when not even a header arrived.
bool DecodeCrashPayload(const std::string& bytes, CrashPayload* payload);

// Appends one chunk (tests, and the writer's own format).
void AppendCrashChunk(std::string* out, CrashChunk tag, const void* bytes, std::size_t size);

}  // namespace platform
