/*
 * Turns a finished fade into a state switch: the target state travels in the fader's listener
 * value, which is reset to 0 once used.
 */
#include "game/frontend/screen_fade.h"

#include "engine/effects/screen_fader.h"
#include "game/app/tuzzles_base.h"

bool FollowScreenFade(KrEvent* sender) {
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr || sender != &app->m_ScreenFader) return false;
    KrScreenFader& fader = app->m_ScreenFader;
    const int target = fader.GetListenerValue();
    KrGameApp::SwitchGameState(target);
    fader.SetListenerValue(0);
    if (fader.Current() != 0) fader.FadeTo(30, 0);
    return true;
}
