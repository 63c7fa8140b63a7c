/*
 * Holds the flag that the session is over and a locked list of closing steps, and ends the process
 * by running them. EndSessionWithoutDisplay copies the list, runs the copy on a helper thread and
 * exits when that thread reports done or the wait runs out.
 */
#include "platform/session_end.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::atomic<bool> g_ended{false};
std::atomic<bool> g_ending{false};

struct Steps {
    std::mutex lock;
    std::map<int, std::function<void()>> steps;  // by number, in the order added
    int next = 1;
};

Steps& TheSteps() {
    static auto* steps = new Steps;  // never destroyed: the end may come during exit
    return *steps;
}

}  // namespace

bool SessionEnded() { return g_ended.load(); }

void SetSessionEnded(bool ended) { g_ended.store(ended); }

int AddSessionEndStep(std::function<void()> step) {
    Steps& s = TheSteps();
    std::lock_guard<std::mutex> g(s.lock);
    const int id = s.next++;
    s.steps.emplace(id, std::move(step));
    return id;
}

void RemoveSessionEndStep(int id) {
    Steps& s = TheSteps();
    std::lock_guard<std::mutex> g(s.lock);
    // An unknown or already removed number is ignored; numbers are not reused.
    s.steps.erase(id);
}

void EndSessionWithoutDisplay() {
    // exchange returns the old value, so one caller gets past; pause returns after a handled
    // signal, hence the loop.
    if (g_ending.exchange(true)) {
        for (;;) ::pause();  // another thread ends the process
    }
    SetSessionEnded(true);
    std::fputs("the window system ended: the settings and files are written, and the program ends\n", stderr);
    std::vector<std::function<void()>> steps;
    {
        Steps& s = TheSteps();
        std::lock_guard<std::mutex> g(s.lock);
        // Copied so that the lock is free while steps run, and a step may itself add or remove
        // steps. Steps 1, 2, 3 run as 3, 2, 1.
        for (auto it = s.steps.rbegin(); it != s.steps.rend(); ++it) steps.push_back(it->second);
    }
    // On a thread of its own: this thread may hold what a step needs.
    struct Done {
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    std::thread runner([done, steps = std::move(steps)] {
        for (const auto& step : steps) step();
        std::lock_guard<std::mutex> g(done->lock);
        done->done = true;
        done->changed.notify_all();
    });
    bool finished = false;
    {
        std::unique_lock<std::mutex> g(done->lock);
        // The predicate also covers a runner that finished before the wait began.
        finished = done->changed.wait_for(g, std::chrono::seconds(kSessionEndStepsMostSeconds),
                                          [&] { return done->done; });
    }
    if (finished) {
        runner.join();
    } else {
        std::fputs("the program's end did not finish in time; it ends without it\n", stderr);
        runner.detach();
    }
    // _exit skips exit handlers and static destructors, and does not flush stdio, so buffered
    // output is written first.
    std::fflush(nullptr);
    ::_exit(0);
}

}  // namespace platform
