#pragma once
// A drawable bitmap font built from shared FontData: a point size, a scale
// and a tag set choose and prepare the active layers it measures and draws
// with.

#include <memory>
#include <string>
#include <vector>

#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/assets/font_data.h"
#include "framework/graphics/font.h"

namespace Pyxa {

class Image;

// One layer chosen for the current point size, scale and tags, with its
// glyph rectangles and image (an owned scaled copy when scaled).
class ActiveFontLayer {
public:
    ActiveFontLayer() = default;
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer() = default;

    FontLayer* base = nullptr;
    Rect glyphRects[256];
    std::shared_ptr<Image> image;  // the layer's own image, or the scaled copy
    bool ownsScaledImage = false;
};

class ImageFont : public Font {
public:
    // Shares data (one reference; null: a new one); loads the descriptor at path unless the
    // data is already initialized, then builds the layers at the default
    // point size.
    ImageFont(FontHost* host, FontData* data, const std::string& path);
    // The older form: one layer from a strip image and a widths text file
    // ("space-width ascent", then "character width" pairs).
    ImageFont(FontData* data, std::shared_ptr<Image> image, const std::string& widthsPath);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    FontData* GetFontData() const { return fontData; }

    void SetPointSize(int size);
    int GetPointSize() const { return pointSize; }
    void SetScale(double s);
    double GetScale() const { return scale; }
    // Stores the upper-cased tag; false when HasTag (tag) already.
    bool AddTag(const std::string& tag);
    bool RemoveTag(const std::string& tag);
    // Whether tag, exactly as given, is stored.
    bool HasTag(const std::string& tag) const;
    // The display text of the define name, or empty.
    std::string GetDefineText(const std::string& name) const;

    void EnsureLayers();
    void BuildActiveLayers();
    int GlyphAdvance(int c) { return KernedGlyphAdvance(c, 0); }
    // Advance of c after previous (0: none), the largest over the layers.
    int KernedGlyphAdvance(int c, int previous);

    // Sum of kerned advances over the low bytes of the text.
    int TextWidth(const std::wstring& text) override;
    // DrawTextMeasured without a rectangle list or width; clip is not applied.
    void DrawText(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour, const Rect& clip) override;
    // Draws the text; rects (when given) receives each glyph's placed
    // rectangle and width (when given) the pen's travel.
    void DrawTextMeasured(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour, const Rect& clip,
                          std::vector<Rect>* rects, int* width);
    Font* Clone() override;

    const std::vector<std::unique_ptr<ActiveFontLayer>>& ActiveLayers() const { return activeLayers; }

    // Draw records available to one DrawTextMeasured call.
    static constexpr int kMaxDrawRecords = 4096;

private:
    FontData* fontData;
    int pointSize = 0;
    double scale = 1.0;
    std::vector<std::string> tags;
    std::vector<std::unique_ptr<ActiveFontLayer>> activeLayers;
    bool layersBuilt = false;
};

}  // namespace Pyxa
