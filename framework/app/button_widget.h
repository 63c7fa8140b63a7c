#pragma once

#include <memory>
#include <string>

#include "framework/app/button_listener.h"
#include "framework/app/widget.h"
#include "framework/base/rect.h"

namespace Pyxa {

class Font;
class Graphics;
class Image;

// The framework's push button. It reports presses, activations (a release
// over the button while the program has the focus), holding, hovering and
// pointer motion to its listener, always with its id.
//
// Looks: up to four faces (normal, over, down, disabled), each a whole image
// or a rectangle of the normal image's sheet, with an optional fade of the
// over face; without images, a plain bevelled box in its colour table.
//
// Colours: 0 label, 1 label under the pointer, 2 dark bevel edge, 3 light
// bevel edge, 4 inner bevel edge, 5 background.
class ButtonWidget : public Widget {
public:
    // Colour-table entries.
    enum ColourIndex {
        kLabelColour = 0,
        kLabelOverColour = 1,
        kDarkEdgeColour = 2,
        kLightEdgeColour = 3,
        kInnerEdgeColour = 4,
        kBackgroundColour = 5,
    };

    // The listener must outlive the button.
    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics& g) override;
    // Redraws when the disabled face is defined.
    void SetDisabled(bool d) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;

    // Draws rect of normalImage at (x, y) when rect has a width, else image whole.
    virtual void DrawFace(Graphics& g, Image* image, const Rect& rect, int x, int y);
    // Keeps a copy of f as the label font.
    virtual void SetFont(Font& f);
    // A mouse button is down on the button, the pointer is over it, and it is enabled.
    virtual bool IsHeldDown();

    // Whether a face is set, as an image or as a rectangle of the sheet.
    bool HasNormalFace() const { return normalImage != nullptr || normalRect.width != 0; }
    bool HasOverFace() const { return overImage != nullptr || overRect.width != 0; }
    bool HasDownFace() const { return downImage != nullptr || downRect.width != 0; }
    bool HasDisabledFace() const { return disabledImage != nullptr || disabledRect.width != 0; }

    int id;
    std::wstring label;
    // 0 centred, 1 right-aligned, anything else left-aligned.
    int labelJustification = 0;
    // Owned; made on the first draw that needs it when not set.
    std::unique_ptr<Font> font;
    // Not owned. normalImage is also the sheet the rectangles refer to.
    Image* normalImage = nullptr;
    Image* overImage = nullptr;
    Image* downImage = nullptr;
    Image* disabledImage = nullptr;
    Rect normalRect;
    Rect overRect;
    Rect downRect;
    Rect disabledRect;
    // The held and released looks are swapped.
    bool inverted = false;
    bool skipDraw = false;
    // The image-less look has no background and no bevel.
    bool frameless = false;
    ButtonListener* listener;
    // Strength of the over face while it fades, 0 to 1.
    double overAlpha = 0;
    // Steps per update; 0 switches that fade off.
    double fadeOutSpeed = 0;
    double fadeInSpeed = 0;

protected:
    // Makes the default label font when there is none and the label is not
    // empty.
    void EnsureFont(int pointSize, int charSet);
    // The label colour for the pointer's position: 1 over, else 0.
    Rgba LabelColour();
    // The change of look on entering or leaving is worth a redraw.
    bool HoverChangesLook();

private:
    void DrawPlain(Graphics& g, bool held, int labelX, int labelY);
    void DrawWithImages(Graphics& g, bool held, int labelX, int labelY);
    void DrawLabel(Graphics& g, const Rgba& colour, int labelX, int labelY);
};

}  // namespace Pyxa
