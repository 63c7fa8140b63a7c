#pragma once
// KrTextBox: an overlay that shows multi-line text inside its rectangle with
// an engine font.  The text is laid out into lines once, when it changes.
// A line may start with an alignment tag:
//   "[CENTER]"   centred in the box
//   "[RIGHT]"    ending at the box's right edge
//   "[JUSTIFY]"  a paragraph justified to the box's width; at its first draw
//                the broken lines replace the tagged line, untagged.
// Tags are recognised in any letter case while laying out (centre-all boxes
// strip "[RIGHT]" and "[JUSTIFY]"), but only as written above when drawing.
//
// A box may hold its own tinted copy of a font (CreateWithOwnFont), shared
// with copies of the box until one of them changes its colour.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/kr_font.h"

class KrTextBox : public KrOverlay {
public:
    using FontHolder = AUTO_PTR<KrMonoFont>;

    KrTextBox();
    // The overlay's attributes, the text, the fonts and the laid-out lines.
    KrTextBox(const KrTextBox& other);
    KrTextBox& operator=(const KrTextBox&) = delete;
    ~KrTextBox() override;

    // A blank width x height image; the font is copied in (sharing its
    // image) and clipped to the box.
    void Create(int width, int height, const KrFont& font);
    // The same with a private tinted copy of the font (image duplicated).
    void CreateWithOwnFont(int width, int height, const KrMonoFont& font);

    // Null clears the text and the lines; the same text changes nothing.
    void SetText(const char* text);
    void SetText(const std::string& text) { SetText(text.c_str()); }
    std::string GetText() const { return text_; }
    // Nothing without an own font; a shared own font is copied first.
    void SetTextColour(std::uint32_t rgb);

    void SetLineGap(int gap) { lineGap_ = gap; }
    void SetWrap(bool on) { wrap_ = on; }
    void SetCentreAll(bool on) { centreAll_ = on; }
    void SetCentreVertically(bool on) { centreVertically_ = on; }

    // Draws the lines; remembers whether the drawn text is on the screen.
    void Draw(Pyxa::Graphics& g) override;
    // Draw that answers whether the text area lies on the game area.
    bool DrawLines(Pyxa::Graphics& g);
    bool IsVisible() const { return visible_; }
    void OnMove(int dx, int dy) override;
    void SetTransparency(int percent) override;

    const std::vector<std::string>& Lines() const { return lines_; }
    KrFont& Font() { return font_; }
    const FontHolder* OwnFont() const { return ownFont_.Get(); }
    // How many times the text was laid out (a changed text lays out again).
    int LayoutCount() const { return layoutCount_; }

private:
    void Layout();
    // Draws one line at y; answers the next line's y.  index may move past
    // the lines a justified paragraph put in its place.
    int DrawLine(Pyxa::Graphics& g, int y, std::size_t& index);
    void ClipFontToBox();

    std::string text_;
    KrFont font_;
    SMARTPTR<FontHolder> ownFont_;
    int lineGap_ = 0;
    bool visible_ = true;
    bool wrap_ = false;
    bool centreAll_ = false;
    bool centreVertically_ = false;
    std::vector<std::string> lines_;
    int layoutCount_ = 0;
};
