// Font construction, loading, settings and the glyph table.

#include "engine/text/kr_font.h"

#include <algorithm>

#include "framework/graphics/dd_image.h"

// The table must not start as zeros, because HasGlyph accepts an all-zero rectangle as a glyph of
// no width.
KrFont::Metrics::Metrics() { std::fill(std::begin(glyphs), std::end(glyphs), kNoGlyph); }

KrFont::KrFont() : KrOverlay(kBackLayer), metrics_(new Metrics) { SetScrollsWithPlane(false); }

KrFont::KrFont(const KrFont& other) : KrOverlay(other), metrics_(other.metrics_) {
    SetScrollsWithPlane(false);
    // CopySettings leaves out the clip and the screen bound, so both are copied separately below.
    CopySettings(other);
    fontClip_ = other.fontClip_;
    screenBound_ = other.screenBound_;
}

KrFont::~KrFont() { metrics_.Reset(); }

void KrFont::DefineGlyphs(const std::string&) {}

void KrFont::CopySettings(const KrFont& other) {
    metrics_ = other.metrics_;
    thickness_ = other.thickness_;
    spacing_ = other.spacing_;
    kerningOn_ = other.kerningOn_;
    tabStopCount_ = other.tabStopCount_;
    std::copy(std::begin(other.tabStops_), std::end(other.tabStops_), std::begin(tabStops_));
}

void KrFont::TakeFont(const KrFont& source) {
    CopyAttributes(source);
    CopySettings(source);
    fontClip_ = source.fontClip_;
}

void KrFont::SetTabStops(const std::vector<TabStop>& stops) {
    tabStopCount_ = static_cast<std::int32_t>(std::min<std::size_t>(stops.size(), kMaxTabStops));
    for (int i = 0; i < tabStopCount_; ++i) tabStops_[i] = stops[static_cast<std::size_t>(i)];
}

// Zero width still counts as a glyph, which a narrow blank can have. kNoGlyph fails because its
// right, -1, lies below its left, 1.
bool KrFont::HasGlyph(unsigned char c) const {
    const KrRect& g = metrics_->glyphs[c];
    return g.right >= g.left && g.bottom >= g.top;
}

bool KrFont::HasCharacter(char c) const { return metrics_->characters.find(c) != std::string::npos; }

bool KrFont::Create(const std::string& colourName, const std::string& alphaName, const std::string& characters,
                    bool mono) {
    // Copies may share the old metrics, so they are replaced rather than rewritten. This has to
    // come before the reference m is taken.
    if (HasImage()) metrics_ = new Metrics;
    const bool loaded = LoadImage(colourName, alphaName);
    Metrics& m = *metrics_;
    // The metrics may be the same object as before, so kerning measured from earlier glyphs has to
    // go.
    m.kerning.clear();
    m.characters = characters;
    const int rows = 1 + static_cast<int>(std::count(characters.begin(), characters.end(), '\n'));
    const int marker = HasMarkerRows() ? 1 : 0;
    // Must be set before DefineGlyphs, which cuts the rows by it. A picture 42 high with two rows
    // and marker rows gives (42 - 2) / 2 = 20, and a picture that is too low gives 0.
    m.lineHeight = std::max(0, (GetImageHeight() - rows * marker) / rows);
    std::fill(std::begin(m.glyphs), std::end(m.glyphs), kNoGlyph);
    m.missing.clear();
    if (GetImage() != nullptr && !IsImageMissing()) DefineGlyphs(characters);

    m.widestGlyph = 0;
    for (unsigned c = 0; c < 256; ++c) {
        if (HasGlyph(static_cast<unsigned char>(c)))
            m.widestGlyph = std::max(m.widestGlyph, m.glyphs[c].right - m.glyphs[c].left);
    }
    for (char c : characters) {
        // "\n" only separates rows and has no glyph, so it isn't reported as missing.
        if (c != '\n' && !HasGlyph(static_cast<unsigned char>(c))) m.missing.push_back(c);
    }
    m.mono = mono;
    return loaded && m.missing.empty();
}

bool KrFont::LoadFont(const std::string& characters, const std::string& imageName) {
    return Create(imageName, std::string(), characters, false);
}

bool KrFont::LoadMonoFont(const std::string& characters, const std::string& imageName) {
    const bool ok = Create(std::string(), imageName, characters, true);
    // A newly loaded picture doesn't carry the tint yet, so the font's current colour is applied
    // again. Only KrMonoFont has a colour, hence the cast.
    if (auto* mono = dynamic_cast<KrMonoFont*>(this)) mono->SetColour(mono->GetColour());
    return ok;
}

KrMonoFont::KrMonoFont(const KrMonoFont& other) : KrTransparentFont(other), colour_(other.colour_) {
    // Tinting works on the pixels, so a copy that shared the picture would
    // recolour the original too: the copy takes a picture of its own.
    Pyxa::DDImage* picture = other.GetImage();
    if (picture == nullptr || picture->GetBits() == nullptr) return;
    // Read before the picture is replaced and applied again afterwards, so a copy that starts out
    // disabled also ends up disabled.
    const bool enabled = IsEnabled();
    AttachNewImage();
    CopyImageFrom(other);
    if (!enabled) Disable();
}

void KrMonoFont::SetColour(std::uint32_t rgb) {
    // Drops anything above the 24 colour bits. The swap below then turns 0x112233 into 0x332211
    // for Fill, while GetColour still answers 0x112233. Without an image the colour is just kept
    // for a later LoadMonoFont.
    colour_ = rgb & 0xFFFFFF;
    // Fill takes red in the low byte.
    if (HasImage())
        Fill(((colour_ >> 16) & 0xFF) | (colour_ & 0xFF00) | ((colour_ & 0xFF) << 16));
}
