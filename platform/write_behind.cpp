#include "platform/write_behind.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

struct Job {
    std::string file;
    std::function<void()> write;
};

struct Writer {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> queue;
    bool running_job = false;
    bool stopping = false;
    bool on = false;
    std::thread thread;
};

Writer& W() {
    static auto* writer = new Writer;  // never destroyed: writes may be queued during exit
    return *writer;
}

std::atomic<WriteRunHook> g_hook{nullptr};

void Run(const Job& job) {
    if (WriteRunHook hook = g_hook.load()) hook(job.file);
    job.write();
}

void Work(Writer& w) {
    std::unique_lock<std::mutex> g(w.lock);
    for (;;) {
        w.changed.wait(g, [&] { return w.stopping || !w.queue.empty(); });
        if (w.queue.empty()) return;  // stopping, and everything written
        Job job = std::move(w.queue.front());
        w.queue.pop_front();
        w.running_job = true;
        g.unlock();
        Run(job);
        g.lock();
        w.running_job = false;
        w.changed.notify_all();
    }
}

}  // namespace

void SetWriteBehind(bool on) {
    Writer& w = W();
    std::unique_lock<std::mutex> g(w.lock);
    if (on == w.on) return;
    w.on = on;
    if (on) {
        w.stopping = false;
        w.thread = std::thread([&w] { Work(w); });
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

void QueueWrite(const std::string& file, std::function<void()> write) {
    Writer& w = W();
    {
        std::lock_guard<std::mutex> g(w.lock);
        if (w.on) {
            for (Job& queued : w.queue) {
                if (queued.file != file) continue;
                queued.write = std::move(write);
                return;
            }
            w.queue.push_back(Job{file, std::move(write)});
            w.changed.notify_all();
            return;
        }
    }
    Run(Job{file, std::move(write)});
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

void SetWriteRunHookForTesting(WriteRunHook hook) { g_hook.store(hook); }

}  // namespace platform
