// A slow disk for the benchmarks: once set, every fsync and fdatasync of the
// process (the program's libraries are linked into the benchmark) waits
// before it runs, as on a busy or USB disk or a network home.
#pragma once

namespace bench_testing {

// The milliseconds each fsync and fdatasync waits from now on (0: none).
void SetFsyncDelayMs(int ms);

}  // namespace bench_testing
