/*
 * Builds a drawable font out of shared FontData: it picks the layers that fit the point size and
 * tags, prepares their glyph strips at the wanted scale, and measures or draws text with them. The
 * setters only clear layersBuilt, and the next measuring or drawing call rebuilds the layers
 * through EnsureLayers. Drawing first queues a record per character and layer into 256 order
 * buckets, then walks the buckets and blits. That queue is static storage shared by all fonts, so
 * drawLock is held for the whole drawing call.
 */
#include "framework/assets/image_font.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "foundation/threads/locks.h"
#include "framework/assets/image_lib.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/graphics/memory_image.h"
#include "platform/files.h"

namespace Pyxa {

namespace {

std::string UpperName(std::string text) {
    // The cast to unsigned char matters: toupper is undefined for a negative char, which a byte
    // above 127 can be.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Compares exactly, case included, so a tag has to be upper-cased first to match a stored one.
bool Contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// One glyph waiting to be drawn.
struct DrawRecord {
    // Borrowed from the active layer, which keeps the image alive; layers are not rebuilt between
    // queueing and drawing.
    Image* image = nullptr;
    int x = 0, y = 0;
    Rect src;
    // -1 leaves the current draw mode of the graphics object alone.
    int mode = -1;
    Rgba colour;
    int next = -1;  // next record of the same bucket
};

// Process-wide drawing storage, reused by every call under the lock.
CSECTION drawLock;
DrawRecord records[ImageFont::kMaxDrawRecords];
// Heads and tails are indexes into records, with -1 for an empty bucket. The tail lets a record be
// appended without walking the chain, so text order survives within a bucket.
int bucketHead[256];
int bucketTail[256];

// v truncated toward zero, kept well inside 64-bit sums.
std::int64_t Trunc(double v) {
    // 1e15 lies below 2^53, so a double holds it exactly, and a few such terms added together stay
    // far from the 64-bit limit.
    constexpr double kLimit = 1e15;
    // Only NaN differs from itself. Converting it to an integer would be undefined, so it counts
    // as 0.
    if (!(v == v)) return 0;
    return static_cast<std::int64_t>(std::clamp(v, -kLimit, kLimit));
}

int ClampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// Largest scaled glyph strip: far beyond any font's glyphs at any scale the
// game draws, and small enough that building it stays quick.
constexpr std::int64_t kMaxScaledStripPixels = std::int64_t{1} << 22;

// side x factor truncated, kept within 0 and the largest image side.
int ScaledSide(int side, double factor) {
    const double v = side * factor;
    // The negated test sends NaN to 0 as well, along with zero and negative sizes.
    if (!(v > 0)) return 0;
    // The limit is checked before the cast, since casting a double beyond the int range is
    // undefined. A side of 5 at factor 0.5 gives 2.
    return v >= ImageLib::kMaxImageSide ? ImageLib::kMaxImageSide : static_cast<int>(v);
}

// Takes the one reference that ~ImageFont later releases. With null, a new FontData is made and
// this font becomes its first owner.
FontData* Share(FontData* data) {
    if (data == nullptr) data = new FontData();
    data->AddRef();
    return data;
}

}  // namespace

// Copies the glyph rectangles and keeps pointing at the same base layer, which the FontData owns.
// An unscaled image stays shared, while a scaled strip is duplicated so that each copy has its own
// pixels. If the strip is not a MemoryImage, the pointer is simply shared.
ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : base(other.base), image(other.image), ownsScaledImage(other.ownsScaledImage) {
    std::copy(std::begin(other.glyphRects), std::end(other.glyphRects), std::begin(glyphRects));
    if (ownsScaledImage && other.image) {
        auto* source = dynamic_cast<MemoryImage*>(other.image.get());
        if (source != nullptr) {
            auto copy = std::make_shared<MemoryImage>();
            copy->SetBits(source->GetBits(), source->GetWidth(), source->GetHeight(), true);
            copy->Palettize();
            image = std::move(copy);
        }
    }
}

ImageFont::ImageFont(FontHost* host, FontData* data, const std::string& path) : fontData(Share(data)) {
    fontData->LoadDescriptor(host, path);
    // Read after loading, because the descriptor can set the default point size.
    pointSize = fontData->defaultPointSize;
    BuildActiveLayers();
    // Set even when loading failed: BuildActiveLayers then returns early, no layer is active and
    // text measures 0.
    layersBuilt = true;
}

ImageFont::ImageFont(FontData* data, std::shared_ptr<Image> image, const std::string& widthsPath)
    : fontData(Share(data)) {
    FontData& d = *fontData;
    // Data that is already initialized, or already has a layer with the empty name, is used as it
    // stands and the widths file is not read.
    if (!d.initialized && !d.layerNames.count("") && image) {
        FontLayer* layer = d.CreateLayer("");
        layer->image = image;
        // The image height serves as ascent only until the file supplies its own; defaultHeight
        // keeps it.
        layer->ascent = layer->defaultHeight = image->GetHeight();
        if (std::FILE* file = platform::OpenStream(widthsPath, "r")) {
            d.fontPath = widthsPath;
            int spaceWidth = 0;
            // The scan writes straight into layer->ascent, so that value is bounded afterwards.
            if (std::fscanf(file, "%d%d", &spaceWidth, &layer->ascent) == 2) {
                // Widths are held to the strip: a glyph never reaches past it.
                layer->glyphs[' '].advance = BoundedFontMetric(spaceWidth);
                layer->ascent = BoundedFontMetric(layer->ascent);
                const int stripWidth = image->GetWidth();
                int x = 0;
                // Room for the one character that %1s reads and its terminator. %1s also skips
                // white space, so a space can't appear in the pairs and gets its width from the
                // first number in the file.
                char ch[2];
                int w = 0;
                while (std::fscanf(file, "%1s%d", ch, &w) == 2 && ch[0] != '\0') {
                    GlyphInfo& g = layer->glyphs[static_cast<unsigned char>(ch[0])];
                    // x never passes stripWidth, as each width is cut to what remains, so the
                    // upper bound can't fall below 0. On a 20-pixel strip a width of -7 becomes 0,
                    // a huge one becomes 20, and the next glyph gets 0. The advance is bounded
                    // separately and may exceed the width.
                    const int width = std::clamp(w, 0, stripWidth - x);
                    g.x = x;
                    g.y = 0;
                    g.width = width;
                    g.height = image->GetHeight();
                    g.advance = BoundedFontMetric(w);
                    x += width;
                }
                for (int c = 'A'; c <= 'Z'; ++c) {
                    const int lower = c - 'A' + 'a';
                    // A letter without an advance borrows its other case. With only A and b in the
                    // file, a maps to A and B maps to b; pairs with both or neither keep their
                    // mapping.
                    if (layer->glyphs[c].advance == 0 && layer->glyphs[lower].advance != 0)
                        d.charMap[c] = static_cast<std::uint8_t>(lower);
                    else if (layer->glyphs[lower].advance == 0 && layer->glyphs[c].advance != 0)
                        d.charMap[lower] = static_cast<std::uint8_t>(c);
                }
                // Reached only when both leading numbers were read. A malformed pair merely ends
                // the list, and the glyphs before it remain.
                d.initialized = true;
            }
            std::fclose(file);
        }
    }
    pointSize = d.defaultPointSize;
    BuildActiveLayers();
    layersBuilt = true;
}

// Built layers are copied along with the flag, so no rebuild follows and the metrics must come
// across through Font(other). If the source was not built, the copy builds its own layers on first
// use.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      fontData(Share(other.fontData)),
      pointSize(other.pointSize),
      scale(other.scale),
      tags(other.tags),
      layersBuilt(other.layersBuilt) {
    if (layersBuilt)
        for (const auto& layer : other.activeLayers) activeLayers.push_back(std::make_unique<ActiveFontLayer>(*layer));
}

ImageFont::~ImageFont() {
    // The layers go first because their base pointers lead into the FontData, which may die with
    // this release.
    activeLayers.clear();
    fontData->Release();
}

Font* ImageFont::Clone() { return new ImageFont(*this); }

void ImageFont::SetPointSize(int size) {
    pointSize = size;
    layersBuilt = false;
}

void ImageFont::SetScale(double s) {
    scale = s;
    layersBuilt = false;
}

bool ImageFont::AddTag(const std::string& tag) {
    if (HasTag(tag)) return false;
    tags.push_back(UpperName(tag));
    layersBuilt = false;
    return true;
}

// Upper-cases the argument to match how AddTag stores tags. An unknown tag leaves the built layers
// valid.
bool ImageFont::RemoveTag(const std::string& tag) {
    auto it = std::find(tags.begin(), tags.end(), UpperName(tag));
    if (it == tags.end()) return false;
    tags.erase(it);
    layersBuilt = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag) const { return Contains(tags, tag); }

std::string ImageFont::GetDefineText(const std::string& name) const {
    const DataElement* element = fontData->FindDefine(name);
    return element ? DescParser::ElementText(*element) : std::string();
}

// Call this after a setter and before reading ActiveLayers or the metrics, which otherwise still
// describe the previous settings.
void ImageFont::EnsureLayers() {
    if (layersBuilt) return;
    BuildActiveLayers();
    layersBuilt = true;
}

void ImageFont::BuildActiveLayers() {
    if (!fontData->initialized) return;
    activeLayers.clear();
    // If no layer matches, the metrics stay 0.
    ascent = ascentPadding = height = lineSpacingOffset = 0;
    bool first = true;
    for (const auto& layerPtr : fontData->layers) {
        FontLayer& layer = *layerPtr;
        // Both ends of the range are inclusive and a maximum of -1 means no upper limit: a range
        // of 10 to 14 accepts 12 and rejects 16.
        if (pointSize < layer.minPointSize) continue;
        if (layer.maxPointSize != -1 && layer.maxPointSize < pointSize) continue;
        bool tagsMatch = true;
        // Every required tag must be set on the font, and no tag of the font may be excluded by
        // the layer.
        for (const std::string& t : layer.requiredTags) tagsMatch = tagsMatch && Contains(tags, t);
        for (const std::string& t : tags) tagsMatch = tagsMatch && !Contains(layer.excludedTags, t);
        if (!tagsMatch) continue;

        auto active = std::make_unique<ActiveFontLayer>();
        active->base = &layer;
        double factor = 1.0;
        const bool scaled = scale != 1.0 || (layer.pointSize != 0 && layer.pointSize != pointSize);
        // A layer point size of 0 means the layer has no size of its own, so only scale applies.
        // Otherwise a 24-point layer in a 12-point font at scale 1 gets 0.5.
        if (scaled) factor = layer.pointSize != 0 ? pointSize * scale / layer.pointSize : scale;
        if (scaled) {
            std::int64_t totalWidth = 0;
            int tallest = 0;
            // The scaled strip holds the glyphs side by side in code order, each size truncated on
            // its own. Widths A 5, B 4, C 6, V 5 at 0.5 become 2, 2, 3, 2, making 9 pixels.
            for (int c = 0; c < 256; ++c) {
                const GlyphInfo& g = layer.glyphs[c];
                const int w = ScaledSide(g.width, factor);
                const int h = ScaledSide(g.height, factor);
                active->glyphRects[c] = Rect(static_cast<int>(std::min<std::int64_t>(totalWidth, INT32_MAX)), 0, w, h);
                totalWidth += w;
                tallest = std::max(tallest, h);
            }
            auto image = std::make_shared<MemoryImage>();
            // A strip too large to hold is left empty: its glyphs draw nothing.
            const bool sane = ImageLib::IsSaneImageSize(totalWidth, tallest) &&
                              totalWidth * tallest <= kMaxScaledStripPixels;
            // Advances come from the FontData and not from the strip, so text keeps its measured
            // width even when the strip is empty.
            image->Create(sane ? static_cast<int>(totalWidth) : 0, sane ? tallest : 0);
            if (layer.image && sane) {
                const Rect whole(0, 0, static_cast<int>(totalWidth), tallest);
                for (int c = 0; c < 256; ++c) {
                    const Rect& dest = active->glyphRects[c];
                    if (dest.width <= 0 || dest.height <= 0) continue;
                    image->StretchBlt(layer.image.get(), dest, layer.glyphs[c].ImageRect(), whole,
                                      Rgba(255, 255, 255, 255), 0, false);
                }
            }
            image->Palettize();
            active->image = std::move(image);
            active->ownsScaledImage = true;
        } else {
            // Unscaled glyphs are drawn straight from the layer's own image, with no copy.
            for (int c = 0; c < 256; ++c) active->glyphRects[c] = layer.glyphs[c].ImageRect();
            active->image = layer.image;
        }
        const int a = ClampToInt(Trunc(layer.ascent * factor));
        // An explicit height of 0 falls back to defaultHeight.
        const int h = ClampToInt(Trunc((layer.height != 0 ? layer.height : layer.defaultHeight) * factor));
        const int pad = ClampToInt(Trunc(layer.ascentPadding * factor));
        const int lso = ClampToInt(Trunc(layer.lineSpacingOffset * factor));
        // The first layer seeds the metrics instead of being compared with the reset zeros, which
        // would hide a positive padding or a negative line spacing offset.
        if (first) {
            ascent = a;
            height = h;
            ascentPadding = pad;
            lineSpacingOffset = lso;
            first = false;
        } else {
            ascent = std::max(ascent, a);
            height = std::max(height, h);
            ascentPadding = std::min(ascentPadding, pad);
            lineSpacingOffset = std::max(lineSpacingOffset, lso);
        }
        activeLayers.push_back(std::move(active));
    }
}

int ImageFont::KernedGlyphAdvance(int c, int previous) {
    EnsureLayers();
    // Tested on the raw code, before charMap can change it.
    const bool hasPrevious = previous != 0;
    c = fontData->charMap[c & 0xFF];
    previous = fontData->charMap[previous & 0xFF];
    std::int64_t best = 0;
    bool any = false;
    for (const auto& active : activeLayers) {
        const FontLayer& layer = *active->base;
        const double width = layer.glyphs[c].advance;
        // Layer spacing counts only between two characters, so the first one gets none. The sum is
        // made in double to keep it from overflowing int.
        const double kerning = (hasPrevious ? layer.glyphs[previous].kerning[c] : 0) + double{1} * layer.spacing;
        std::int64_t advance, kern;
        if (layer.pointSize != 0) {
            advance = Trunc(pointSize * scale * width / layer.pointSize);
            kern = Trunc(pointSize * scale * kerning / layer.pointSize);
        } else {
            advance = Trunc(scale * width);
            kern = Trunc(scale * kerning);
        }
        if (!hasPrevious) kern = 0;
        // The any flag lets a negative first result replace the initial 0.
        if (!any || advance + kern > best) best = advance + kern;
        any = true;
    }
    return ClampToInt(best);
}

// The sum is kept in 64 bits and clamped once at the end. With advances of 5 and an AV kerning of
// -2, "AV" gives 5 + 3 = 8.
int ImageFont::TextWidth(const std::wstring& text) {
    std::int64_t total = 0;
    int previous = 0;
    for (wchar_t ch : text) {
        const int c = static_cast<int>(ch) & 0xFF;
        total += KernedGlyphAdvance(c, previous);
        previous = c;
    }
    return ClampToInt(total);
}

void ImageFont::DrawText(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour, const Rect& clip) {
    DrawTextMeasured(g, x, y, text, colour, clip, nullptr, nullptr);
}

// The rectangles arrive in text order, one for each active layer of a character, even though the
// drawing order follows the buckets. Uninitialized data returns before g is touched.
void ImageFont::DrawTextMeasured(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour,
                                 const Rect& clip, std::vector<Rect>* rects, int* width) {
    CSectionGuard guard(drawLock);
    // Chains left by the previous call would otherwise be drawn again.
    std::fill(std::begin(bucketHead), std::end(bucketHead), -1);
    std::fill(std::begin(bucketTail), std::end(bucketTail), -1);
    if (rects) rects->clear();
    if (!fontData->initialized) {
        if (width) *width = 0;
        return;
    }
    EnsureLayers();
    const bool tinting = g->GetTintImages();
    g->SetTintImages(true);

    int used = 0;
    std::int64_t pen = x;
    const std::uint8_t* map = fontData->charMap;
    for (std::size_t i = 0; i < text.size() && used < kMaxDrawRecords; ++i) {
        const int c = map[static_cast<int>(text[i]) & 0xFF];
        // Looks ahead where KernedGlyphAdvance looks back; both read the same pair entry of the
        // left glyph. The last character has no next one and so gets no kerning.
        const int next = i + 1 < text.size() ? map[static_cast<int>(text[i + 1]) & 0xFF] : 0;
        std::int64_t nextPen = pen;
        bool firstLayer = true;
        for (const auto& active : activeLayers) {
            if (used >= kMaxDrawRecords) break;
            const FontLayer& layer = *active->base;
            const GlyphInfo& glyph = layer.glyphs[c];
            double factor = scale;
            if (layer.pointSize != 0) factor *= static_cast<double>(pointSize) / layer.pointSize;
            std::int64_t px, py, advance, kern = 0;
            const std::int64_t kerning = next != 0 ? std::int64_t{glyph.kerning[next]} + layer.spacing : 0;
            const std::int64_t offsetX = std::int64_t{glyph.offsetX} + layer.offsetX;
            // Distance from the given y up to the glyph's top. With ascent 8, layer offset 2 and y
            // 50 it is 6, so the glyph lands at 44.
            const std::int64_t raise = std::int64_t{layer.ascent} - glyph.offsetY - layer.offsetY;
            if (factor == 1.0) {
                px = pen + offsetX;
                py = y - raise;
                advance = glyph.advance;
                kern = kerning;
            } else {
                px = pen + Trunc(factor * static_cast<double>(offsetX));
                py = y - Trunc(factor * static_cast<double>(raise));
                advance = Trunc(factor * glyph.advance);
                kern = next != 0 ? Trunc(factor * static_cast<double>(kerning)) : 0;
            }
            DrawRecord& r = records[used];
            r.image = active->image.get();
            r.x = ClampToInt(px);
            r.y = ClampToInt(py);
            r.src = active->glyphRects[c];
            r.mode = layer.drawMode;
            // Every term within 0..255 first, so no product or sum overflows.
            const auto tint = [](int mult, int base, int add) {
                const auto byte = [](int v) { return std::clamp(v, 0, 255); };
                return std::min(255, byte(mult) * byte(base) / 255 + byte(add));
            };
            r.colour = Rgba(tint(layer.colourMult.red, colour.red, layer.colourAdd.red),
                            tint(layer.colourMult.green, colour.green, layer.colourAdd.green),
                            tint(layer.colourMult.blue, colour.blue, layer.colourAdd.blue),
                            tint(layer.colourMult.alpha, colour.alpha, layer.colourAdd.alpha));
            r.next = -1;
            // Orders from -128 to 127 keep separate buckets and the rest gather at the ends: 200
            // goes to bucket 255, -200 to bucket 0.
            const auto bucket = std::clamp<std::int64_t>(std::int64_t{glyph.order} + layer.baseOrder + 128, 0, 255);
            if (bucketTail[bucket] < 0)
                bucketHead[bucket] = used;
            else
                records[bucketTail[bucket]].next = used;
            bucketTail[bucket] = used;
            ++used;
            if (rects) rects->push_back(Rect(r.x, r.y, r.src.width, r.src.height));
            const std::int64_t end = pen + advance + kern;
            // The layer reaching furthest moves the pen; the first one is taken as it is, so the
            // pen can also move left.
            if (firstLayer || end > nextPen) nextPen = end;
            firstLayer = false;
        }
        if (used >= kMaxDrawRecords && firstLayer) break;
        pen = nextPen;
    }
    if (width) *width = ClampToInt(pen - x);

    const Rgba previousColour = g->GetColor();
    for (int bucket = 0; bucket < 256; ++bucket) {
        // Higher buckets are drawn later and so lie on top.
        for (int i = bucketHead[bucket]; i >= 0; i = records[i].next) {
            const DrawRecord& r = records[i];
            g->SetColor(r.colour);
            const int oldMode = g->GetDrawMode();
            if (r.mode != -1) g->SetDrawMode(r.mode);
            g->DrawImageSrc(r.image, r.x, r.y, r.src);
            // Restored after each glyph, so a record with mode -1 draws in the caller's mode and
            // not in its neighbour's.
            if (r.mode != -1) g->SetDrawMode(oldMode);
        }
    }
    g->SetColor(previousColour);
    g->SetTintImages(tinting);
}

}  // namespace Pyxa
