/*
 * Asks for the foreground window afresh on each call; without an application nothing counts as
 * background.
 */
#include "sound/sound_state.h"

#include "foundation/app/kr_win_app.h"
#include "platform/foreground.h"

bool SoundOn = true;
int SoundPercent = 100;

bool IsSoundInBackground() {
    KrWinApp* app = KrWinApp::Instance();
    return app != nullptr && app->GetMainWindow() != platform::GetForegroundWindow();
}
