#pragma once
// When the input being handled happened.
//
// A busy program takes several inputs in one go: two clicks the user made
// 200 ms apart may be handled in the same millisecond.  What is measured
// between inputs (a click guard, a double click) is measured from when the
// user acted, which the window system gives with each input it dispatches.

#include <cstdint>
#include <optional>

namespace platform {

// When the input being dispatched happened (GetTickCount's time); nothing
// outside the dispatch of an input whose time is known.
std::optional<std::uint32_t> InputTime();
// Milliseconds between that moment and now; 0 when it is not known.
std::uint32_t InputAge();

// Set by a window system while it dispatches a message that carries the
// time of its input, and by whoever handles such a message later; scopes
// nest.  Without a time it changes nothing.
class ScopedInputTime {
public:
    explicit ScopedInputTime(std::optional<std::uint32_t> time);
    ~ScopedInputTime();
    ScopedInputTime(const ScopedInputTime&) = delete;
    ScopedInputTime& operator=(const ScopedInputTime&) = delete;

private:
    bool hadTime_;
    std::uint32_t previous_;
};

}  // namespace platform
