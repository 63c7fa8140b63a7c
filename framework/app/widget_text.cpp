/*
 * Places text by measuring it with the context's current font, then returns the box it covers so
 * that callers can lay out or repaint around it. Colour coded and wrapped text is passed on to
 * Graphics with markup switched on by a scope guard. Numbers are drawn from an image strip holding
 * ten equally wide digits, each shown through its own clip.
 */
#include <algorithm>
#include <cstdlib>

#include "framework/app/widget.h"
#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"

// The text and number drawing helpers of Widget.

namespace Pyxa {

namespace {

// Turns the context's colour markup on for one call and restores it after.
class MarkupOn {
public:
    explicit MarkupOn(Graphics& g) : g_(g), saved_(g.colourMarkup) { g_.colourMarkup = true; }
    ~MarkupOn() { g_.colourMarkup = saved_; }
    // A copy would restore the flag a second time, possibly after someone else had changed it.
    MarkupOn(const MarkupOn&) = delete;
    MarkupOn& operator=(const MarkupOn&) = delete;

private:
    Graphics& g_;
    bool saved_;
};

}  // namespace

Rect Widget::DrawTextCentered(Graphics& g, int textY, const std::wstring& text) {
    Font* font = g.GetFont();
    // Without a font there is nothing to measure, so the result is an empty box at the widget's
    // middle.
    if (font == nullptr) return Rect(width / 2, textY, 0, 0);
    const int textWidth = font->TextWidth(text);
    const int textX = (width - textWidth) / 2;
    g.DrawString(text, textX, textY);
    return Rect(textX, textY - font->GetAscent(), textWidth, font->GetHeight());
}

Rect Widget::DrawShadowedTextCentered(Graphics& g, int textY, const std::wstring& text, Rgba colour,
                                      Rgba shadowColour, const Point& offset) {
    Font* font = g.GetFont();
    if (font == nullptr) return Rect(width / 2, textY, 0, 0);
    const int textWidth = font->TextWidth(text);
    const int textX = (width - textWidth) / 2;
    // The shadow goes first so the text covers it where they overlap; the context is left set to
    // the text colour.
    g.SetColor(shadowColour);
    g.DrawString(text, textX + offset.x, textY + offset.y);
    g.SetColor(colour);
    g.DrawString(text, textX, textY);
    // Only a negative offset moves the left or top edge, while either sign enlarges the box.
    // Offset (2, -3) keeps x, raises the top by 3 and adds 2 to the width and 3 to the height.
    return Rect(textX + std::min(offset.x, 0), textY + std::min(offset.y, 0) - font->GetAscent(),
                textWidth + std::abs(offset.x), font->GetHeight() + std::abs(offset.y));
}

int Widget::DrawColorCodedText(Graphics& g, const std::wstring& text, int textX, int textY, int boxWidth,
                               int justification, bool draw, int start, int length) {
    MarkupOn markup(g);
    return g.DrawMarkupText(text, textX, textY, boxWidth, justification, draw, start, length, -1);
}

int Widget::DrawWrappedText(Graphics& g, const Rect& box, const std::wstring& text, int lineSpacing,
                            int justification) {
    MarkupOn markup(g);
    return g.DrawWrappedText(text, box, lineSpacing, justification);
}

int Widget::WrappedTextHeight(Graphics& g, int boxWidth, const std::wstring& text, int lineSpacing) {
    return Graphics::WrappedTextHeight(&g, boxWidth, text, lineSpacing);
}

void Widget::DrawDigitStripNumber(Graphics& g, int n, int numberX, int numberY, Image* strip, int spacing) {
    if (strip == nullptr) return;
    const int digitWidth = strip->GetWidth() / 10;
    const int digits = CountDigits(n);
    int divisor = 1;
    // Gives the leading digit's place value: 407 has three digits, so divisor is 100 and the next
    // loop takes 4, 0, 7.
    for (int i = 1; i < digits; ++i) divisor *= 10;
    int offset = 0;
    for (int i = 0; i < digits; ++i, divisor /= 10) {
        // The remainder is negative for negative n, so abs is applied to it; the minus sign itself
        // is not drawn.
        const int digit = std::abs((n / divisor) % 10);
        // A fresh copy per digit keeps the clips from intersecting each other and leaves the
        // caller's clip alone.
        Graphics clipped(g);
        clipped.IntersectClip(numberX + offset, numberY, digitWidth, strip->GetHeight());
        // Shifts the whole strip left until the wanted digit sits in the clip: digit 4 at x = 5
        // with width 10 draws the strip at -35.
        clipped.DrawImage(strip, numberX + offset - digitWidth * digit, numberY);
        offset += digitWidth + spacing;
    }
}

}  // namespace Pyxa
