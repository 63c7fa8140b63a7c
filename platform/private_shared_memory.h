#pragma once
// The window system may keep a window's pixels in shared memory for the
// display server (X11's MIT-SHM), made readable and writable by every
// account.  This closes such memory of this process to other accounts.

namespace platform {

// Every System V shared memory segment this process made that another
// account may attach becomes the account's alone (mode 0600); memory
// already attached (by the display server) stays attached.  The number of
// segments changed.
int MakeOwnSharedMemoryPrivate();

}  // namespace platform
