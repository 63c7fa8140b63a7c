#pragma once
// Internal to the software 3D device: the small pool of threads that draw a
// frame's bands together.  The calling thread takes part in every run, so a
// pool of n threads starts n - 1 of its own, once, the first time it is
// asked for them; they wait for work between runs and end with the process.

#include <functional>

namespace platform::d3d {

// The processor cores this process may run on (its affinity mask, so a
// program held to one core by the scheduler counts one), at least 1.
int UsableCores();

// Runs job(0) .. job(count - 1) on at most threads threads (the caller's
// among them) and returns when every one has returned.  Jobs are handed out
// in order to whichever thread is free, so they must not depend on each
// other.  Runs are one at a time: a second caller waits for the first.
void RunOnWorkers(int threads, int count, const std::function<void(int)>& job);

}  // namespace platform::d3d
