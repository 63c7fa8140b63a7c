/*
 * Moves a darkness percentage toward a target by whole units per update and dims the layers with
 * it. Starting a ramp only sets pace and direction; Update does the moving, stops at the target
 * and then fires the event. Each method that starts a ramp first tells a listener still waiting.
 */
#include "engine/effects/screen_fader.h"

#include <algorithm>

#include "engine/overlays/kr_overlay.h"
#include "foundation/app/startup_objects.h"

namespace {
constexpr int kFullRamp = 100;
}

void KrScreenFader::NotifyWaiting() {
    if (!HasListeners()) return;
    // Compares arm counts, not values, because a new wait may carry the value 0, as FadeToHalf's
    // does.
    const std::uint32_t armedBefore = armings_;
    Fire(Kr::FaderEventCode(), true);
    // A listener that starts a new wait from its OnEvent keeps its value.
    if (armings_ == armedBefore) listenerValue_ = 0;
}

void KrScreenFader::FadeTo(int updates, int target) {
    NotifyWaiting();
    target = std::clamp(target, 0, kFullRamp);
    if (updates <= 0) {
        // Nothing to spread the ramp over: land on the target at once.
        step_ = kFullRamp;
        extraPeriod_ = 0;
    } else {
        const int span = target > 0 ? target : kFullRamp;
        if (updates < span) {
            step_ = span / updates;
            // step_ is at least 1 here, so it can divide. For 100 over 30: step 3, remainder 10,
            // 10 / 3 = 3, so one extra unit every third update.
            extraPeriod_ = (span % updates) / step_;
        } else {
            step_ = 0;
            extraPeriod_ = updates / span;
        }
    }
    target_ = target;
    if (direction_ == 0) {
        counter_ = 0;
        direction_ = 1;
    } else if (current_ > target) {
        direction_ = -1;
    }
}

void KrScreenFader::Arm(KrEvent* listener, int value) {
    listenerValue_ = value;
    ++armings_;
    if (listener != nullptr) AddListener(listener);
}

void KrScreenFader::FadeToAndNotify(int updates, int target, KrEvent* listener, int value) {
    NotifyWaiting();
    FadeTo(updates, target);
    // Armed last, or FadeTo's own NotifyWaiting would tell the new listener at once.
    Arm(listener, value);
}

void KrScreenFader::FadeToHalf(KrEvent* listener) {
    NotifyWaiting();
    FadeTo(60, 50);
    Arm(listener, 0);
}

void KrScreenFader::FadeOut() {
    NotifyWaiting();
    if (current_ == 0) return;
    step_ = 1;
    extraPeriod_ = 20;
    target_ = 0;
    counter_ = 0;
    direction_ = -1;
}

void KrScreenFader::Update() {
    if (direction_ == 0) return;
    if (current_ != target_) {
        if (extraPeriod_ > 0 && ++counter_ >= extraPeriod_) {
            counter_ = 0;
            current_ += direction_;
        }
        current_ += step_ * direction_;
        // Never past the target; a ramp heading away from it lands on it.
        if ((direction_ > 0 && current_ > target_) || (direction_ < 0 && current_ < target_)) current_ = target_;
    }
    KrOverlay::DimLayersBehind(layer_, current_);
    if (current_ == target_) {
        // Idle before telling: a listener may start the next ramp from its event, and clearing
        // direction_ afterwards would stop it.
        direction_ = 0;
        NotifyWaiting();
    }
}
