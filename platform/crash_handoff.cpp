/*
 * Reports a crash by passing the faulting thread's state to a fresh copy of the same executable,
 * falling back to the caller's formatter when that copy does not confirm. Before a fault,
 * PrepareCrashHandOff, PublishCrashTexts and SetCrashReportFolder fill static buffers that the
 * crash path can read without heap or locks. HandOffCrashAndEnd then collects the frames,
 * StartCopy forks, StreamPayload sends chunks down one pipe, and WaitForConfirmation reads one
 * byte from the other. In the copy, TakeCrashReportCopyMarker must run before
 * AcknowledgeCrashReport, which otherwise sends nothing.
 */
#include "platform/crash_handoff.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/process.h"
#include "platform/write_behind.h"

extern char** environ;

namespace platform {
namespace {

// The longest the end waits for the writes queued before the fault.
constexpr int kQueuedWritesMostMs = 10000;

// Everything the handler needs lives in plain static storage.
char g_executable[4096];
std::once_flag g_prepared;

constexpr std::size_t kTextBytes = 32 * 1024;
struct PublishedText {
    CrashChunk kind;
    char bytes[kTextBytes];
    std::size_t size;
};
// The order must match the given and taken arrays in PublishCrashTexts and PublishedCrashTexts,
// which pair with these entries by index.
PublishedText g_texts[] = {{CrashChunk::kDetails, {}, 0},
                           {CrashChunk::kDiagnostics, {}, 0},
                           {CrashChunk::kProductName, {}, 0},
                           {CrashChunk::kProductVersion, {}, 0}};
// A flag rather than a mutex, because the crash path tries it once and goes on without the texts
// when it is taken: its holder may be the very thread that faulted.
std::atomic<bool> g_details_busy{false};
std::atomic<bool> g_details_published{false};

// 0 means that no thread has crashed yet; Linux thread ids are positive, so it cannot clash with
// one.
std::atomic<long> g_crashing_thread{0};
std::atomic<bool> g_acknowledged{false};
std::atomic<bool> g_is_copy{false};

CrashFrame g_frames[kMaxCrashFrames];
std::size_t g_frame_count = 0;
CrashFrame g_fp_frames[kMaxCrashFrames];
std::size_t g_fp_frame_count = 0;
char g_read_buffer[16 * 1024];
char g_fallback[64 * 1024];
char* g_copy_env[4096];
const char g_copy_marker[] = "KR_CRASH_REPORT_COPY=1";
// Where the report goes, in two buffers: the one in use is never written.
struct ReportPlace {
    char path[4096];  // the report file
    char env[4200];   // the copy's variable naming its folder
};
ReportPlace g_report_places[2];
std::atomic<ReportPlace*> g_report_place{nullptr};
std::mutex g_report_place_lock;

long ThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

bool WriteAll(int fd, const void* bytes, std::size_t size) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        // A pipe may take only part of the bytes, so the loop resumes where the last write
        // stopped, and a write interrupted by a signal is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteChunk(int fd, CrashChunk tag, const void* bytes, std::size_t size) {
    const std::uint32_t head[2] = {static_cast<std::uint32_t>(tag), static_cast<std::uint32_t>(size)};
    return WriteAll(fd, head, sizeof head) && WriteAll(fd, bytes, size);
}

// Reads memory of this process without faulting: false when any byte of
// it is not readable.
bool ReadMemory(std::uint64_t address, void* out, std::size_t size) {
    if (address == 0) return false;
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    // The kernel does the copying, so a bad address comes back as an error or a short count
    // instead of a second fault. A short count is a failure too, though out may then be partly
    // filled.
    return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

void ReadParams(CrashFrame* frame, std::uint64_t at) {
    std::uint64_t words[4] = {0, 0, 0, 0};
    // Reading into a local array first keeps the frame's params at zero unless all four words
    // could be read.
    if (ReadMemory(at, words, sizeof words)) std::memcpy(frame->params, words, sizeof words);
}

void SaveRegisters(const void* context, CrashHeader* header) {
    if (context == nullptr) return;
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* g = uc->uc_mcontext.gregs;
    CrashRegisters& r = header->registers;
    r.rax = static_cast<std::uint64_t>(g[REG_RAX]);
    r.rbx = static_cast<std::uint64_t>(g[REG_RBX]);
    r.rcx = static_cast<std::uint64_t>(g[REG_RCX]);
    r.rdx = static_cast<std::uint64_t>(g[REG_RDX]);
    r.rsi = static_cast<std::uint64_t>(g[REG_RSI]);
    r.rdi = static_cast<std::uint64_t>(g[REG_RDI]);
    r.r8 = static_cast<std::uint64_t>(g[REG_R8]);
    r.r9 = static_cast<std::uint64_t>(g[REG_R9]);
    r.r10 = static_cast<std::uint64_t>(g[REG_R10]);
    r.r11 = static_cast<std::uint64_t>(g[REG_R11]);
    r.r12 = static_cast<std::uint64_t>(g[REG_R12]);
    r.r13 = static_cast<std::uint64_t>(g[REG_R13]);
    r.r14 = static_cast<std::uint64_t>(g[REG_R14]);
    r.r15 = static_cast<std::uint64_t>(g[REG_R15]);
    r.rip = static_cast<std::uint64_t>(g[REG_RIP]);
    r.rsp = static_cast<std::uint64_t>(g[REG_RSP]);
    r.rbp = static_cast<std::uint64_t>(g[REG_RBP]);
    r.flags = static_cast<std::uint64_t>(g[REG_EFL]);
    // cs, gs, fs and (on newer kernels) ss share one word; ds and es are not saved.
    const auto segments = static_cast<std::uint64_t>(g[REG_CSGSFS]);
    // For example, 0x002B000000000033 gives cs 0x33, gs 0, fs 0 and ss 0x2B.
    r.cs = static_cast<std::uint16_t>(segments & 0xFFFF);
    r.gs = static_cast<std::uint16_t>((segments >> 16) & 0xFFFF);
    r.fs = static_cast<std::uint16_t>((segments >> 32) & 0xFFFF);
    r.ss = static_cast<std::uint16_t>((segments >> 48) & 0xFFFF);
    header->has_registers = 1;
#elif defined(__aarch64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    header->registers.rip = uc->uc_mcontext.pc;
    header->registers.rsp = uc->uc_mcontext.sp;
    header->registers.rbp = uc->uc_mcontext.regs[29];
    header->has_registers = 1;
#else
    (void)header;
#endif
}

struct UnwindState {
    std::size_t skip;
};

_Unwind_Reason_Code OnUnwoundFrame(_Unwind_Context* context, void* arg) {
    auto* state = static_cast<UnwindState*>(arg);
    if (state->skip > 0) {
        --state->skip;
        return _URC_NO_REASON;
    }
    // Returning anything but _URC_NO_REASON stops the backtrace, so a full list or a zero code
    // address ends the walk with the frames found so far kept.
    if (g_frame_count >= kMaxCrashFrames) return _URC_END_OF_STACK;
    const std::uint64_t pc = _Unwind_GetIP(context);
    if (pc == 0) return _URC_END_OF_STACK;
    CrashFrame& frame = g_frames[g_frame_count++];
    // The slot may still hold a frame from the warm-up walk, and ReadParams leaves params alone
    // when the stack is unreadable, so the slot is cleared first.
    frame = CrashFrame();
    frame.pc = pc;
    frame.frame = _Unwind_GetCFA(context);
    ReadParams(&frame, frame.frame);
    return _URC_NO_REASON;
}

// Kept out of line because callers count this function's own frame in skip; inlining it would
// shift the count and drop a wanted frame.
__attribute__((noinline)) void SaveUnwoundFrames(std::size_t skip) {
    g_frame_count = 0;
    UnwindState state{skip};
    _Unwind_Backtrace(&OnUnwoundFrame, &state);
}

// Keeps the frames from the faulting instruction on, when it is among them.
void DropFramesBefore(std::uint64_t pc) {
    if (pc == 0) return;
    // The frames above the fault belong to the handler's side. With 10 frames and the match at
    // index 3, the first 3 go and 7 remain; when nothing matches, the whole list is kept.
    for (std::size_t i = 0; i < g_frame_count; ++i) {
        if (g_frames[i].pc != pc) continue;
        std::memmove(g_frames, g_frames + i, (g_frame_count - i) * sizeof(CrashFrame));
        g_frame_count -= i;
        return;
    }
}

// Saved-frame-pointer walk from the registers: each frame holds the caller's
// frame pointer and, above it, the return address.
void SaveFramePointerFrames(const CrashRegisters& r) {
    g_fp_frame_count = 0;
    std::uint64_t pc = r.rip;
    std::uint64_t frame = r.rbp;
    while (g_fp_frame_count < kMaxCrashFrames && pc != 0) {
        CrashFrame& saved = g_fp_frames[g_fp_frame_count++];
        saved = CrashFrame();
        saved.pc = pc;
        saved.frame = frame;
        // The saved frame pointer and the return address take two 8-byte words, so the caller's
        // stacked words start 16 bytes up.
        ReadParams(&saved, frame + 16);
        std::uint64_t link[2] = {0, 0};
        if (frame == 0 || !ReadMemory(frame, link, sizeof link)) break;
        const std::uint64_t next = link[0];
        // Callers' frames lie at higher addresses, so each link must be aligned and climb. This
        // also stops a corrupt chain from looping back on itself.
        if (next % sizeof(void*) != 0 || next <= frame) break;
        std::uint64_t probe[2];
        // The return address is accepted only when the frame it leads to can be read, which ends
        // the walk at a link that points outside mapped memory.
        if (!ReadMemory(next, probe, sizeof probe)) break;
        pc = link[1];
        frame = next;
    }
}

void StreamModuleMap(int fd) {
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(maps, g_read_buffer, sizeof g_read_buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += static_cast<std::size_t>(n);
        // The map goes out in pieces of up to 16 KiB that the reader joins again. The total is
        // held to the reader's own limit, and the piece that would pass it is not sent.
        if (total > kMaxCrashTextBytes) break;
        if (!WriteChunk(fd, CrashChunk::kModuleMap, g_read_buffer, static_cast<std::size_t>(n))) break;
    }
    ::close(maps);
}

void StreamPayload(int fd, const CrashHeader& header) {
    // The header goes first because DecodeCrashPayload rejects a payload without one; if the
    // stream breaks later, what has arrived can still be used.
    if (!WriteChunk(fd, CrashChunk::kHeader, &header, sizeof header)) return;
    // A single try, never a wait: if a publisher holds the flag, its texts may be half copied and
    // are left out. Once taken here the flag stays set, so the texts cannot change while they are
    // being sent.
    if (!g_details_busy.exchange(true)) {
        for (const PublishedText& text : g_texts) {
            if (text.size > 0) WriteChunk(fd, text.kind, text.bytes, text.size);
        }
    }
    StreamModuleMap(fd);
    for (std::size_t i = 0; i < g_fp_frame_count; ++i) {
        WriteChunk(fd, CrashChunk::kFramePointerFrame, &g_fp_frames[i], sizeof(CrashFrame));
    }
    for (std::size_t i = 0; i < g_frame_count; ++i) {
        WriteChunk(fd, CrashChunk::kFrame, &g_frames[i], sizeof(CrashFrame));
    }
}

// Starts the copy with its standard input on one pipe and its confirmation
// descriptor on another.  -1 when it cannot start.
pid_t StartCopy(int input[2], int confirm[2]) {
    // Close-on-exec keeps these pipe ends out of the new program; the duplicates that dup2 makes
    // do not carry the flag.
    if (::pipe2(input, O_CLOEXEC) != 0) return -1;
    if (::pipe2(confirm, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return -1;
    }
    // _Fork runs no pthread_atfork handlers, which could take locks the faulting thread already
    // holds; this is what makes it usable in a signal handler.
    const pid_t pid = ::_Fork();
    if (pid == 0) {
        ::dup2(input[0], 0);
        ::dup2(confirm[1], kCrashAcknowledgeDescriptor);
        std::size_t n = 0;
        const ReportPlace* place = g_report_place.load();
        if (place != nullptr) g_copy_env[n++] = const_cast<char*>(place->env);
        const std::size_t nameLength = std::strlen(kCrashReportFolderVariable);
        // Two slots stay free for the marker and the closing null: with 4096 slots the loop stops
        // at n = 4094, the marker takes 4094 and the null 4095.
        for (char** e = environ; e && *e && n + 2 < sizeof g_copy_env / sizeof g_copy_env[0]; ++e) {
            // An inherited folder variable is left out even when no folder is set here, so the
            // copy cannot pick up a stale one. The '=' check spares longer names that merely begin
            // the same way.
            const bool folder = std::strncmp(*e, kCrashReportFolderVariable, nameLength) == 0 && (*e)[nameLength] == '=';
            if (!folder) g_copy_env[n++] = *e;
        }
        g_copy_env[n++] = const_cast<char*>(g_copy_marker);
        g_copy_env[n] = nullptr;
        char* argv[] = {g_executable, nullptr};
        ::execve("/proc/self/exe", argv, g_copy_env);
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(confirm[1]);
    if (pid < 0) {
        ::close(input[1]);
        ::close(confirm[0]);
    }
    return pid;
}

bool WaitForConfirmation(int fd) {
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // When the copy ends without confirming, no writer is left on the pipe and read returns 0,
        // which counts as false. That is why the parent closes its own writing end in StartCopy.
        return n == 1 && c == 'W';
    }
}

}  // namespace

void PrepareCrashHandOff() {
    std::call_once(g_prepared, [] {
        const ssize_t n = ::readlink("/proc/self/exe", g_executable, sizeof g_executable - 1);
        // readlink adds no terminator, hence the byte held back above; on failure the name becomes
        // empty. It serves only as argv[0], since the copy is started through /proc/self/exe.
        g_executable[n > 0 ? n : 0] = '\0';
        // The first unwind loads the unwinder's tables; do it now, not in a handler.
        SaveUnwoundFrames(0);
        g_frame_count = 0;
    });
}

void PublishCrashTexts(const CrashPublishedTexts& texts) {
    const std::string* given[] = {&texts.details, &texts.diagnostics, &texts.product_name, &texts.product_version};
    // Spins until the flag is free; it is held only for the few copies below.
    while (g_details_busy.exchange(true)) {
    }
    for (std::size_t i = 0; i < sizeof g_texts / sizeof g_texts[0]; ++i) {
        // A text of 40000 bytes is cut to 32768; the cut is by bytes and may split a multi-byte
        // character.
        g_texts[i].size = given[i]->size() < kTextBytes ? given[i]->size() : kTextBytes;
        std::memcpy(g_texts[i].bytes, given[i]->data(), g_texts[i].size);
    }
    g_details_busy.store(false);
    // Set after the texts are in place; HandOffCrashAndEnd turns it into the header's
    // has_application.
    g_details_published.store(true);
}

CrashPublishedTexts PublishedCrashTexts() {
    std::string* taken[4];
    CrashPublishedTexts texts;
    taken[0] = &texts.details;
    taken[1] = &texts.diagnostics;
    taken[2] = &texts.product_name;
    taken[3] = &texts.product_version;
    while (g_details_busy.exchange(true)) {
    }
    for (std::size_t i = 0; i < sizeof g_texts / sizeof g_texts[0]; ++i) taken[i]->assign(g_texts[i].bytes, g_texts[i].size);
    g_details_busy.store(false);
    return texts;
}

bool WriteFileWholeSignalSafe(const char* path, const char* bytes, std::size_t size) {
    char temp[4200];
    const std::size_t length = std::strlen(path);
    static const char kSuffix[] = ".part";
    // sizeof kSuffix counts the terminator, so 6 bytes are needed beyond the path: 4194 characters
    // still fit in temp, 4195 do not.
    if (length + sizeof kSuffix > sizeof temp) return false;
    std::memcpy(temp, path, length);
    std::memcpy(temp + length, kSuffix, sizeof kSuffix);
    // Made new, for the account alone: a link (or anything) planted at the
    // temporary name is removed, never followed.
    ::unlink(temp);
    const int fd = ::open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The data is flushed to disk before the rename, so that the final name does not come to stand
    // for contents that are not yet stored.
    const bool written = WriteAll(fd, bytes, size) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temp, path) != 0) {
        ::unlink(temp);
        return false;
    }
    return true;
}

