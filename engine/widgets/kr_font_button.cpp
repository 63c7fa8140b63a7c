#include "engine/widgets/kr_font_button.h"

KrFontButton::KrFontButton(const std::string& name) : KrButton(name) {}

KrFont& KrFontButton::CaptionFont() {
    if (!inputEnabled && disabledFont.HasImage()) return disabledFont;
    return font;
}

KrPoint KrFontButton::CaptionPlace() {
    const KrFont& f = CaptionFont();
    // The vertical centring halves by an arithmetic shift, so a font taller
    // than the tile rounds down and the caption is left out.
    return KrPoint{(GetTileWidth() - f.TextWidth(caption_)) / 2 + captionOffsetX,
                   ((GetTileHeight() - f.GetLineHeight()) >> 1) + captionOffsetY};
}

void KrFontButton::Draw(Pyxa::Graphics& g) {
    KrButton::Draw(g);
    KrPoint at = CaptionPlace();
    if (at.x < 0 || at.y < 0) return;
    if (CurrentStateIndex() == kPressed) {
        at.x += pressedShiftX;
        at.y += pressedShiftY;
    }
    CaptionFont().DrawAt(GetX() + at.x, GetY() + at.y, &g, caption_, KrFont::kLeft);
}

void KrFontButton::SetTransparency(int percent) {
    KrButton::SetTransparency(percent);
    font.SetTransparency(percent);
    disabledFont.SetTransparency(percent);
}

void KrFontButton::SetCaption(const char* text) {
    if (text == nullptr) return;
    caption_ = text;
    name = caption_;
}
