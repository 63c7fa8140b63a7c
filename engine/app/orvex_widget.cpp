/*
 * Framework callbacks are turned into calls on the widget host and on the virtual handlers a
 * screen overrides. Mouse callbacks funnel into MouseStep, which compares the new button state
 * with leftHeld and rightHeld from the step before; that difference is what makes a press, a
 * release or a drag. The held fields are therefore stored last, after ButtonStep and the handlers
 * have run. Keys are first translated to engine codes, where 0 means nothing to deliver. With no
 * host, the clicks, drags and engine buttons of ButtonStep are skipped, while Render, HandleKey
 * and MouseInput still run.
 */
#include "engine/app/orvex_widget.h"

#include <cstdlib>

#include "engine/app/engine_button.h"
#include "engine/app/engine_key_codes.h"
#include "engine/app/widget_host.h"
#include "framework/app/widget_manager.h"
#include "platform/input_time.h"
#include "platform/window.h"

KrOrvexWidget::KrOrvexWidget() = default;

KrOrvexWidget::~KrOrvexWidget() {
    EngineWidgetHost* app = GetWidgetHost();
    // The check keeps a widget that has already been replaced from clearing its successor.
    if (app != nullptr && app->CurrentWidget() == this) app->SetCurrentWidget(nullptr);
}

void KrOrvexWidget::Update() {
    Pyxa::Widget::Update();
    if (EngineWidgetHost* app = GetWidgetHost()) app->RunEngineFrame(*this);
}

void KrOrvexWidget::UpdateFraction(float fraction) {
    if (EngineWidgetHost* app = GetWidgetHost()) app->RunEngineFraction(*this, fraction);
}

void KrOrvexWidget::Draw(Pyxa::Graphics& g) {
    Render(g);
    if (EngineWidgetHost* app = GetWidgetHost()) app->DrawEngineOverlays(g);
}

void KrOrvexWidget::KeyChar(wchar_t c) {
    const bool ctrl = manager != nullptr && manager->IsKeyDown(platform::VK_CONTROL);
    const bool shift = manager != nullptr && manager->IsKeyDown(platform::VK_SHIFT);
    const int code = engine_keys::FromCharacter(static_cast<std::uint32_t>(c), ctrl, shift);
    if (code != 0) DeliverKey(code, true);
}

void KrOrvexWidget::KeyDown(int key) {
    const bool ctrl = manager != nullptr && manager->IsKeyDown(platform::VK_CONTROL);
    const bool shift = manager != nullptr && manager->IsKeyDown(platform::VK_SHIFT);
    const int code = engine_keys::FromVirtualKey(key, ctrl, shift);
    // Tab with Ctrl goes straight to HandleKey. Other non-zero codes pass the copy check in
    // DeliverKey, with the application's filter switched off.
    if (code == engine_keys::kCtrlTab || code == engine_keys::kCtrlShiftTab) {
        HandleKey(code);
    } else if (code != 0) {
        DeliverKey(code, false);
    }
}

void KrOrvexWidget::DeliverKey(int code, bool applicationFilter) {
    EngineWidgetHost* app = GetWidgetHost();
    if (app != nullptr) {
        // The engine's own filter: Ctrl+Shift+C copies the screen.
        const bool copyKey = code == engine_keys::kCtrlShiftC ||
                             (code == 'C' && app->IsKeyDown(engine_keys::kCtrl) && app->IsKeyDown(engine_keys::kShift));
        // The copy key is consumed here whatever applicationFilter says, so neither the
        // application's filter nor HandleKey sees it.
        if (copyKey) {
            app->CopyScreenToClipboard();
            return;
        }
        if (applicationFilter && app->KeyFilter(code)) return;
    }
    HandleKey(code);
}

void KrOrvexWidget::MouseMove(int x, int y) { MouseStep(x, y, leftHeld, rightHeld); }

void KrOrvexWidget::MouseDrag(int x, int y) { MouseStep(x, y, leftHeld, rightHeld); }

void KrOrvexWidget::MouseDown(int x, int y, int button, int) {
    if (button == 0) {
        MouseStep(x, y, true, rightHeld);
    } else if (button == 1) {
        MouseStep(x, y, leftHeld, true);
    }
}

void KrOrvexWidget::MouseUp(int x, int y, int button, int) {
    // ButtonStep reads this flag during the MouseStep below, so it has to be set first and holds
    // for that one step.
    releaseWithoutClick_ = manager != nullptr && !manager->appHasFocus;
    if (button == 0) {
        MouseStep(x, y, false, rightHeld);
    } else if (button == 1) {
        MouseStep(x, y, leftHeld, false);
    }
    releaseWithoutClick_ = false;
}

void KrOrvexWidget::OnUserMessage(int message, int lParam) {
    EngineWidgetHost* app = GetWidgetHost();
    // A release message of 0 matches nothing, so without a host each message goes to OnMessage.
    const std::uint32_t releaseMessage = app != nullptr ? app->ButtonReleaseMessage() : 0;
    if (releaseMessage != 0 && static_cast<std::uint32_t>(message) == releaseMessage) {
        // The button is named by its serial: one destroyed or unregistered
        // since the release was posted is skipped.
        EngineButton* button = app->FindRegisteredButton(static_cast<std::uint32_t>(lParam));
        if (button != nullptr) OnButtonReleased(button);
        return;
    }
    OnMessage(message, lParam);
}

