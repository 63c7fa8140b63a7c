#pragma once
// The moments of the program, as its saved settings and players' files see
// them.
//
// A change of a setting (the registry) or of a document opened
// write-through (a player's file) made during a moment is made in memory at
// once and written when the moment ends, together with the moment's other
// changes to the same file: each file is written at most once a moment, not
// at all when it would hold what it holds, and what belongs together (a
// purchase and its price, a table and its check value) is never found half
// written.  Moments nest; every end writes what is pending, so a modal
// loop's passes inside a moment write as they go.  Outside every moment a
// change is written at once, as before.
//
// The program's run is one moment with write-behind on (RunOfWrites): the
// writes wait for the disk on a thread of their own, and the run's end
// writes what is left once and waits for it.

#include <cstdint>

namespace Kr {

class WriteMoment {
public:
    WriteMoment();
    ~WriteMoment();
    WriteMoment(const WriteMoment&) = delete;
    WriteMoment& operator=(const WriteMoment&) = delete;
};

// Writes what the moments so far changed (the end of a pass of the main
// loop calls it).  A write that failed is tried again when more has changed,
// a few seconds later, or with retry_failed.
void CommitWrites(bool retry_failed = false);

// Writes what is pending, a failed write tried again, and waits until every
// write has run.
void FinishWrites();

// The end of a run: FinishWrites, then what still could not be written is
// given up (the player was told) and the failures forgotten.
void EndRunOfWrites();

// The run of the program: one moment, write-behind on; its end is
// EndRunOfWrites, then write-behind off.  Should the window system end
// under the run, the end of the session (platform/session_end.h) runs
// EndRunOfWrites before the process ends.
class RunOfWrites {
public:
    RunOfWrites();
    ~RunOfWrites();
    RunOfWrites(const RunOfWrites&) = delete;
    RunOfWrites& operator=(const RunOfWrites&) = delete;

private:
    bool wasBehind_ = false;
    int endStep_ = 0;  // its end, run also when the window system ends
};

// The last write's failure of the settings or of the players' files
// (platform/last_error.h codes), 0 while the last write of each reached its
// file.
std::uint32_t SettingsWriteError();
std::uint32_t PlayerFileWriteError();

}  // namespace Kr
