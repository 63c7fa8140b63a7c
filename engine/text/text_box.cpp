// Text boxes: layout of the text into tagged lines and drawing them.

#include "engine/text/text_box.h"

#include <algorithm>
#include <cctype>

#include "engine/overlays/engine_host.h"

namespace {

constexpr std::string_view kCentreTag = "[CENTER]";
constexpr std::string_view kRightTag = "[RIGHT]";
constexpr std::string_view kJustifyTag = "[JUSTIFY]";

// Needs no length check, since substr stops at the end of a shorter text and the comparison then
// fails.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool StartsWithAnyCase(std::string_view s, std::string_view prefix) {
    // std::equal reads as many characters from s as the prefix has, so a shorter s must be turned
    // away first.
    if (s.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
}

}  // namespace

KrTextBox::KrTextBox() : KrOverlay(kBackLayer) {}

// The copy shares the other box's holder in ownFont_ until SetTextColour separates them. The lines
// are taken over as laid out, so no new layout is needed.
KrTextBox::KrTextBox(const KrTextBox& other)
    : KrOverlay(other),
      text_(other.text_),
      font_(other.font_),
      ownFont_(other.ownFont_),
      lineGap_(other.lineGap_),
      visible_(other.visible_),
      wrap_(other.wrap_),
      centreAll_(other.centreAll_),
      centreVertically_(other.centreVertically_),
      lines_(other.lines_) {
    ClipFontToBox();
}

KrTextBox::~KrTextBox() {
    lines_.clear();
    ownFont_.Reset();
}

void KrTextBox::ClipFontToBox() { font_.SetFontClip(GetRect()); }

// The image comes first because the clip is taken from the box's rectangle. The clip is set last,
// so copying the font's settings cannot override it.
void KrTextBox::Create(int width, int height, const KrFont& font) {
    CreateImage(width, height);
    font_.CopyAttributes(font);
    font_.CopySettings(font);
    ClipFontToBox();
}

// The box gets a font with its own copy of the picture, so a later SetTextColour does not tint the
// caller's font.
void KrTextBox::CreateWithOwnFont(int width, int height, const KrMonoFont& font) {
    auto* own = new KrMonoFont;
    ownFont_ = new FontHolder(own);
    if (font.GetImage() != nullptr) own->CopyImageFrom(font);
    own->CopySettings(font);
    own->SetColour(font.GetColour());
    Create(width, height, *own);
}

// Does nothing for a box without a font of its own. If copies of the box share that font, this box
// first makes a separate one, so the others keep their colour.
void KrTextBox::SetTextColour(std::uint32_t rgb) {
    if (!ownFont_ || ownFont_->Get() == nullptr) return;
    if (ownFont_->RefCount() > 1) {
        // A reference into the current holder, so everything needed from it is read before
        // ownFont_ is given the new holder below.
        const KrMonoFont& shared = **ownFont_;
        auto* own = new KrMonoFont;
        if (shared.GetImage() != nullptr) own->CopyImageFrom(shared);
        own->CopySettings(shared);
        own->SetColour(shared.GetColour());
        ownFont_ = new FontHolder(own);
        const KrRect clip = font_.GetFontClip();
        font_.CopyAttributes(*own);
        font_.CopySettings(*own);
        font_.SetFontClip(clip);
    }
    (*ownFont_)->SetColour(rgb);
}

void KrTextBox::SetText(const char* text) {
    if (text == nullptr) {
        text_.clear();
        lines_.clear();
        return;
    }
    // An unchanged text is not laid out again, so lines_ stays as it is, including paragraphs that
    // DrawLine has already broken up.
    if (text_ == text) return;
    text_ = text;
    Layout();
}

