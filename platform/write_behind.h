#pragma once
// Writes that wait for the disk away from the frames.
//
// The settings and the players' files are each written whole: a temporary
// file flushed to the disk, renamed over the old one, and the rename flushed
// too.  On a slow disk every flush can take seconds.  While write-behind is
// on, those writes run on a thread of their own, one after another in the
// order they were queued.  A queued write of a file that has not started yet
// is dropped for a newer one of the same file, whose content holds the
// older's; the newer takes its own place at the end of the queue, so the
// files reach the disk in the order of the moments they hold.  Off (the
// default), there is no writer: the caller writes at once.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Turning it off waits for every queued write and ends the thread.  Calls
// from several threads take turns.
void SetWriteBehind(bool on);
bool WriteBehindOn();

// Queues a write of the file (the key that newer writes replace it by) and
// answers true while there is a writer: write-behind is on, or was just
// turned off and the writer still has queued writes to finish (the new one
// then runs after them, before the writer ends).  Without a writer nothing
// is queued and the answer is false: the caller writes at once itself
// (RunWriteNow), on its own thread and with its own locks.
bool QueueWrite(const std::string& file, std::function<void()> write);

// Runs a write of the file at once on the caller's thread, whatever the
// mode.  The caller makes sure no queued write of the file is still to run.
void RunWriteNow(const std::string& file, const std::function<void()>& write);

// Waits until every write queued so far has run.
void FinishQueuedWrites();

// Called on the writer's thread while one of its writes runs: whether the
// next queued write is of a file in this folder (as resolved).  That write
// flushes the folder again after its own rename, which puts this write's
// rename on the disk too, so the folder flush of this one is left to it
// (folder_sync.h): on a slow disk, a settings write that the end of the
// session queues behind a running one waits one flush less.
bool NextWriteFlushesFolder(const std::string& folder);

// For the end of the process on a fault (crash_handoff.h), where only
// async-signal-safe calls are allowed: the mark of the writes queued until
// now, and a wait of at most `most_ms` until every write up to that mark has
// run (or failed).  No wait on the writer's own thread, or once the mark is
// reached.
std::uint64_t QueuedWritesMark();
void AwaitQueuedWritesSignalSafe(std::uint64_t mark, int most_ms);

// Tests: called with the file's key each time one of its writes runs (on the
// thread that runs it); null removes it.
using WriteRunHook = void (*)(const std::string& file);
void SetWriteRunHookForTesting(WriteRunHook hook);

}  // namespace platform
