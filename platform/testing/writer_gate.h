#pragma once
// Holds the writer's thread (write_behind.h) at the start of each write
// while closed, as a slow disk would keep it, for the object's lifetime:
// a test makes its changes while a write is known to be on its way.
// Writes run at once on the test's own thread pass.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/write_behind.h"

namespace platform::testing {

class WriterGate {
public:
    WriterGate() {
        closed_ = true;
        started_ = 0;
        owner_ = std::this_thread::get_id();
        SetWriteRunHookForTesting(&Pass);
    }
    ~WriterGate() {
        Open();
        SetWriteRunHookForTesting(nullptr);
    }
    WriterGate(const WriterGate&) = delete;
    WriterGate& operator=(const WriterGate&) = delete;

    void Open() { closed_ = false; }
    // Waits until n writes have reached the gate.
    void WaitForWrites(int n) const {
        while (started_.load() < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    static void Pass(const std::string&) {
        if (std::this_thread::get_id() == owner_.load()) return;
        ++started_;
        while (closed_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    static inline std::atomic<bool> closed_{false};
    static inline std::atomic<int> started_{0};
    static inline std::atomic<std::thread::id> owner_{};
};

}  // namespace platform::testing
