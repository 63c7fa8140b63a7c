#pragma once
// The hang-up signal (the terminal the program was started from closed)
// ends the program in order, as a termination signal does.

namespace platform {

// Makes SIGHUP act as SIGTERM from now on, unless it is ignored (the
// program was started under nohup, say).  Call it once the window system
// has taken the termination signal over; more calls change nothing.
void EndInOrderOnHangup();

}  // namespace platform