void KrTextBox::Layout() {
    ++layoutCount_;
    lines_.clear();
    if (wrap_) {
        const KrRect r = GetRect();
        font_.WrapLines(text_, lines_, r.left, r.top, r.right, r.bottom);
        if (centreAll_) {
            for (std::string& line : lines_) line.insert(0, kCentreTag);
        }
        return;
    }
    // Empty lines are kept, but a final line break adds none: "a\n\nb\n" gives "a", an empty line
    // and "b".
    std::size_t start = 0;
    while (start < text_.size()) {
        std::size_t end = text_.find('\n', start);
        if (end == std::string::npos) end = text_.size();
        std::string line = text_.substr(start, end - start);
        start = end + 1;
        if (centreAll_) {
            // Centring overrides the line's own alignment: "[RIGHT]abc" loses its tag here and
            // becomes "[CENTER]abc" below.
            if (StartsWithAnyCase(line, kRightTag) || StartsWithAnyCase(line, kJustifyTag))
                line.erase(0, line.find(']') + 1);
            if (!StartsWithAnyCase(line, kCentreTag)) line.insert(0, kCentreTag);
        }
        lines_.push_back(std::move(line));
    }
}

void KrTextBox::Draw(Pyxa::Graphics& g) { DrawLines(g); }

bool KrTextBox::DrawLines(Pyxa::Graphics& g) {
    const KrRect box = GetRect();
    int y = box.top;
    if (centreVertically_) {
        // Each line counts with its gap: two lines of 3 + 1 in a box 20 high leave 12, so drawing
        // starts 6 lower. Without room to spare it starts at the top.
        const int free = (box.bottom - box.top) -
                         (font_.GetLineHeight() + lineGap_) * static_cast<int>(lines_.size());
        if (free > 0) y += free / 2;
    }
    // The loop has no increment of its own because DrawLine moves i, by one line or by all the
    // lines a justified paragraph was broken into.
    for (std::size_t i = 0; i < lines_.size();) y = DrawLine(g, y, i);
    const KrRect drawn{box.left, box.top, font_.GetFontClip().right, y};
    KrRect inside;
    visible_ = Kr::RectIntersection(drawn, GetEngineHost().GameArea(), &inside);
    return visible_;
}

int KrTextBox::DrawLine(Pyxa::Graphics& g, int y, std::size_t& index) {
    const int step = font_.GetLineHeight() + lineGap_;
    const std::string_view line = lines_[index];
    if (StartsWith(line, kJustifyTag)) {
        // Copied because line is a view into lines_[index], which is erased below.
        const std::string paragraph(line.substr(kJustifyTag.size()));
        const KrRect clip = font_.GetFontClip();
        std::vector<std::string> broken;
        const int count = font_.BreakJustified(broken, &g, paragraph, KrRect{clip.left, y, clip.right, clip.bottom},
                                               lineGap_);
        // The broken lines take the tagged line's place; this draw has
        // already shown them, so the walk goes on after them.
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), broken.begin(), broken.end());
        // The tagged line is gone, so adding the size leads to the line that followed it. Even
        // with no broken lines the loop in DrawLines gets nearer its end.
        index += broken.size();
        return y + count * step;
    }
    if (StartsWith(line, kCentreTag)) {
        // For a centred line x is the middle of the text, for a right-aligned one its end, so the
        // box's scaled width is halved or added whole.
        font_.DrawAt(GetX() + ScaledWidth() / 2, y, &g, line.substr(kCentreTag.size()), KrFont::kCentre);
    } else if (StartsWith(line, kRightTag)) {
        font_.DrawAt(GetX() + ScaledWidth(), y, &g, line.substr(kRightTag.size()), KrFont::kRight);
    } else {
        font_.DrawAt(GetX(), y, &g, line, KrFont::kLeft);
    }
    ++index;
    return y + step;
}

// The clip is a copy of the box's rectangle and would stay at the old place if it were not set
// again after a move.
void KrTextBox::OnMove(int, int) { ClipFontToBox(); }

void KrTextBox::SetTransparency(int percent) {
    // Values outside 0 to 100 are ignored, so box and font both keep their previous setting and
    // stay in step.
    if (percent < 0 || percent > 100) return;
    KrOverlay::SetTransparency(percent);
    font_.SetTransparency(percent);
}
