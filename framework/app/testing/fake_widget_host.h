#pragma once

#include <vector>

#include "framework/app/widget_host.h"

namespace Pyxa::testing {

// An application stand-in for widget tests: records the cursors asked for.
class FakeWidgetHost : public WidgetHost {
public:
    void SetCursor(int number) override { cursors.push_back(number); }
    bool IsHardware3D() const override { return hardware3D; }

    std::vector<int> cursors;
    bool hardware3D = false;
};

}  // namespace Pyxa::testing
