// The engine application's key state, mouse, posted keys and button registry.

#include <algorithm>

#include "engine/app/engine_button.h"
#include "engine/app/engine_key_codes.h"
#include "engine/app/orvex_app.h"
#include "framework/app/widget_manager.h"
#include "platform/window.h"

// With inputWithoutFocus set, the window is not looked at. Otherwise a main window must exist:
// without the test against 0, an active-window answer of 0 would match a window not yet created.
bool KrOrvexApp::HasKeyboardFocus() const {
    return inputWithoutFocus || (mainWindow != 0 && platform::Windows().ActiveWindow() == mainWindow);
}

// The joystick is asked first, and its poll is handed a callback into PostKey, so a mere query can
// also queue key messages. The key table is consulted only when the joystick does not answer.
bool KrOrvexApp::IsKeyDown(int keyCode) {
    if (!HasKeyboardFocus()) return false;
    if (PollJoystick(keyCode)) return true;
    return widgetManager->IsKeyDown(engine_keys::VirtualKeyOf(keyCode));
}

// Both outputs are written only on success; on any refusal the caller's values stay as they were.
bool KrOrvexApp::GetMousePos(int* x, int* y) const {
    if (x == nullptr || y == nullptr || !IsDisplayInitialised() || !HasKeyboardFocus()) return false;
    const int mx = widgetManager->lastMouseX;
    const int my = widgetManager->lastMouseY;
    if (mx < 0 || mx > ScreenWidth() || my < 0 || my > ScreenHeight()) return false;
    *x = mx;
    *y = my;
    return true;
}

void KrOrvexApp::SetMousePos(int x, int y) {
    if (!HasKeyboardFocus()) return;
    const Pyxa::Rect& game = widgetManager->appRect;
    const Pyxa::Rect& client = widgetManager->windowRect;
    // Scales a game coordinate into the client area. With game origin 100 and size 800, client
    // origin 0 and size 1600, the value 300 becomes (300 - 100) * 2 + 0 = 400. An empty game area
    // gives the client origin, which avoids a division by zero.
    const auto map = [](int value, int gameOrigin, int gameSize, int clientOrigin, int clientSize) {
        if (gameSize <= 0) return clientOrigin;
        const float factor = static_cast<float>(clientSize) / static_cast<float>(gameSize);
        return static_cast<int>(static_cast<float>(value - gameOrigin) * factor) + clientOrigin;
    };
    int cx = map(x, game.x, game.width, client.x, client.width);
    int cy = map(y, game.y, game.height, client.y, client.height);
    platform::WindowSystem& windows = platform::Windows();
    windows.ClientToScreen(mainWindow, &cx, &cy);
    windows.SetCursorPos(cx, cy);
}

void KrOrvexApp::PostKey(int keyCode) {
    platform::WindowSystem& windows = platform::Windows();
    // Codes below 0x10000 travel as characters. Larger ones carry the key in their upper bits, so
    // 0x250000 is posted as key 0x25.
    if (keyCode < 0x10000) {
        windows.PostMessage(mainWindow, platform::WM_CHAR, static_cast<std::uint64_t>(keyCode), 0);
        return;
    }
    // The release follows, so the key does not stay down in the key table.
    const auto key = static_cast<std::uint64_t>(keyCode >> 16);
    windows.PostMessage(mainWindow, platform::WM_KEYDOWN, key, 0);
    windows.PostMessage(mainWindow, platform::WM_KEYUP, key, 0);
}

// The message carries the serial, not the pointer. FindRegisteredButton turns it back into a
// button, or into null if the button left the registry while the message waited.
void KrOrvexApp::PostButtonRelease(EngineButton* button) {
    if (button == nullptr) return;
    platform::Windows().PostMessage(mainWindow, privateMessage, 0, static_cast<std::int64_t>(button->Serial()));
}

bool KrOrvexApp::IsRegistered(const EngineButton* button) const {
    return std::find(registeredButtons.begin(), registeredButtons.end(), button) != registeredButtons.end();
}

EngineButton* KrOrvexApp::FindRegisteredButton(std::uint32_t serial) const {
    for (EngineButton* button : registeredButtons) {
        if (button->Serial() == serial) return button;
    }
    return nullptr;
}

void KrOrvexApp::HoverUpdate(EngineButton& button, bool over) {
    if (!button.inputEnabled) return;
    if (button.IsToggle()) {
        // A toggle's state adds 2 for hover and 1 for checked, so a checked button under the mouse
        // gets state 3.
        if (button.HasHoverHighlight()) button.SetState((over ? 2 : 0) + (button.checked == 1 ? 1 : 0));
        return;
    }
    if (button.pressed) {
        button.SetState(over ? EngineButton::kPressed : EngineButton::kNormal);
    } else if (!over) {
        button.RefreshState();
    } else if (button.HasHoverHighlight() && button.SetState(EngineButton::kHover)) {
        button.PlayHoverSound();
    }
}

void KrOrvexApp::RegisterButton(EngineButton* button) {
    if (button == nullptr || IsRegistered(button)) return;
    registeredButtons.push_back(button);
    // Hover is worked out only while no button is held. During a press elsewhere the newcomer gets
    // its resting look, even with the mouse over it.
    if (pressedButton == nullptr) {
        HoverUpdate(*button, button->IsMouseOverButton());
    } else if (button->inputEnabled) {
        if (!button->IsToggle()) {
            if (button->pressed) {
                button->SetState(EngineButton::kNormal);
            } else {
                button->RefreshState();
            }
        } else if (button->HasHoverHighlight()) {
            button->SetState(button->checked == 1 ? EngineButton::kPressed : EngineButton::kNormal);
        }
    }
}

void KrOrvexApp::SetButtonRegistered(EngineButton* button, bool registered) {
    if (registered) {
        RegisterButton(button);
        return;
    }
    std::erase(registeredButtons, button);
    if (button != nullptr && button == pressedButton) {
        button->pressed = false;
        pressedButton = nullptr;
    }
}

void KrOrvexApp::SuspendButtons(bool resume) {
    if (!resume) {
        if (pressedButton != nullptr) {
            pressedButton->pressed = false;
            pressedButton = nullptr;
        }
        std::vector<EngineButton*> set;
        for (EngineButton* button : registeredButtons) {
            // Buttons that already refuse input stay out of the set. With nested suspensions, the
            // inner resume therefore does not wake buttons that the outer one put to sleep.
            if (!button->acceptsInput) continue;
            set.push_back(button);
            button->acceptsInput = false;
        }
        suspendedButtonSets.push_back(std::move(set));
        return;
    }
    if (suspendedButtonSets.empty()) return;
    const std::vector<EngineButton*> set = std::move(suspendedButtonSets.back());
    suspendedButtonSets.pop_back();
    for (EngineButton* button : set) {
        button->acceptsInput = true;
        HoverUpdate(*button, button->IsMouseOverButton());
    }
}

// Compares pointers without touching the button. The suspended sets are purged too, because a
// later resume writes through every pointer they hold.
void KrOrvexApp::ForgetButton(EngineButton* button) {
    std::erase(registeredButtons, button);
    for (std::vector<EngineButton*>& set : suspendedButtonSets) std::erase(set, button);
    if (pressedButton == button) pressedButton = nullptr;
}
