#pragma once
// State 5: a widget shown over the current state for a number of updates,
// then back to the state it was opened from.  Whoever opens it sets the
// widget, the return state and the count, switches here and runs a modal
// loop; the state ends that loop when the count runs out.

#include <cstdint>

#include "engine/app/orvex_widget.h"
#include "game/app/kr_game_app.h"

class TimedModalState : public KrGameApp::Substate {
public:
    // Counts down once per update, updating the shown widget; at 0 (or a
    // count below 0) it ends.
    void Tick() override;
    // Ends at once: the shown widget goes, the innermost modal loop ends and
    // the state it was opened from comes back.
    void End();

    KrOrvexWidget* shownWidget = nullptr;
    std::int32_t count = 0;
    std::int32_t returnState = 0;
};
