#pragma once

namespace Pyxa {

// What the widget tree needs of the application object that owns the
// widget manager. The framework's application implements it.
class WidgetHost {
public:
    virtual ~WidgetHost() = default;

    // Chooses the mouse cursor by number: 0 the arrow, 1 the pointing hand.
    virtual void SetCursor(int number) = 0;
    // The screen is drawn through the hardware 3D path; widgets are then
    // stretched with linear filtering instead of nearest-pixel sampling.
    virtual bool IsHardware3D() const = 0;
};

}  // namespace Pyxa
