#pragma once
// The process-wide mark of a device operation under way.  The 3D path sets
// it around each operation; an operation that never came back (a fault
// caught further up, an exception through it) leaves it set, and at the end
// of the run the application asks the player whether to keep hardware
// acceleration.  A failed presentation clears it: the display's own
// recovery deals with that.

#include <atomic>

namespace Pyxa {

std::atomic<bool>& Interrupted3DOperationMarker();

// Sets the mark for its lifetime; clears it only when left normally, not
// when an exception unwinds through it.
class Scoped3DOperation {
public:
    Scoped3DOperation();
    ~Scoped3DOperation();
    Scoped3DOperation(const Scoped3DOperation&) = delete;
    Scoped3DOperation& operator=(const Scoped3DOperation&) = delete;

private:
    int exceptionsAtStart_;
};

}  // namespace Pyxa
