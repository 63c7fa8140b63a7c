#pragma once
// The end of the session: an interrupt or termination signal (as at a
// logout) asked the program to end.  From then on nobody is taken to be at
// the screen, so nothing waits on an answer: a message box asks nothing and
// answers as a closed box would (message_box.h).

namespace platform {

// Whether a signal has asked the program to end.
bool SessionEnded();

// Marks the session ended (the event loops call it when the signal's quit
// event arrives); tests also set it back.
void SetSessionEnded(bool ended);

}  // namespace platform
