/*
 * Holds one process-wide atomic flag and a guard that compares uncaught-exception counts, so a
 * guard created during unwinding still clears it on normal exit.
 */
#include "framework/graphics/d3d_operation_marker.h"

#include <exception>

namespace Pyxa {

std::atomic<bool>& Interrupted3DOperationMarker() {
    static std::atomic<bool> marker{false};
    return marker;
}

Scoped3DOperation::Scoped3DOperation() : exceptionsAtStart_(std::uncaught_exceptions()) {
    Interrupted3DOperationMarker() = true;
}

Scoped3DOperation::~Scoped3DOperation() {
    if (std::uncaught_exceptions() == exceptionsAtStart_) Interrupted3DOperationMarker() = false;
}

}  // namespace Pyxa
