#pragma once
// A widget for loop tests: counts its updates and draws, marks itself dirty
// on every update when asked (something moves), and can run an action on a
// given update.

#include <functional>
#include <map>

#include "framework/app/widget.h"
#include "framework/graphics/graphics.h"

namespace Pyxa::testing {

class StepWidget : public Widget {
public:
    StepWidget() { Resize(0, 0, 20, 20); }
    void Update() override {
        ++updates;
        if (moving) DirtySelf();
        auto it = actions.find(updates);
        if (it != actions.end()) it->second();
    }
    void Draw(Graphics& g) override {
        ++draws;
        g.SetColor(Rgba(255, 0, 0, 255));
        g.FillRect(0, 0, width, height);
    }

    int updates = 0;
    int draws = 0;
    bool moving = true;
    std::map<int, std::function<void()>> actions;  // by update number, from 1
};

}  // namespace Pyxa::testing
