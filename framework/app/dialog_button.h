#pragma once

#include "framework/app/button_widget.h"

namespace Pyxa {

class Image;

// The button of the framework's dialog boxes: a nine-slice picture stretched
// over the button (its state faces are rectangles of that picture when
// normalRect is set), a label that moves while the button is held, and the
// pointing hand over it. Without a picture it looks like a ButtonWidget.
class DialogButton : public ButtonWidget {
public:
    DialogButton(int id, ButtonListener* listener);

    void Draw(Graphics& g) override;

    // Not owned.
    Image* componentImage = nullptr;
    // Translation of the label while held (and of the whole picture when no
    // state rectangles are set).
    int downOffsetX = 1;
    int downOffsetY = 1;
    // Added to the label position.
    int labelOffsetX = 0;
    int labelOffsetY = 0;
};

}  // namespace Pyxa
