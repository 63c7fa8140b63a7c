/*
 * Draws a dialog button from a picture, or leaves the drawing to the base button when there is
 * none. It picks the part of the picture for the current state, then puts the centred label on
 * top.
 */
#include "framework/app/dialog_button.h"

#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"

namespace Pyxa {

namespace {

constexpr int kDialogLabelPointSize = 12;
constexpr int kDefaultCharSet = 1;

}  // namespace

DialogButton::DialogButton(int buttonId, ButtonListener* buttonListener) : ButtonWidget(buttonId, buttonListener) {
    handCursorOnOver = true;
    // Entries 0 and 1 are the label colours, which the Dialog constructor replaces through
    // SetColor.
    static const Rgba kColours[] = {
        Rgba(255, 255, 255), Rgba(255, 255, 255), Rgba(0, 0, 0),
        Rgba(255, 255, 255), Rgba(132, 132, 132), Rgba(212, 212, 212),
    };
    SetColors(kColours, 6);
}

void DialogButton::Draw(Graphics& g) {
    if (skipDraw) return;
    if (componentImage == nullptr) {
        ButtonWidget::Draw(g);
        return;
    }
    EnsureFont(kDialogLabelPointSize, kDefaultCharSet);
    const bool held = IsHeldDown();
    const Rect whole(0, 0, width, height);

    if (normalRect.width == 0) {
        // One picture for every state: the whole of it moves while held.
        if (held) g.Translate(downOffsetX, downOffsetY);
        g.DrawImageFrame(componentImage, whole);
    } else {
        // Disabled wins over held, and held over hovered; with an empty disabledRect a disabled
        // button falls through to the other cases.
        if (disabled && disabledRect.width > 0 && disabledRect.height > 0) {
            g.DrawImageFrame(whole, disabledRect, componentImage);
        } else if (held) {
            g.DrawImageFrame(whole, downRect, componentImage);
        } else if (overAlpha > 0) {
            // At overAlpha 0.5 the hover picture is laid at alpha 127 over the normal one; at 1
            // the normal one is left out.
            if (overAlpha < 1) g.DrawImageFrame(whole, normalRect, componentImage);
            g.SetTintImages(true);
            g.SetColor(Rgba(255, 255, 255, static_cast<int>(overAlpha * 255)));
            g.DrawImageFrame(whole, overRect, componentImage);
            g.SetTintImages(false);
        } else {
            g.DrawImageFrame(whole, isOver ? overRect : normalRect, componentImage);
        }
        // Only the label moves.
        if (held) g.Translate(downOffsetX, downOffsetY);
    }

    if (font != nullptr && !label.empty()) {
        const int textWidth = font->TextWidth(label);
        const int ascent = font->GetAscent();
        const int labelX = (width - textWidth) / 2;
        // Height 24, ascent 12 and no padding give (24 + 12 - 2 - 0 - 1) / 2 = 16.
        const int labelY = (height + ascent - ascent / 6 - font->GetAscentPadding() - 1) / 2;
        g.SetFont(font.get());
        g.SetColor(LabelColour());
        g.DrawString(label, labelX + labelOffsetX, labelY + labelOffsetY);
    }

    // Both branches shift once while held, so one opposite shift restores g.
    if (held) g.Translate(-downOffsetX, -downOffsetY);
}

}  // namespace Pyxa
