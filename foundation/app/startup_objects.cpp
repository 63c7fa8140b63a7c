/*
 * Builds the foundation's process-wide state in the constructor of one static object, before main.
 * The order of its statements is the start-up order, and the accessors only read the ids it
 * stored.
 */
#include "foundation/app/startup_objects.h"

#include "foundation/errors/abort_dialog.h"
#include "foundation/errors/fatal_error.h"
#include "foundation/files/file_object.h"
#include "foundation/app/foundation_startup.h"
#include "foundation/app/unique_id.h"

namespace {

[[noreturn]] void StartupFailure(const FatalErrorInfo& info) {
    FatalException exception;
    exception.code = kFoundationErrorCode;
    exception.address = info.code_address;
    exception.foundation_error = &info;
    FatalErrorFilter(exception);
    ReportStartupFailure();
}

struct StartupObjects {
    StartupObjects() {
        // Comes first because a copy started only to show a dialog ends here.
        Kr::RunAbortDialogViewerIfAsked();
        // Set before FoundationStartup, so that a failure in there is already reported through
        // StartupFailure.
        Kr::SetStartupFailureReport(&StartupFailure);
        FoundationStartup();
        FileLock();
        Kr::GetFaultLocationText();
        fader_event_code = AllocateUniqueId();
        overlay_event_codes[0] = AllocateUniqueId();
        overlay_event_codes[1] = AllocateUniqueId();
    }
    int fader_event_code = 0;
    int overlay_event_codes[2] = {0, 0};
};

// Built before every object of ordinary priority, in any translation unit.
__attribute__((init_priority(101))) StartupObjects g_startup_objects;

}  // namespace

void Kr::EnsureStartupObjects() {}

int Kr::FaderEventCode() { return g_startup_objects.fader_event_code; }

// Any value other than 0 selects the second code, so the index stays in range.
int Kr::OverlayEventCode(int which) { return g_startup_objects.overlay_event_codes[which == 0 ? 0 : 1]; }
