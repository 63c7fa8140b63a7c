/*
 * Loads a left, centre and right picture for each look of a button and composes them into one
 * strip with a row per look, which the base button then takes over. The number of looks comes from
 * the style flags, so Create stores the flags before it loads the parts and calls SetWidth. The
 * parts stay loaded, so a later SetWidth rebuilds the strip without reading the images again.
 */
#include "engine/widgets/sizeable_button.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Trimmed(const std::string& s) {
    const char* blanks = " \t\r\n";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::string PartName(const std::string& base, const char* kind, int look, const std::string& ext) {
    return base + "_" + kind + "_" + std::to_string(look) + "." + ext;
}

// The cap keeps the loops below inside the part arrays, whatever count the flags give.
int UsedLooks(int flags) { return std::min(KrButton::TileCount(flags), KrSizeableButton::kMaxStates); }

}  // namespace

KrSizeableButton::KrSizeableButton(const std::string& name) : KrButton(name) {
    for (Parts* parts : {&left_, &center_, &right_})
        for (auto& part : *parts) part = std::make_unique<KrOverlay>(kBackLayer);
}

void KrSizeableButton::Create(const std::string& imageName, int width, int flags) {
    // The first dot splits the name: "a.b.png" gives base "a" and extension "b.png".
    const auto dot = imageName.find('.');
    const std::string base = Trimmed(imageName.substr(0, dot));
    std::string ext = dot == std::string::npos ? std::string() : imageName.substr(dot + 1);
    if (ext.empty()) ext = "png";
    styleFlags = flags;
    for (int i = 0; i < UsedLooks(flags); ++i) {
        const size_t k = static_cast<size_t>(i);
        left_[k]->LoadImage(PartName(base, "left", i + 1, ext));
        center_[k]->LoadImage(PartName(base, "center", i + 1, ext));
        right_[k]->LoadImage(PartName(base, "right", i + 1, ext));
    }
    SetWidth(width);
}

void KrSizeableButton::SetWidth(int width) {
    const int looks = UsedLooks(styleFlags);
    // The first look's sizes lay out every row, so the other looks need pictures of the same size.
    const int l = left_[0]->GetImageWidth();
    const int c = center_[0]->GetImageWidth();
    const int r = right_[0]->GetImageWidth();
    const int h = left_[0]->GetImageHeight();
    const int middle = width - l - r;
    // Rounds up to whole pieces: width 100 with ends of 10 and a centre of 30 leaves 80, so (80 +
    // 29) / 30 = 3 pieces and a strip 110 wide.
    const int pieces = middle > 0 && c > 0 ? (middle + c - 1) / c : 0;
    const int stripWidth = l + pieces * c + r;
    // With nothing to compose, the button keeps the strip it has.
    if (stripWidth <= 0 || h <= 0) return;

    KrTiledOverlay strip(kBackLayer);
    strip.CreateStrip(stripWidth, looks, h);
    for (int i = 0; i < looks; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int y = i * h;
        KrOverlay::ComposeAt(KrRect{0, 0, l, h}, 0, y, strip, *left_[k], 0);
        for (int j = 0; j < pieces; ++j) KrOverlay::ComposeAt(KrRect{0, 0, c, h}, l + j * c, y, strip, *center_[k], 0);
        KrOverlay::ComposeAt(KrRect{0, 0, r, h}, l + pieces * c, y, strip, *right_[k], 0);
    }
    if (strip.GetColumns() == 1) TakeStrip(strip, looks);
}

void KrSizeableButton::CopyFrom(KrSizeableButton& button) {
    KrButton::CopyFrom(button);
    for (int i = 0; i < UsedLooks(styleFlags); ++i) {
        const size_t k = static_cast<size_t>(i);
        left_[k]->CopyAttributes(*button.left_[k]);
        center_[k]->CopyAttributes(*button.center_[k]);
        right_[k]->CopyAttributes(*button.right_[k]);
    }
}
