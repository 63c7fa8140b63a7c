#pragma once
// Pictures decoded ahead of their loads, on a few worker threads.
//
// A loading list that knows which picture files it is going to load, and in
// which order, hands their paths to a DecodeAhead.  Its workers read and
// decode the files in that order, at most `window` pictures beyond the last
// one a load took, while the list's own thread goes on with its steps.
// Every load through the image loaders asks the active DecodeAhead first
// (Take): a picture already decoded is handed over, one being decoded is
// waited for, and one no worker has started is left to the load itself (and
// taken off the workers' queue).  So the loads still complete in the list's
// order; only the decoding runs early.  Pictures that no load asked for are
// freed when the DecodeAhead ends.  One DecodeAhead is active at a time.
//
// Paths are compared without regard to letter case or separator; they are
// the full paths the loaders open (with their extension).

#include <memory>
#include <string>
#include <vector>

#include "framework/assets/image_lib.h"

namespace ImageLib {

class DecodeAhead {
public:
    struct Counts {
        int queued = 0;       // distinct paths given
        int handedOver = 0;   // decoded ahead and taken by their loads
        int waitedFor = 0;    // of those, loads that had to wait for their worker
        int leftToLoad = 0;   // loads that came before any worker started them
        int unused = 0;       // decoded, never asked for
    };

    // Starts workers threads over paths (none when workers < 1: every load
    // then decodes on its own).  window (at least 1) bounds how far the
    // workers run ahead of the loads.  Becomes the active DecodeAhead unless
    // another one is.
    DecodeAhead(const std::vector<std::string>& paths, int workers, int window);
    // Stops the workers (each finishes the picture it is on), stops being the
    // active one and frees what no load took.
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Whether this one is the active DecodeAhead (the loaders ask it).
    bool IsActive() const;
    Counts GetCounts() const;

    // For the loaders: true when the active DecodeAhead had path decoded
    // ahead; *image then holds the picture (null when it failed, with *why
    // set when given).  False when the caller decodes path itself.
    static bool Take(const std::string& path, ImagePtr* image, LoadError* why);

    // Workers for this machine: one less than its processors, at most 3.
    static int DefaultWorkers();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace ImageLib
