#pragma once
// Writes that wait for the disk away from the frames.
//
// The settings and the players' files are each written whole: a temporary
// file flushed to the disk, renamed over the old one, and the rename flushed
// too.  On a slow disk every flush can take seconds.  While write-behind is
// on, those writes run on a thread of their own, one after another in the
// order they were queued; a queued write of a file that has not started yet
// is replaced by a newer one of the same file, whose content holds the
// older's.  Off (the default), a queued write runs at once on the caller's
// thread.

#include <functional>
#include <string>

namespace platform {

// Turning it off waits for every queued write and ends the thread.
void SetWriteBehind(bool on);
bool WriteBehindOn();

// Queues a write of the file (the key that newer writes replace it by).
void QueueWrite(const std::string& file, std::function<void()> write);

// Runs a write of the file at once on the caller's thread, whatever the
// mode.  The caller makes sure no queued write of the file is still to run.
void RunWriteNow(const std::string& file, const std::function<void()>& write);

// Waits until every write queued so far has run.
void FinishQueuedWrites();

// Tests: called with the file's key each time one of its writes runs (on the
// thread that runs it); null removes it.
using WriteRunHook = void (*)(const std::string& file);
void SetWriteRunHookForTesting(WriteRunHook hook);

}  // namespace platform
