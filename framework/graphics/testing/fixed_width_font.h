#pragma once
// Test double: a font whose every character is the same width, with chosen
// metrics.  It records each DrawText call and draws nothing, so text
// layout can be checked by its calls.  Header only.

#include <string>
#include <vector>

#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"

namespace Pyxa::testing {

struct DrawnText {
    std::wstring text;
    int x = 0;
    int y = 0;
    Rgba colour;
    Rect clip;
};

class FixedWidthFont : public Font {
public:
    // Every character is charWidth pixels wide; descent = fontHeight - fontAscent.
    explicit FixedWidthFont(int charWidth = 10, int fontAscent = 12, int fontHeight = 16, int fontAscentPadding = 0,
                            int fontLineSpacingOffset = 0)
        : charWidth_(charWidth) {
        ascent = fontAscent;
        height = fontHeight;
        ascentPadding = fontAscentPadding;
        lineSpacingOffset = fontLineSpacingOffset;
    }

    std::vector<DrawnText> drawn;

    // Just the texts drawn, in order.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> out;
        for (const DrawnText& d : drawn) out.push_back(d.text);
        return out;
    }

    int TextWidth(const std::wstring& text) override { return charWidth_ * static_cast<int>(text.size()); }
    void DrawText(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour,
                  const Rect& clip) override {
        drawn.push_back({text, x, y, colour, clip});
    }
    Font* Clone() override { return new FixedWidthFont(*this); }

private:
    int charWidth_;
};

}  // namespace Pyxa::testing
