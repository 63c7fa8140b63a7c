#pragma once
// The screen fader: a ramp of the screen's darkness from 0 to 100 percent
// that dims every overlay above a layer and tells its listeners once when
// the ramp arrives.  The application owns one, steps it once per update and
// uses it for screen changes: darken, switch the screen when told, brighten.
//
// A listener waits through KrEvent: FadeToAndNotify (or FadeToHalf) links
// it; the arrival fires the fader's event code once, unlinking every
// listener, and the listener reads GetListenerValue() from its OnEvent.
// Starting any new ramp first tells a listener still waiting.

#include <cstdint>

#include "foundation/threads/kr_event.h"

class KrScreenFader : public KrEvent {
public:
    KrScreenFader() = default;

    // A ramp to target percent (0..100, clamped) over about `updates`
    // updates.  Fewer updates than percent: step target / updates, plus one
    // extra unit every (target mod updates) / step updates; otherwise step
    // 0 and one unit every updates / target updates.  A step count of 0 (or
    // less) lands on the target at the next update.  A target of 0 is
    // reached at the pace of a full ramp over the given updates.
    void FadeTo(int updates, int target);
    // Tells a waiting listener, then FadeTo, keeps value for the new
    // listener and links it.
    void FadeToAndNotify(int updates, int target, KrEvent* listener, int value);
    // Halfway dark over 60 updates (50 updates of one unit), value 0.
    void FadeToHalf(KrEvent* listener);
    // Tells a waiting listener; from a darkness above 0, brightens one unit
    // per update and one more every 20th.
    void FadeOut();
    // Once per update: moves the ramp, dims the layers above Layer(), and
    // on arrival turns idle and tells a waiting listener.
    void Update();

    // 0 idle, 1 rising, -1 falling.
    int Direction() const { return direction_; }
    bool IsIdle() const { return direction_ == 0; }
    int Current() const { return current_; }
    int Target() const { return target_; }
    int Step() const { return step_; }
    int ExtraPeriod() const { return extraPeriod_; }
    // Overlays in layers numbered above it are dimmed (0: all but layer 0).
    void SetLayer(int layer) { layer_ = layer; }
    int Layer() const { return layer_; }
    // The number kept for the waiting listener (the game keeps the screen
    // to switch to); 0 once it has been told.
    int GetListenerValue() const { return listenerValue_; }
    void SetListenerValue(int value) { listenerValue_ = value; }

private:
    // Fires the fader's event once when someone waits, then clears the
    // listener value unless a listener armed a new wait from its OnEvent.
    void NotifyWaiting();
    void Arm(KrEvent* listener, int value);

    std::int32_t direction_ = 0;
    std::int32_t step_ = 0;
    std::int32_t extraPeriod_ = 0;
    std::int32_t counter_ = 0;
    std::int32_t target_ = 0;
    std::int32_t current_ = 0;
    std::int32_t layer_ = 0;
    std::int32_t listenerValue_ = 0;
    std::uint32_t armings_ = 0;
};
