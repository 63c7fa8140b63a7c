#pragma once
// The engine's bitmap fonts.  A font is an overlay whose image holds every
// glyph; a character list names the glyphs in image order ("\n" starts the
// next text row of the image) and the glyph rectangles are found from the
// image's pixels.  Text is drawn glyph by glyph, either as overlay draws
// through a drawing context or as copies into another overlay's image, with
// spacing, kerning measured from the glyph pixels, tab stops with aligned
// columns, justification, a clip rectangle and an optional thickness.
//
// Two picture layouts exist:
//   KrMonoFont    glyphs separated by fully transparent columns; the image is
//                 tinted to the font's colour;
//   KrOpaqueFont  a marker row of colour runs above each text row: each
//                 glyph's columns share one marker colour, neighbours differ.
// The plain KrFont finds no glyphs at all.
//
// Glyphs are indexed by the character's unsigned byte value.  A picture that
// is damaged (too narrow, a missing marker row) loads with the glyphs it can
// find; the characters it cannot find are reported by MissingGlyphs and are
// skipped when text is drawn.

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "foundation/files/refs.h"

// How one call of KrFont::DrawText draws.
struct KrTextOptions {
    int x = 0;
    int y = 0;
    // Extra pixels spread over the blanks of the text (0: none).
    int justifyExtra = 0;
    // Draw into this overlay's image instead of through a drawing context.
    KrOverlay* target = nullptr;
    // 0 left, 1 right (the text ends at x), 2 centred on x.
    int alignment = 0;
    // Called once with the whole text before anything is drawn.
    std::function<void(std::string_view)> lineCallback;
};

class KrFont : public KrOverlay {
public:
    static constexpr int kMaxTabStops = 20;
    enum Alignment { kLeft = 0, kRight = 1, kCentre = 2 };

    // What every copy of one font shares.
    class Metrics : public REFS {
    public:
        Metrics();
        // First character x 256 + second character -> kerning in pixels.
        std::map<std::uint16_t, std::int32_t> kerning;
        std::string characters;
        // Image rectangles (right and bottom exclusive) by byte value;
        // kNoGlyph where there is none.
        KrRect glyphs[256];
        std::int32_t lineHeight = 0;
        std::int32_t widestGlyph = 0;
        bool mono = false;
        // The characters of the list that got no glyph, in list order.
        std::string missing;
    };
    static constexpr KrRect kNoGlyph{1, 1, -1, -1};

    struct TabStop {
        std::int32_t x = 0;  // from the text's start
        std::int32_t alignment = kLeft;
    };

    KrFont();
    // Shares the image and the metrics and copies the text settings.
    KrFont(const KrFont& other);
    KrFont& operator=(const KrFont&) = delete;
    ~KrFont() override;

    // Finds the glyphs of the character list in the image; the plain font
    // finds none.
    virtual void DefineGlyphs(const std::string& characters);
    // Whether each text row of the image has a marker row above it.
    virtual bool HasMarkerRows() const { return false; }

    // Shares other's metrics and copies thickness, spacing, kerning and tab
    // stops (not the clip rectangle, not the image).
    void CopySettings(const KrFont& other);
    // Becomes a copy of source in place: its picture and attributes
    // (CopyAttributes), its metrics and settings (CopySettings) and its clip.
    void TakeFont(const KrFont& source);

    // Loads the picture (empty names count as none), stores the character
    // list, works out the line height and finds the glyphs.  A font that
    // already had an image starts new metrics, leaving earlier copies theirs.
    // True when the picture loaded and every character got a glyph.
    bool Create(const std::string& colourName, const std::string& alphaName, const std::string& characters,
                bool mono);
    // An image-layout font: the file is the colour picture.
    bool LoadFont(const std::string& characters, const std::string& imageName);
    // A mask-layout font: the file is the glyph mask (its grey level is the
    // alpha), then tinted with the font's colour.
    bool LoadMonoFont(const std::string& characters, const std::string& imageName);

