#include "platform/hangup_signal.h"

#include <signal.h>

namespace platform {

namespace {

// Only raise, which a signal handler may call: whatever a termination
// signal does now (the window system turns it into the end of the session),
// the hang-up does too.
void OnHangup(int) { raise(SIGTERM); }

}  // namespace

void EndInOrderOnHangup() {
    struct sigaction current {};
    if (sigaction(SIGHUP, nullptr, &current) != 0) return;
    if (current.sa_handler == SIG_IGN || current.sa_handler == OnHangup) return;
    struct sigaction hangup {};
    hangup.sa_handler = OnHangup;
    sigemptyset(&hangup.sa_mask);
    hangup.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &hangup, nullptr);
}

}  // namespace platform