__attribute__((noinline)) void HandOffCrashAndEnd(CrashHeader header, const void* machine_context, int skip_frames,
                        CrashFallbackFormatter fallback, int exit_status) {
    const long self = ThreadId();
    long expected = 0;
    if (!g_crashing_thread.compare_exchange_strong(expected, self)) {
        // Another thread is reporting: wait for the end of the process.  A
        // fault inside the report on this same thread ends it at once.
        if (expected == self) ::_exit(exit_status);
        for (;;) ::pause();
    }
    // The writes formed before the fault are finished before the end.
    const std::uint64_t writes = QueuedWritesMark();
    // If the copy dies while the payload is being streamed, the write must fail with an error; the
    // default action of SIGPIPE would end this process before the fallback report.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);

    header.thread_id = static_cast<std::uint32_t>(self);
    header.has_application = g_details_published.load() ? 1 : 0;
    SaveRegisters(machine_context, &header);
    if (machine_context != nullptr) {
        // Skips the saver's own frame; the remaining handler frames go in DropFramesBefore, which
        // does nothing when no registers were saved and rip is 0.
        SaveUnwoundFrames(1);
        DropFramesBefore(header.registers.rip);
        if (header.address == 0) header.address = header.registers.rip;
    } else {
        // No signal context: the registers are the caller's own.
        static ucontext_t own;
        if (::getcontext(&own) == 0) SaveRegisters(&own, &header);
        // Past the frames of the saver and of this function.
        SaveUnwoundFrames(static_cast<std::size_t>(skip_frames > 0 ? skip_frames : 0) + 2);
    }
    if (header.has_registers) SaveFramePointerFrames(header.registers);

    bool confirmed = false;
    int input[2], confirm[2];
    const pid_t copy = StartCopy(input, confirm);
    if (copy > 0) {
        StreamPayload(input[1], header);
        ::close(input[1]);
        // The input must be closed by now: a copy that reads to the end of its input would
        // otherwise wait for this process while this process waits for it.
        confirmed = WaitForConfirmation(confirm[0]);
        ::close(confirm[0]);
        int status = 0;
        while (::waitpid(copy, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (!confirmed && fallback != nullptr) {
        // The unwinder's frames are preferred; the frame-pointer walk stands in only when the
        // unwinder found none.
        const std::size_t size = fallback(header, g_frame_count ? g_frames : g_fp_frames,
                                          g_frame_count ? g_frame_count : g_fp_frame_count, g_fallback,
                                          sizeof g_fallback);
        const ReportPlace* place = g_report_place.load();
        WriteFileWholeSignalSafe(place != nullptr ? place->path : kCrashReportFile, g_fallback, size);
    }
    AwaitQueuedWritesSignalSafe(writes, kQueuedWritesMostMs);
    ::_exit(exit_status);
}

void SetCrashReportFolder(const std::string& folder) {
    const std::lock_guard<std::mutex> hold(g_report_place_lock);
    ReportPlace* current = g_report_place.load();
    if (folder.empty()) {
        g_report_place.store(nullptr);
        return;
    }
    // Picks the buffer not in use, so a crash during the copying still reads the old, complete
    // place. The pointer is switched only after both strings are written.
    ReportPlace* next = current == &g_report_places[0] ? &g_report_places[1] : &g_report_places[0];
    // "/data" and "/data/" both give "/data/crash.txt".
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + kCrashReportFile;
    const std::string env = std::string(kCrashReportFolderVariable) + "=" + folder;
    // A folder too long for either buffer is ignored and the previous place stays in force.
    if (path.size() >= sizeof next->path || env.size() >= sizeof next->env) return;
    std::memcpy(next->path, path.c_str(), path.size() + 1);
    std::memcpy(next->env, env.c_str(), env.size() + 1);
    g_report_place.store(next);
}

std::string CrashReportPath() {
    const std::lock_guard<std::mutex> hold(g_report_place_lock);
    const ReportPlace* place = g_report_place.load();
    return place != nullptr ? place->path : kCrashReportFile;
}

bool TakeCrashReportCopyMarker() {
    if (!TakeEnvironmentMarker(kCrashReportCopyMarker)) return false;
    g_is_copy.store(true);
    return true;
}

void AcknowledgeCrashReport() {
    // The exchange lets only the first call through, and a process that never took the marker
    // stops before it, leaving alone whatever it has open on that descriptor.
    if (!g_is_copy.load() || g_acknowledged.exchange(true)) return;
    if (::fcntl(kCrashAcknowledgeDescriptor, F_GETFD) < 0) return;
    const char c = 'W';
    WriteAll(kCrashAcknowledgeDescriptor, &c, 1);
    ::close(kCrashAcknowledgeDescriptor);
}

}  // namespace platform
