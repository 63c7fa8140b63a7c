/*
 * Runs numbered jobs on a process-wide pool of threads that sleep between runs. Run publishes the
 * job and a new round number under mutex_, wakes the helpers, and draws indices beside them from
 * one atomic counter until none are left. It returns once each helper of the round has checked in.
 * A job must not start a run of its own, as runMutex_ is held throughout.
 */
#include "platform/raster_workers.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::d3d {
namespace {

// More threads than this never pay for a frame of a few hundred rows.
constexpr int kMostThreads = 16;

class WorkerPool {
public:
    ~WorkerPool() {
        {
            // Set under the lock, so that a helper about to sleep cannot miss the wake-up.
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    void Run(int threads, int count, const std::function<void(int)>& job) {
        std::lock_guard one(runMutex_);
        // The caller is one of the threads: 8 threads for 3 jobs give min 3, so 2 helpers.
        const int helpers = std::min({threads, kMostThreads, count}) - 1;
        if (helpers <= 0) {
            for (int i = 0; i < count; ++i) job(i);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            while (static_cast<int>(threads_.size()) < helpers) {
                const int index = static_cast<int>(threads_.size());
                // A new thread waits for mutex_ until the round below is published; its seen of 0
                // then differs from round_, so it joins in.
                threads_.emplace_back([this, index] { Serve(index); });
            }
            job_ = &job;
            count_ = count;
            next_.store(0);
            helpers_ = helpers;
            busy_ = helpers;
            ++round_;
        }
        wake_.notify_all();
        Take(job);
        std::unique_lock lock(mutex_);
        // Waiting for the helpers, not just for the last index, keeps job alive while they use it
        // and stops a late one from drawing on the next run's counter.
        done_.wait(lock, [&] { return busy_ == 0; });
        job_ = nullptr;
    }

private:
    void Take(const std::function<void(int)>& job) {
        // Each thread's last draw is at or past count_, so next_ ends above it.
        for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) job(i);
    }

    void Serve(int index) {
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            // seen keeps a helper from serving one round twice, and the index test leaves spare
            // threads asleep in a smaller run.
            wake_.wait(lock, [&] { return closing_ || (round_ != seen && index < helpers_); });
            if (closing_) return;
            seen = round_;
            const std::function<void(int)>* job = job_;
            lock.unlock();
            Take(*job);
            lock.lock();
            if (--busy_ == 0) done_.notify_one();
        }
    }

    std::mutex runMutex_;  // one run at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    int helpers_ = 0;  // threads [0, helpers_) take part in this round
    int busy_ = 0;
    std::uint64_t round_ = 0;
    bool closing_ = false;
};

}  // namespace

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void RunOnWorkers(int threads, int count, const std::function<void(int)>& job) {
    static WorkerPool pool;
    pool.Run(threads, count, job);
}

}  // namespace platform::d3d
