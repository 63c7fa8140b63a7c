/*
 * Draws and measures text with FreeType, finding the font file for a face name through fontconfig.
 * A font is opened at one pixel height, and its characters are then loaded on demand into two
 * caches, one of advances for TextWidth and one of coverage bitmaps for Draw. Draw blends those
 * bitmaps into the device context's pixels through a PixelCodec, whatever their format. The font's
 * mutex covers both the FreeType face and the caches, so const calls from several threads take
 * turns.
 */
#include "platform/dd_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ddraw_pixels.h"

namespace platform::ddraw {
namespace {

// The font configuration is shared by the process; its calls are serialised.
std::mutex& FontConfigMutex() {
    static std::mutex mutex;
    return mutex;
}

// The file and face index that best match a face name.
bool FindFace(const std::string& faceName, std::string* file, int* index) {
    std::lock_guard<std::mutex> lock(FontConfigMutex());
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch, which expects a pattern completed by the
    // configuration's rules and defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is the nearest font, not necessarily the one named: a family that isn't installed
    // usually still yields a file.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* path = nullptr;
    int faceIndex = 0;
    // The path belongs to the match pattern, so it is copied into the caller's string before that
    // pattern is destroyed.
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (found) {
        *file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
        *index = faceIndex;
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace

// A rendered glyph: its coverage bitmap, row by row, and where it sits.
struct RenderedGlyph {
    bool loaded = false;  // false: the face has no usable glyph for the character
    int left = 0, top = 0, advance = 0;
    int width = 0, rows = 0;
    // Exactly width x rows bytes with no padding, 0 for untouched and 255 for fully covered.
    std::vector<std::uint8_t> coverage;
};

// Text is drawn every frame: each character is loaded and rendered once.
constexpr size_t kMaxCachedGlyphs = 2048;

struct TextFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // FreeType objects of one font are used by one thread at a time; the
    // caches are guarded with them.
    mutable std::mutex mutex;
    std::unordered_map<wchar_t, int> advances;  // -1: the glyph does not load
    std::unordered_map<wchar_t, RenderedGlyph> rendered;

    int Advance(wchar_t c) {
        const auto found = advances.find(c);
        if (found != advances.end()) return found->second;
        // A full cache is emptied whole rather than entry by entry; characters still in use are
        // simply loaded again.
        if (advances.size() >= kMaxCachedGlyphs) advances.clear();
        int advance = -1;
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) == 0) {
            // Advances come in 64ths of a pixel: 640 >> 6 = 10 pixels.
            advance = static_cast<int>(face->glyph->advance.x >> 6);
        }
        advances.emplace(c, advance);
        return advance;
    }

    // The reference points into the cache and holds until a later call empties it, so the caller
    // must finish with one glyph, under the mutex, before asking for the next. A character that
    // fails to load is cached too, with loaded false, and is not tried again on each draw.
    const RenderedGlyph& Render(wchar_t c) {
        const auto found = rendered.find(c);
        if (found != rendered.end()) return found->second;
        if (rendered.size() >= kMaxCachedGlyphs) rendered.clear();
        RenderedGlyph glyph;
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.loaded = true;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.advance = static_cast<int>(slot->advance.x >> 6);
            glyph.width = static_cast<int>(bitmap.width);
            glyph.rows = static_cast<int>(bitmap.rows);
            glyph.coverage.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.rows));
            // FreeType's rows may be padded to its pitch, so they are packed one by one. A space
            // has no rows and skips the loop, yet stays loaded with its advance.
            for (int row = 0; row < glyph.rows; ++row) {
                const std::uint8_t* from =
                    bitmap.buffer + static_cast<size_t>(row) * static_cast<size_t>(std::abs(bitmap.pitch));
                std::copy(from, from + glyph.width, glyph.coverage.begin() + row * glyph.width);
            }
        }
        return rendered.emplace(c, std::move(glyph)).first->second;
    }

    ~Impl() {
        // The face goes first: FT_Done_FreeType also destroys the faces still open in the library,
        // and would leave this one dangling. The null checks serve a font whose opening stopped
        // halfway.
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

TextFont::TextFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    const FT_Size_Metrics& metrics = impl_->face->size->metrics;
    // Both are rounded up to whole pixels from 64ths: an ascender of 600 (9.4 pixels) gives 663 >>
    // 6 = 10. The descender is negative below the baseline, so it is negated first. These metrics
    // exist only once OpenFace has set the size.
    ascent_ = static_cast<int>((metrics.ascender + 63) >> 6);
    descent_ = static_cast<int>((-metrics.descender + 63) >> 6);
}

