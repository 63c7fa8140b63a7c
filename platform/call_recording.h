#pragma once
// The bookkeeping behind the platform's test recorders (links opened, copies
// of the program started): while at least one recorder is installed, calls
// are recorded instead of carried out.  Shared by every thread.

#include <mutex>
#include <vector>

namespace platform {

template <typename Call>
class CallRecording {
public:
    // Records the call while a recorder is installed; false (nothing
    // recorded) otherwise.
    bool RecordIfInstalled(const Call& call) {
        std::lock_guard<std::mutex> g(lock_);
        if (depth_ == 0) return false;
        calls_.push_back(call);
        return true;
    }
    // Recorders nest; the first starts an empty record, the last clears it.
    void Install() {
        std::lock_guard<std::mutex> g(lock_);
        if (depth_++ == 0) calls_.clear();
    }
    void Uninstall() {
        std::lock_guard<std::mutex> g(lock_);
        if (--depth_ == 0) calls_.clear();
    }
    std::vector<Call> Calls() const {
        std::lock_guard<std::mutex> g(lock_);
        return calls_;
    }

private:
    mutable std::mutex lock_;
    int depth_ = 0;
    std::vector<Call> calls_;
};

}  // namespace platform
