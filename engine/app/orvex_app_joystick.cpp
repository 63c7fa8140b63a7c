// The engine application's joystick: created with the display, polled every
// engine update and by key queries, released at shutdown.

#include "engine/app/orvex_app.h"

void KrOrvexApp::CreateJoystick() { joystick_.Create(); }

void KrOrvexApp::ReleaseJoystick() { joystick_.Release(); }

bool KrOrvexApp::PollJoystick(int keyCode) {
    const JoystickKeyMap map{joystickDirectionKeys, joystickButtonKeys};
    return joystick_.Poll(keyCode, map, joystickEnabled, [this](int code) { PostKey(code); });
}