void KrOrvexWidget::MouseStep(int x, int y, bool left, bool right) {
    EngineWidgetHost* app = GetWidgetHost();
    if (app != nullptr) {
        ButtonStep(app, x, y, left, right);
        app->OnMouse(x, y, left, right);
    }
    MouseInput(x, y, left, right);
    leftHeld = left;
    rightHeld = right;
}

bool KrOrvexWidget::TakeClick() {
    // Measured from when the player clicked: a busy update takes several
    // clicks at once.
    return clickTimer.IntervalElapsed(kClickGuardMs, platform::InputAge());
}

void KrOrvexWidget::ButtonStep(EngineWidgetHost* app, int x, int y, bool left, bool right) {
    const auto beyondThreshold = [x, y](int fromX, int fromY) {
        // Each axis is tested alone and strictly: from 10,10 a move to 12,8 is 2 on both axes and
        // starts nothing, while 13,10 does.
        return std::abs(x - fromX) > kDragThreshold || std::abs(y - fromY) > kDragThreshold;
    };

    // 1. The pressed button follows whether the mouse is over it.
    if (EngineButton* pressed = app->PressedButton()) app->HoverUpdate(*pressed, pressed->IsMouseOverButton());

    if (left) {
        // 2. Left held now.
        if (!leftHeld) {
            for (EngineButton* button : app->RegisteredButtons()) {
                if (!button->inputEnabled || !button->acceptsInput || !button->IsMouseOverButton()) continue;
                app->SetPressedButton(button);
                button->pressed = true;
                if (!button->IsToggle()) {
                    button->SetState(EngineButton::kPressed);
                } else if (button->HasHoverHighlight()) {
                    button->SetState(button->checked == 1 ? EngineButton::kOnHover : EngineButton::kHover);
                }
                break;
            }
        }
        // leftHeld must already be true, so the press itself cannot start a drag from a press
        // point that is still -1. A captured engine button also rules the drag out.
        if (app->PressedButton() == nullptr && leftHeld && !leftDragStarted && beyondThreshold(leftPressX, leftPressY)) {
            leftDragStarted = true;
            LeftDragStart(leftPressX, leftPressY);
        }
        if (!leftHeld) {
            leftPressX = x;
            leftPressY = y;
        }
    } else {
        // 3. Left not held now.
        if (leftHeld && app->PressedButton() != nullptr) {
            EngineButton* button = app->PressedButton();
            button->pressed = false;
            // Input may have been disabled since the press; the capture then ends with no click
            // and no change of look.
            if (button->inputEnabled) {
                if (!releaseWithoutClick_ && button->IsMouseOverButton()) {
                    const bool clicked = button->ClickCheck();
                    app->HoverUpdate(*button, true);
                    // The handler may destroy the button or change the registry.
                    app->SetPressedButton(nullptr);
                    if (clicked) OnButtonReleased(button);
                } else if (!button->IsToggle()) {
                    button->RefreshState();
                } else if (button->HasHoverHighlight()) {
                    // For a toggle, kPressed is the resting look of the on state, not a sign that
                    // the mouse holds it down.
                    button->SetState(button->checked == 1 ? EngineButton::kPressed : EngineButton::kNormal);
                }
            }
            app->SetPressedButton(nullptr);
        } else if (leftHeld) {
            // A drag does not suppress the click on release. The focus flag is tested first, so a
            // release that may not click leaves the guard timer untouched.
            if (!releaseWithoutClick_ && TakeClick()) LeftClick(x, y);
        } else {
            // Copied: a hover sound's handler must not disturb the walk.
            const std::vector<EngineButton*> buttons = app->RegisteredButtons();
            for (EngineButton* button : buttons) {
                // An earlier HoverUpdate may have unregistered or destroyed this button, so the
                // copied pointer is looked up before it is dereferenced.
                if (!app->IsRegistered(button)) continue;
                if (button->inputEnabled && button->acceptsInput) app->HoverUpdate(*button, button->IsMouseOverButton());
            }
        }
        leftDragStarted = false;
        leftPressX = -1;
        leftPressY = -1;
    }

    if (right) {
        // 4. Right held now.
        if (app->PressedButton() == nullptr) {
            if (!rightHeld) {
                rightPressX = x;
                rightPressY = y;
                return;
            }
            if (!rightDragStarted && beyondThreshold(rightPressX, rightPressY)) {
                RightDragStart(rightPressX, rightPressY);
                rightDragStarted = true;
            }
        }
        // Reached with an engine button captured: the press point is kept, so a right drag can
        // still begin once that button lets go. Right down at 30,30, left released, then a move to
        // 33,30 gives RightDragStart(30, 30).
        if (!rightHeld) {
            rightPressX = x;
            rightPressY = y;
        }
    } else {
        // 5. Right not held now.
        if (rightHeld && !releaseWithoutClick_ && TakeClick()) RightClick(x, y);
        rightDragStarted = false;
        rightPressX = -1;
        rightPressY = -1;
    }
}
