/*
 * Turns a button's mouse events and update steps into listener calls, redraw requests and drawing.
 * The flags isDown and isOver are only read here, so they must be up to date before the event
 * methods run. The fade is shared through overAlpha: entering and leaving choose where it starts,
 * Update moves it one step at a time, and the image drawing turns it into an alpha value. Draw
 * works out the held look and the label's place once and passes them to either the bevelled box or
 * the image faces.
 */
#include "framework/app/button_widget.h"

#include "framework/app/widget_manager.h"
#include "framework/assets/sys_font.h"
#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"

namespace Pyxa {

namespace {

constexpr const char* kLabelFace = "Arial Unicode MS";
constexpr int kLabelPointSize = 10;
// Steps of a fade that add up to its end only within rounding (ten steps of
// 0.1) still end there.
constexpr double kFadeEndSlack = 1e-9;

}  // namespace

ButtonWidget::ButtonWidget(int buttonId, ButtonListener* buttonListener) : id(buttonId), listener(buttonListener) {
    transparentAreas = true;
    // In the order of ColourIndex, which a change to either has to keep. Both label colours start
    // out black, so hovering over a button without an over face causes no redraw until one of them
    // is changed.
    static const Rgba kColours[] = {
        Rgba(0, 0, 0),       Rgba(0, 0, 0),       Rgba(0, 0, 0),
        Rgba(255, 255, 255), Rgba(132, 132, 132), Rgba(212, 212, 212),
    };
    SetColors(kColours, 6);
}

ButtonWidget::~ButtonWidget() = default;

// --- Events -----------------------------------------------------------------

void ButtonWidget::MouseDown(int, int, int, int clickCount) {
    // By default the listener's two-argument call passes on to the one-argument one, so a listener
    // that overrides only the short form hears this too.
    if (listener != nullptr) listener->OnButtonPressed(id, clickCount);
    DirtySelf();
}

void ButtonWidget::MouseUp(int, int, int, int) {
    // A release with the pointer off the button, or while another program
    // has the focus, is no activation.
    const bool appHasFocus = manager != nullptr && manager->appHasFocus;
    if (isOver && appHasFocus && listener != nullptr) listener->OnButtonReleased(id);
    DirtySelf();
}

void ButtonWidget::MouseMove(int mx, int my) {
    if (listener != nullptr) listener->OnButtonPointerMove(id, mx, my);
}

bool ButtonWidget::HoverChangesLook() {
    // isDown counts because the held look also depends on isOver: dragging off a pressed button
    // raises it, and dragging back sinks it again.
    return isDown || HasOverFace() || GetColor(kLabelOverColour) != GetColor(kLabelColour);
}

void ButtonWidget::MouseEnter() {
    // Drops what an unfinished fade-out left behind. Without a fade-in Update would never raise
    // it, and the over face would stay half transparent under the pointer.
    if (fadeInSpeed == 0 && overAlpha > 0) overAlpha = 0;
    if (HoverChangesLook()) DirtySelf();
    if (listener != nullptr) listener->OnButtonHover(id);
}

void ButtonWidget::MouseLeave() {
    if (fadeOutSpeed == 0 && overAlpha > 0) {
        // Only a strength of exactly 0 is lifted to 1 below, as a plain hover shows the over face
        // in full while overAlpha stays 0. A fade-in broken off at 0.3 fades out from 0.3.
        overAlpha = 0;
    } else if (fadeOutSpeed > 0 && overAlpha == 0) {
        // The fade-out starts from full strength.
        overAlpha = 1;
    }
    if (HoverChangesLook()) DirtySelf();
    if (listener != nullptr) listener->OnButtonUnhover(id);
}

void ButtonWidget::SetDisabled(bool d) {
    Widget::SetDisabled(d);
    if (HasDisabledFace()) DirtySelf();
}

void ButtonWidget::Update() {
    Widget::Update();
    if (isDown && isOver && listener != nullptr) listener->OnButtonHeld(id);
    // Pressed with the pointer dragged off matches neither branch, so the strength stands still
    // until the button is released or the pointer returns.
    if (!isDown && !isOver) {
        if (overAlpha > 0) {
            overAlpha = fadeOutSpeed > 0 ? overAlpha - fadeOutSpeed : 0.0;
            if (overAlpha < kFadeEndSlack) overAlpha = 0.0;
            DirtySelf();
        }
    } else if (isOver) {
        if (fadeInSpeed > 0 && overAlpha < 1) {
            overAlpha += fadeInSpeed;
            // Ten steps of 0.1 add up to 0.9999999999999999. Without the slack that would count as
            // unfinished and cost another step and redraw.
            if (overAlpha > 1.0 - kFadeEndSlack) overAlpha = 1.0;
            DirtySelf();
        }
    }
}

// --- Looks ------------------------------------------------------------------

void ButtonWidget::SetFont(Font& f) {
    // The button owns the clone, and the caller keeps f.
    font.reset(f.Clone());
}

bool ButtonWidget::IsHeldDown() {
    return isDown && isOver && !disabled;
}

void ButtonWidget::EnsureFont(int pointSize, int charSet) {
    // Asked for on each draw, so a label set later still gets a font. A font already there is
    // kept, whatever size is passed.
    if (font == nullptr && !label.empty()) font = std::make_unique<SysFont>(kLabelFace, nullptr, pointSize, charSet);
}

Rgba ButtonWidget::LabelColour() {
    return GetColor(isOver ? kLabelOverColour : kLabelColour);
}

void ButtonWidget::DrawFace(Graphics& g, Image* image, const Rect& rect, int fx, int fy) {
    if (rect.width != 0) {
        g.DrawImageSrc(normalImage, fx, fy, rect);
    } else {
        g.DrawImage(image, fx, fy);
    }
}

void ButtonWidget::Draw(Graphics& g) {
    if (skipDraw) return;
    EnsureFont(kLabelPointSize, SysFont::kAnsiCharSet);
    // Works as an exclusive or: an inverted button looks sunken at rest and raised while held.
    const bool held = IsHeldDown() != inverted;

    int labelX = 0;
    int labelY = 0;
    if (font != nullptr) {
        const int textWidth = font->TextWidth(label);
        if (labelJustification == 0) {
            labelX = (width - textWidth) / 2;
        } else if (labelJustification == 1) {
            labelX = width - textWidth;
        }
        const int ascent = font->GetAscent();
        // With height 30 and ascent 12 this is (30 + 12 - 2 - 1) / 2 = 19, rounded down by the
        // integer division.
        labelY = (height + ascent - ascent / 6 - 1) / 2;
        g.SetFont(font.get());
    }

    // Rectangles alone do not leave the plain look, since they need normalImage to cut from.
    if (normalImage == nullptr && downImage == nullptr) {
        DrawPlain(g, held, labelX, labelY);
    } else {
        DrawWithImages(g, held, labelX, labelY);
    }
}

void ButtonWidget::DrawPlain(Graphics& g, bool held, int labelX, int labelY) {
    if (!frameless) {
        g.SetColor(GetColor(kBackgroundColour));
        g.FillRect(0, 0, width, height);
        // Sunken when held: dark edges top and left, light ones bottom and
        // right. Raised otherwise: the other way round.
        const int topLeft = held ? kDarkEdgeColour : kLightEdgeColour;
        const int bottomRight = held ? kLightEdgeColour : kDarkEdgeColour;
        g.SetColor(GetColor(topLeft));
        // These two stop one pixel short, so the bottom and right edges own the corners where
        // light and dark meet. At 100 by 30 they are 99 and 29 long.
        g.FillRect(0, 0, width - 1, 1);
        g.FillRect(0, 0, 1, height - 1);
        g.SetColor(GetColor(bottomRight));
        g.FillRect(0, height - 1, width, 1);
        g.FillRect(width - 1, 0, 1, height);
        g.SetColor(GetColor(kInnerEdgeColour));
        // The inner line lies on the shaded side: inside the top and left edges when sunken,
        // inside the bottom and right ones when raised.
        if (held) {
            g.FillRect(1, 1, width - 3, 1);
            g.FillRect(1, 1, 1, height - 3);
        } else {
            g.FillRect(1, height - 2, width - 2, 1);
            g.FillRect(width - 2, 1, 1, height - 2);
        }
    }
    const int shift = held ? 1 : 0;
    DrawLabel(g, LabelColour(), labelX + shift, labelY + shift);
}

void ButtonWidget::DrawWithImages(Graphics& g, bool held, int labelX, int labelY) {
    // A down face is drawn in place. The over or normal face standing in for it is moved by one
    // pixel instead, so that the press still shows.
    if (held) {
        if (HasDownFace()) {
            DrawFace(g, downImage, downRect, 0, 0);
        } else if (HasOverFace()) {
            DrawFace(g, overImage, overRect, 1, 1);
        } else if (HasNormalFace()) {
            DrawFace(g, normalImage, normalRect, 1, 1);
        }
        DrawLabel(g, GetColor(kLabelOverColour), labelX + 1, labelY + 1);
        return;
    }

    if (disabled && HasDisabledFace()) {
        DrawFace(g, disabledImage, disabledRect, 0, 0);
    } else if (overAlpha > 0 && HasOverFace()) {
        // The normal face goes underneath while the over face is translucent. At full strength it
        // would be covered, so it is left out.
        if (HasNormalFace() && overAlpha < 1) DrawFace(g, normalImage, normalRect, 0, 0);
        g.SetTintImages(true);
        // The strength becomes the alpha and is cut to a whole number: 0.5 gives 127.
        g.SetColor(Rgba(255, 255, 255, static_cast<int>(overAlpha * 255)));
        DrawFace(g, overImage, overRect, 0, 0);
        // Tinting stays set in the graphics context, so it is switched off before anything else is
        // drawn.
        g.SetTintImages(false);
    } else if ((isOver || isDown) && HasOverFace()) {
        DrawFace(g, overImage, overRect, 0, 0);
    } else if (HasNormalFace()) {
        DrawFace(g, normalImage, normalRect, 0, 0);
    }
    DrawLabel(g, LabelColour(), labelX, labelY);
}

void ButtonWidget::DrawLabel(Graphics& g, const Rgba& colour, int labelX, int labelY) {
    if (font == nullptr || label.empty()) return;
    g.SetColor(colour);
    g.DrawString(label, labelX, labelY);
}

}  // namespace Pyxa
