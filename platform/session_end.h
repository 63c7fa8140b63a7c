#pragma once
// The end of the session: an interrupt or termination signal (as at a
// logout) asked the program to end, or the X server it shows on ended
// (under a display manager, every logout ends it).  From then on nobody is
// taken to be at the screen, so nothing waits on an answer: a message box
// asks nothing and answers as a closed box would (message_box.h).

#include <functional>

namespace platform {

// Whether the session has ended.
bool SessionEnded();

// Marks the session ended (the event loops call it when the signal's quit
// event arrives); tests also set it back.
void SetSessionEnded(bool ended);

// The end of the X server ends the program at once, on the thread whose
// call into the window system found it: nothing can be shown any more, and
// that call cannot go back to what called it.  The program's end runs in
// order there without the display: the steps below, the newest first (the
// window's settings saved, then the writes held and queued written), on a
// thread of their own, waited for at most kSessionEndStepsMostSeconds (a
// step that never ends cannot keep the process), and then the process ends
// with 0, its locks released by the system.  A step touches nothing of the
// display.
inline constexpr int kSessionEndStepsMostSeconds = 30;
int AddSessionEndStep(std::function<void()> step);
// Removes a step by the number AddSessionEndStep gave it.
void RemoveSessionEndStep(int id);

// Takes the end of the X server as the end of the session from now on (the
// window system's start calls it once SDL shows on an X server).
void EndSessionWhenDisplayEnds();

// Runs the steps as the end of the X server does, and ends the process
// with 0.  Any thread; a second caller waits for the first one's end.
[[noreturn]] void EndSessionWithoutDisplay();

}  // namespace platform
