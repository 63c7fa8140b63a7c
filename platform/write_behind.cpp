#include "platform/write_behind.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/files.h"
#include "platform/folder_sync.h"

namespace platform {

namespace {

struct Job {
    std::string file;
    std::function<void()> write;
    std::uint64_t number = 0;  // its place: queued writes run in this order
};

struct Writer {
    std::mutex switching;  // SetWriteBehind's calls take turns
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> queue;
    bool running_job = false;
    bool stopping = false;
    bool on = false;
    bool live = false;  // the writer's thread takes queued writes
    std::thread thread;
};

Writer& W() {
    static auto* writer = new Writer;  // never destroyed: writes may be queued during exit
    return *writer;
}

std::atomic<WriteRunHook> g_hook{nullptr};

// For the end on a fault: the number of the last write queued, of the last
// one the writer finished, the writer thread's system id, and whether a
// writer runs.  Plain atomics, read without the writer's lock.
std::atomic<std::uint64_t> g_last_queued{0};
std::atomic<std::uint64_t> g_last_finished{0};
std::atomic<long> g_writer_tid{0};
std::atomic<bool> g_writer_live{false};
std::atomic<std::thread::id> g_writer_thread{};

long SystemThreadIdOfCaller() { return static_cast<long>(::syscall(SYS_gettid)); }

void Run(const Job& job) {
    if (WriteRunHook hook = g_hook.load()) hook(job.file);
    job.write();
}

void Work(Writer& w) {
    std::unique_lock<std::mutex> g(w.lock);
    g_writer_tid.store(SystemThreadIdOfCaller());
    for (;;) {
        w.changed.wait(g, [&] { return w.stopping || !w.queue.empty(); });
        if (w.queue.empty()) {  // stopping, and everything written
            w.live = false;
            g_writer_live.store(false);
            g_writer_tid.store(0);
            w.changed.notify_all();
            return;
        }
        Job job = std::move(w.queue.front());
        w.queue.pop_front();
        w.running_job = true;
        g.unlock();
        Run(job);
        // What the write holds (a document) goes outside the lock.
        job.write = nullptr;
        g.lock();
        w.running_job = false;
        g_last_finished.store(job.number);
        w.changed.notify_all();
    }
}

}  // namespace

void SetWriteBehind(bool on) {
    Writer& w = W();
    std::lock_guard<std::mutex> turn(w.switching);
    std::unique_lock<std::mutex> g(w.lock);
    if (on == w.on) return;
    w.on = on;
    if (on) {
        w.stopping = false;
        w.live = true;
        g_writer_live.store(true);
        w.thread = std::thread([&w] { Work(w); });
        g_writer_thread.store(w.thread.get_id());
        return;
    }
    w.stopping = true;
    w.changed.notify_all();
    std::thread thread = std::move(w.thread);
    g.unlock();
    if (thread.joinable()) thread.join();
}

bool WriteBehindOn() {
    Writer& w = W();
    std::lock_guard<std::mutex> g(w.lock);
    return w.on;
}

bool QueueWrite(const std::string& file, std::function<void()> write) {
    Writer& w = W();
    std::function<void()> dropped;  // goes outside the lock, with what it holds
    std::lock_guard<std::mutex> g(w.lock);
    if (!w.live) return false;
    // An older write of the file still to run is held in this one; the
    // newer goes last, behind the writes of the moments before it.
    for (auto it = w.queue.begin(); it != w.queue.end(); ++it) {
        if (it->file != file) continue;
        dropped = std::move(it->write);
        w.queue.erase(it);
        break;
    }
    const std::uint64_t number = g_last_queued.load() + 1;
    w.queue.push_back(Job{file, std::move(write), number});
    g_last_queued.store(number);
    w.changed.notify_all();
    return true;
}

void RunWriteNow(const std::string& file, const std::function<void()>& write) {
    if (WriteRunHook hook = g_hook.load()) hook(file);
    write();
}

void FinishQueuedWrites() {
    Writer& w = W();
    std::unique_lock<std::mutex> g(w.lock);
    w.changed.wait(g, [&] { return w.queue.empty() && !w.running_job; });
}

bool NextWriteFlushesFolder(const std::string& folder) {
    // Other threads answer without the writer's lock: they may hold locks
    // a write takes.
    if (std::this_thread::get_id() != g_writer_thread.load()) return false;
    Writer& w = W();
    std::lock_guard<std::mutex> g(w.lock);
    if (!w.running_job || w.queue.empty()) return false;
    return FolderOf(ResolvePath(w.queue.front().file)) == folder;
}

std::uint64_t QueuedWritesMark() { return g_last_queued.load(); }

void AwaitQueuedWritesSignalSafe(std::uint64_t mark, int most_ms) {
    if (SystemThreadIdOfCaller() == g_writer_tid.load()) return;  // the writer itself stopped here
    const timespec step{0, 10 * 1000 * 1000};
    for (int waited = 0; waited < most_ms; waited += 10) {
        if (g_last_finished.load() >= mark || !g_writer_live.load()) return;
        ::nanosleep(&step, nullptr);
    }
}

void SetWriteRunHookForTesting(WriteRunHook hook) { g_hook.store(hook); }

}  // namespace platform
