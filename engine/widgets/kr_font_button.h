#pragma once
// An engine button with a text caption drawn in an engine font over its
// current tile: centred on the tile plus the caption offsets, moved by the
// pressed shifts while the button shows its pressed look, and drawn in the
// disabled font (when that font has a picture) while the button takes no
// input.  Main thread only.

#include <cstdint>
#include <string>

#include "engine/widgets/kr_button.h"
#include "engine/text/kr_font.h"

class KrFontButton : public KrButton {
public:
    explicit KrFontButton(const std::string& name = std::string());

    // The tile, then the caption.  The caption is left out when its centred
    // place plus the offsets is negative on either axis.
    void Draw(Pyxa::Graphics& g) override;
    // The button's own alpha as any overlay's (0..100 only); both fonts get
    // the same percentage in every case.
    void SetTransparency(int percent) override;

    // With a text, the caption and the button's name become it; a null
    // text changes nothing.
    void SetCaption(const char* text);
    void SetCaption(const std::string& text) { SetCaption(text.c_str()); }
    const std::string& Caption() const { return caption_; }

    // The font takes the picture, attributes, metrics and settings of
    // another font (sharing its picture and metrics).
    void SetFont(const KrFont& source) { font.TakeFont(source); }
    void SetDisabledFont(const KrFont& source) { disabledFont.TakeFont(source); }

    // Where the caption goes within the tile (relative to the button's
    // screen position) for the look shown now, before the negative check:
    // what Draw uses.
    KrPoint CaptionPlace();
    // The font Draw uses now.
    KrFont& CaptionFont();

    std::int32_t captionOffsetY = 0;
    std::int32_t captionOffsetX = 0;
    std::int32_t pressedShiftY = 2;
    std::int32_t pressedShiftX = 0;
    KrFont font;
    KrFont disabledFont;

private:
    std::string caption_;
};