// Defined here because destroying the unique_ptr needs the complete Impl.
TextFont::~TextFont() = default;

std::unique_ptr<TextFont> TextFont::Open(const std::string& faceName, int pixelHeight) {
    if (pixelHeight <= 0) return nullptr;
    std::string file;
    int index = 0;
    if (!FindFace(faceName, &file, &index)) return nullptr;
    return OpenFace(file, index, pixelHeight);
}

std::unique_ptr<TextFont> TextFont::OpenFile(const std::string& file, int pixelHeight) {
    if (pixelHeight <= 0) return nullptr;
    return OpenFace(file, 0, pixelHeight);
}

std::unique_ptr<TextFont> TextFont::OpenFace(const std::string& file, int index, int pixelHeight) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) return nullptr;
    if (FT_New_Face(impl->library, file.c_str(), index, &impl->face) != 0) return nullptr;
    // A width of 0 means the same as the height. On this or an earlier failure, impl's destructor
    // releases whatever was already opened.
    if (FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) return nullptr;
    return std::unique_ptr<TextFont>(new TextFont(std::move(impl)));
}

int TextFont::TextWidth(const std::wstring& text) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    int width = 0;
    for (wchar_t c : text) {
        const int advance = impl_->Advance(c);
        // Characters that don't load (-1) add nothing, just as Draw skips them without moving the
        // pen.
        if (advance >= 0) width += advance;
    }
    return width;
}

void TextFont::Draw(HDC dc, int x, int y, const std::wstring& text, std::uint32_t colour, const RECT* clip) const {
    if (dc == nullptr || dc->pixels == nullptr) return;
    RECT area{0, 0, dc->width, dc->height};
    if (clip != nullptr) {
        // The clip can only shrink the area. Right and bottom are exclusive, and rectangles that
        // don't meet give an empty or inverted area, caught just below.
        area = RECT{std::max(area.left, clip->left), std::max(area.top, clip->top),
                    std::min(area.right, clip->right), std::min(area.bottom, clip->bottom)};
    }
    if (area.right <= area.left || area.bottom <= area.top) return;
    const PixelCodec codec(dc->format);
    const int bytes = codec.BytesPerPixel();
    const std::uint32_t ink[3] = {(colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu};

    std::lock_guard<std::mutex> lock(impl_->mutex);
    int penX = x;
    for (wchar_t c : text) {
        const RenderedGlyph& glyph = impl_->Render(c);
        if (!glyph.loaded) continue;
        const int left = penX + glyph.left;
        // y is the top of the line, and the baseline lies ascent_ below it. With y = 10, ascent_ =
        // 12 and glyph.top = 9, the bitmap starts at row 13.
        const int top = y + ascent_ - glyph.top;
        for (int row = 0; row < glyph.rows; ++row) {
            const int py = top + row;
            // Rows above the area are skipped before py is cast to size_t, where a negative value
            // would become huge.
            if (py < area.top || py >= area.bottom) continue;
            std::uint8_t* line = dc->pixels + static_cast<size_t>(py) * static_cast<size_t>(dc->pitch);
            const std::uint8_t* cover =
                glyph.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(glyph.width);
            for (int col = 0; col < glyph.width; ++col) {
                const int px = left + col;
                if (px < area.left || px >= area.right) continue;
                const std::uint32_t coverage = cover[col];
                if (coverage == 0) continue;
                std::uint8_t* at = line + static_cast<size_t>(px) * static_cast<size_t>(bytes);
                const std::uint32_t under = codec.ToArgb(codec.Read(at));
                const std::uint32_t old[3] = {(under >> 16) & 0xFFu, (under >> 8) & 0xFFu, under & 0xFFu};
                std::uint32_t mixed = 0;
                for (int i = 0; i < 3; ++i) {
                    // A weighted mean of ink and background: ink 200 over 100 at coverage 51 gives
                    // (10200 + 20400) / 255 = 120. Red goes in first, so the shifts leave it in
                    // bits 16 to 23.
                    mixed = (mixed << 8) | ((ink[i] * coverage + old[i] * (255 - coverage)) / 255);
                }
                codec.Write(at, codec.FromArgb(mixed));
            }
        }
        // The pen moves even when the whole glyph was clipped, so a clip never shifts the
        // characters after it.
        penX += glyph.advance;
    }
}

}  // namespace platform::ddraw
