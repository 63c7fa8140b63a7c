#pragma once
// Kernels chosen by processor level: a module keeps one table of kernels per
// level (plain C++, SSE2, AVX2) and this picks the widest the processor runs
// at first use, or the one a test or measurement asks for.

#include <atomic>

namespace platform {

enum class SimdLevel { kScalar, kSse2, kAvx2 };

// True when the processor runs AVX2 instructions.
bool CpuHasAvx2();

template <typename Kernels>
class SimdDispatch {
public:
    // The table of one level, or null when this build or processor lacks it.
    using Finder = const Kernels* (*)(SimdLevel);

    explicit constexpr SimdDispatch(Finder find) : find_(find) {}
    SimdDispatch(const SimdDispatch&) = delete;
    SimdDispatch& operator=(const SimdDispatch&) = delete;

    // The widest level available.
    SimdLevel Best() const {
        return find_(SimdLevel::kAvx2)   ? SimdLevel::kAvx2
               : find_(SimdLevel::kSse2) ? SimdLevel::kSse2
                                         : SimdLevel::kScalar;
    }

    // The table in use: the best level's unless Use chose another.
    const Kernels& Current() {
        const Kernels* kernels = inUse_.load(std::memory_order_acquire);
        if (kernels == nullptr) {
            Use(Best());
            kernels = inUse_.load(std::memory_order_acquire);
        }
        return *kernels;
    }

    // Uses the given level when it is available; returns the level used before.
    SimdLevel Use(SimdLevel level) {
        const Kernels* kernels = find_(level);
        const SimdLevel before = inUse_.load() != nullptr ? levelInUse_.load() : Best();
        if (kernels == nullptr) return before;
        levelInUse_.store(level);
        inUse_.store(kernels, std::memory_order_release);
        return before;
    }

private:
    Finder find_;
    std::atomic<const Kernels*> inUse_{nullptr};
    std::atomic<SimdLevel> levelInUse_{SimdLevel::kScalar};
};

}  // namespace platform