    // --- Measuring and drawing
    int TextWidth(std::string_view text) const;
    int TextWidth(const char* text) const { return text == nullptr ? 0 : TextWidth(std::string_view(text)); }
    // Answers the number of characters drawn (in the first pass).  With
    // neither g nor options.target nothing is drawn but the count is made.
    int DrawText(Pyxa::Graphics* g, std::string_view text, const KrTextOptions& options);
    int DrawText(Pyxa::Graphics* g, const char* text, const KrTextOptions& options);
    int DrawAt(int x, int y, Pyxa::Graphics* g, std::string_view text, int alignment = kLeft);
    // One line centred in the rectangle; nothing for an empty text, a text
    // with "\n", an empty rectangle, a text wider or a rectangle lower than
    // the font.
    void DrawCenteredInRect(std::string_view text, Pyxa::Graphics* g, int left, int top, int right, int bottom);
    // Breaks text at "\n" and blanks into lines that fit the rectangle.
    void WrapLines(std::string_view text, std::vector<std::string>& lines, int left, int top, int right,
                   int bottom) const;
    // The same breaking, each line drawn centred on (left + right) / 2.
    void DrawWrappedCentred(Pyxa::Graphics* g, std::string_view text, int left, int top, int right, int bottom);
    // Fills the rectangle with the text as a justified paragraph, lines
    // gap pixels apart; answers the number of lines drawn.  The callback
    // receives every line before it is drawn.
    int DrawJustified(Pyxa::Graphics* g, std::string_view text, const KrRect& rect, int gap,
                      const std::function<void(std::string_view)>& callback);
    // DrawJustified that also collects the drawn lines in lines (emptied first).
    int BreakJustified(std::vector<std::string>& lines, Pyxa::Graphics* g, std::string_view text, const KrRect& rect,
                       int gap);
    // The kerning after the character at index i of text.
    int Kerning(std::string_view text, std::size_t i) const;

    // --- Glyphs
    bool HasGlyph(unsigned char c) const;
    const KrRect& Glyph(unsigned char c) const { return metrics_->glyphs[c]; }
    bool HasCharacter(char c) const;
    const std::string& Characters() const { return metrics_->characters; }
    const std::string& MissingGlyphs() const { return metrics_->missing; }
    int GetLineHeight() const { return metrics_->lineHeight; }
    int GetWidestGlyph() const { return metrics_->widestGlyph; }
    bool IsMono() const { return metrics_->mono; }
    const Metrics& GetMetrics() const { return *metrics_; }

    // --- Settings
    void SetThickness(int t) { thickness_ = t; }
    int GetThickness() const { return thickness_; }
    void SetSpacing(int s) { spacing_ = s; }
    int GetSpacing() const { return spacing_; }
    void SetKerning(bool on) { kerningOn_ = on; }
    bool GetKerning() const { return kerningOn_; }
    // Glyphs are cut at its right and bottom edges.
    void SetFontClip(const KrRect& r) { fontClip_ = r; }
    const KrRect& GetFontClip() const { return fontClip_; }
    // Replaces the tab stops (at most kMaxTabStops are kept).
    void SetTabStops(const std::vector<TabStop>& stops);
    int GetTabStopCount() const { return tabStopCount_; }
    const TabStop& GetTabStop(int i) const { return tabStops_[i]; }
    // Draws are bounded by the screen instead of the clip rectangle.
    void SetScreenBound(bool on) { screenBound_ = on; }

protected:
    SMARTPTR<Metrics> metrics_;

private:
    struct Pass;
    int DrawPass(Pass& pass, std::string_view text, int x, int y, int justifyExtra, int alignment);
    void DrawGlyph(Pass& pass, const KrRect& glyph, int x, int y);
    int ComputeKerning(unsigned char first, unsigned char second) const;

    std::int32_t thickness_ = 0;
    KrRect fontClip_{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    std::int32_t spacing_ = 0;
    bool kerningOn_ = false;
    TabStop tabStops_[kMaxTabStops];
    std::int32_t tabStopCount_ = 0;
    bool screenBound_ = false;
};

class KrTransparentFont : public KrFont {};

// Glyphs separated by fully transparent columns; tinted to its colour.
class KrMonoFont : public KrTransparentFont {
public:
    KrMonoFont() = default;
    // Shares the metrics but not the picture: each copy tints its own, so
    // recolouring a copy leaves the original (and other copies) as they are.
    KrMonoFont(const KrMonoFont& other);

    void DefineGlyphs(const std::string& characters) override;
    // 0xRRGGBB; tints the image when there is one.
    void SetColour(std::uint32_t rgb);
    std::uint32_t GetColour() const { return colour_; }

private:
    std::uint32_t colour_ = 0xFFFFFF;
};

// Glyph widths marked by colour runs in a marker row above each text row.
class KrOpaqueFont : public KrFont {
public:
    void DefineGlyphs(const std::string& characters) override;
    bool HasMarkerRows() const override { return true; }
};
