#pragma once
// The parsed descriptor of an image font: layers of glyph rectangles cut from
// images, with widths, offsets, kerning, colouring and draw order, and the
// character map every code passes through.  Shared by reference count
// between an ImageFont and its clones.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/assets/desc_parser.h"

namespace Pyxa {

class Image;

// Every number a descriptor or widths file gives a font (sizes, widths,
// offsets, orders, metrics) is held within +-kMaxFontMetric: larger values
// belong to no font and would overflow the sums made of them.
inline constexpr int kMaxFontMetric = 1 << 15;
int BoundedFontMetric(long long value);

// What the font data needs of the application: loading a layer image and
// showing a descriptor error.
class FontHost {
public:
    virtual ~FontHost() = default;
    // The image at path (already resolved), shared with other users of that
    // file, or null when nothing loads.  newlyLoaded tells whether this call
    // loaded it (the font then reduces it to a palette).
    virtual std::shared_ptr<Image> AcquireImage(const std::string& path, bool* newlyLoaded) = 0;
    // Shows an error popup with text.
    virtual void ShowError(const std::string& text) = 0;
};

// One character of a layer.
struct GlyphInfo {
    std::int32_t x = 0, y = 0, width = 0, height = 0;  // rectangle in the layer image
    std::int32_t offsetX = 0, offsetY = 0;             // added to the pen position
    std::int8_t kerning[256] = {};                     // added when followed by code n
    std::int32_t advance = 0;                          // advance width
    std::int32_t order = 0;                            // draw order

    Rect ImageRect() const { return Rect(x, y, width, height); }
};

class FontData;

struct FontLayer {
    FontData* owner = nullptr;
    std::vector<std::string> requiredTags;  // upper case
    std::vector<std::string> excludedTags;  // upper case
    GlyphInfo glyphs[256];
    Rgba colourMult{255, 255, 255, 255};
    Rgba colourAdd{0, 0, 0, 0};
    std::shared_ptr<Image> image;
    int drawMode = -1;  // -1 keeps the context's mode
    int offsetX = 0, offsetY = 0, spacing = 0;
    int minPointSize = -1, maxPointSize = -1;  // -1: no limit
    int pointSize = 0;                         // 0: glyphs used unscaled
    int ascent = 0, ascentPadding = 0, height = 0, defaultHeight = 0, lineSpacingOffset = 0, baseOrder = 0;
};

class FontData : public DescParser {
public:
    FontData();
    ~FontData() override;

    // Takes one reference.
    void AddRef() { ++referenceCount; }
    // Drops one reference; deletes the data at 0.
    void Release();

    // Loads a descriptor file once (a second load is refused: false).
    bool LoadDescriptor(FontHost* host, const std::string& path);

    // errorPrefix + message (+ line and command text while a command is
    // collected), shown through the host; always false.
    bool ReportError(const std::string& message) override;

    // Appends a layer; a name already used reports "Layer Already Exists"
    // and leaves the new layer unnamed.  The new layer is returned.
    FontLayer* CreateLayer(const std::string& name, const FontLayer* copyFrom = nullptr);

    bool initialized = false;
    int referenceCount = 0;
    FontHost* host = nullptr;
    int defaultPointSize = 0;
    std::uint8_t charMap[256];
    std::vector<std::unique_ptr<FontLayer>> layers;
    std::map<std::string, FontLayer*> layerNames;
    std::string fontPath;
    std::string errorPrefix;

protected:
    bool RunCommand(ListDataElement& command) override;

private:
    bool FindLayer(const DataElement& element, FontLayer** layer);
    bool ToInt(const DataElement& element, int* value);
    // ToInt / ToIntList with every value held within +-kMaxFontMetric.
    bool ToMetric(const DataElement& element, int* value);
    bool ToMetricList(const DataElement& element, std::vector<int>& values);
    bool ToColor(const DataElement& element, Rgba* colour);
    bool ToCharList(const DataElement& element, std::vector<int>& codes, bool* bad);
    bool RunLayerCommand(const std::string& name, ListDataElement& command, bool* known);
};

}  // namespace Pyxa
