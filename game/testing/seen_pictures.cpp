/*
 * Measures how much of each picture on the screen is left visible and what hides the rest.
 * SeenPictures lists the enabled overlays in drawing order, then goes over that list twice: the
 * first pass notes the last covering thing at each pixel, the second compares each picture's
 * opaque pixels with those notes. Pictures are read through AlphaReader; a dialog beneath the open
 * one is measured by drawing the game with and without it.
 */
#include "game/testing/seen_pictures.h"

#include <algorithm>
#include <map>
#include <typeinfo>

#include "engine/overlays/engine_host.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/member_draw_overlay.h"
#include "engine/overlays/overlay_listing.h"
#include "engine/overlays/tiled_overlay.h"
#include "engine/sprites/sprite.h"
#include "engine/text/text_box.h"
#include "engine/widgets/dx_dialog.h"
#include "engine/widgets/edit_control.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/dd_image.h"

namespace game_testing {

namespace {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

// A thing drawn, in drawing order: a picture, or what a dialog under the
// open one draws (a mask of the pixels it changes).
struct Drawn {
    // Not owned. When picture is false only the changed mask is used for covering; otherwise the
    // mask stays empty.
    KrOverlay* overlay = nullptr;
    bool dialogPiece = false;
    bool underDialog = false;
    bool picture = true;
    std::vector<bool> changed;  // a dialog drawn as a whole: the pixels it changes
};

KrDxDialog* FocusedDialog(GameHarness& game) {
    const auto& manager = game.App().widgetManager;
    // Also null when the focus is on a widget that is not a dialog.
    return manager == nullptr ? nullptr : dynamic_cast<KrDxDialog*>(manager->focusWidget);
}

// The engine's own picture classes: they draw their image and nothing else,
// so one without an image draws nothing.
bool PlainPicture(const KrOverlay& o) {
    // Compares exact types, so a class derived from one of these does not count: it may draw more
    // than its image.
    const std::type_info& t = typeid(o);
    return t == typeid(KrOverlay) || t == typeid(KrTiledOverlay) || t == typeid(KrSprite);
}

std::vector<bool> ChangedPixels(const Frame& with, const Frame& without) {
    std::vector<bool> changed(static_cast<std::size_t>(kScreenW) * kScreenH, false);
    // Pixels outside the first frame stay false. The second frame must be at least as large, and
    // the top byte is masked off so that only colour counts.
    for (int y = 0; y < std::min(kScreenH, with.height); ++y)
        for (int x = 0; x < std::min(kScreenW, with.width); ++x)
            changed[static_cast<std::size_t>(y) * kScreenW + x] = (with.At(x, y) & 0xFFFFFFu) != (without.At(x, y) & 0xFFFFFFu);
    return changed;
}

}  // namespace

namespace {

// Reads what an overlay draws at screen pixels, set up once per overlay.
class AlphaReader {
public:
    // Copies the overlay's state once and borrows the image's pixels, so a reader must not outlive
    // the image or a change to the overlay. Without pixels bits_ stays null and At answers 0
    // everywhere.
    explicit AlphaReader(KrOverlay& o) : rect_(o.GetRect()), src_(o.GetSourceRect()) {
        Pyxa::DDImage* image = o.GetImage();
        if (image == nullptr || image->GetBits() == nullptr) return;
        bits_ = image->GetBits();
        width_ = image->GetWidth();
        height_ = image->GetHeight();
        // Starts wide enough to cut nothing; the overlay's own clip replaces it, and the visible
        // area can then only narrow it.
        clip_ = KrRect{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
        if (o.HasOwnClip()) clip_ = o.GetClipRect();
        if (o.ClipsToVisibleArea()) {
            const KrRect v = GetEngineHost().VisibleArea();
            clip_ = KrRect{std::max(clip_.left, v.left), std::max(clip_.top, v.top), std::min(clip_.right, v.right),
                           std::min(clip_.bottom, v.bottom)};
        }
        mirrored_ = o.IsMirrored();
        withAlpha_ = o.HasTransparency();
        tintAlpha_ = static_cast<int>(o.GetTint() >> 24);
    }
    int At(int x, int y) const {
        if (bits_ == nullptr || x < rect_.left || y < rect_.top || x >= rect_.right || y >= rect_.bottom) return 0;
        if (x < clip_.left || y < clip_.top || x >= clip_.right || y >= clip_.bottom) return 0;
        const int sw = src_.right - src_.left, sh = src_.bottom - src_.top;
        const int w = rect_.right - rect_.left, h = rect_.bottom - rect_.top;
        if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return 0;
        // Scales the screen offset to the source: 50 source pixels drawn 100 wide map offset 99 to
        // 99 * 50 / 100 = 49. The product is taken in long long so it cannot overflow an int.
        const int u = static_cast<int>(static_cast<long long>(x - rect_.left) * sw / w);
        const int v = static_cast<int>(static_cast<long long>(y - rect_.top) * sh / h);
        // Mirrored, a source from 0 to 50 is read from column 49 down.
        const int column = mirrored_ ? src_.right - 1 - u : src_.left + u;
        const int row = src_.top + v;
        if (column < 0 || row < 0 || column >= width_ || row >= height_) return 0;
        // An overlay without transparency counts as 255 whatever its pixels hold. The tint then
        // scales the result: 128 with a tint alpha of 128 gives 64.
        const int alpha = withAlpha_ ? static_cast<int>(bits_[static_cast<std::size_t>(row) * width_ + column] >> 24) : 255;
        return alpha * tintAlpha_ / 255;
    }

private:
    KrRect rect_;
    KrRect src_;
    KrRect clip_{};
    const std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool mirrored_ = false;
    bool withAlpha_ = true;
    int tintAlpha_ = 255;
};

// A panel stands on another when it lies inside it, give or take a few
// pixels (buttons on their holder).
constexpr int kStandsOnMargin = 8;
bool Within(const KrRect& inner, const KrRect& outer) {
    return inner.left >= outer.left - kStandsOnMargin && inner.top >= outer.top - kStandsOnMargin &&
           inner.right <= outer.right + kStandsOnMargin && inner.bottom <= outer.bottom + kStandsOnMargin;
}

// Text boxes and edit fields draw their text; their picture is a canvas.
bool Text(KrOverlay& o) {
    return dynamic_cast<KrTextBox*>(&o) != nullptr || dynamic_cast<KrEditControl*>(&o) != nullptr ||
           dynamic_cast<KrDxDialog::TEXT_OVERLAY*>(&o) != nullptr;
}

}  // namespace

// Sets up a reader on each call; to go over many pixels, keep one reader as SeenPictures does.
int DrawnAlpha(KrOverlay& o, int x, int y) { return AlphaReader(o).At(x, y); }

// Returns the pictures in drawing order, each pointing to its live overlay. May draw extra frames
// of the game on the way.
std::vector<SeenPicture> SeenPictures(GameHarness& game) {
    KrDxDialog* dialog = FocusedDialog(game);
    // The open dialog is the one drawn last.
    KrOverlay* dialogDrawer = nullptr;
    const std::vector<KrOverlay*> order = ShownOverlaysInDrawOrder();
    for (KrOverlay* o : order)
        if (o->IsEnabled() && dynamic_cast<KrMbrCallOnDraw<KrDxDialog>*>(o) != nullptr) dialogDrawer = o;
    // With no dialog focused none counts as open, so nothing is marked as under one.
    if (dialog == nullptr) dialogDrawer = nullptr;
    std::vector<Drawn> drawn;
    // Holds until the loop reaches the open dialog, so whatever is drawn before it is marked as
    // under it.
    bool under = dialogDrawer != nullptr;
    for (KrOverlay* o : order) {
        if (!o->IsEnabled()) continue;
        if (o == dialogDrawer) {
            under = false;
            // The dialog cannot be null here, since dialogDrawer was cleared without one. Its
            // children take its place in the order.
            for (KrOverlay* child : dialog->Children()) {
                if (!child->IsEnabled() || Text(*child)) continue;
                drawn.push_back(Drawn{child, true, false, true, {}});
            }
            continue;
        }
        if (dynamic_cast<KrMbrCallOnDraw<KrDxDialog>*>(o) != nullptr) {
            // A dialog under the open one: what its drawing changes covers.
            const Frame with = game.DrawFrame();
            // Only enabled overlays get this far, so enabling it again afterwards restores its
            // state.
            o->Disable();
            const Frame without = game.DrawFrame();
            o->Enable();
            drawn.push_back(Drawn{o, false, under, false, ChangedPixels(with, without)});
            continue;
        }
        if (Text(*o)) continue;
        // A plain picture without an image is still listed, with no opaque pixels; another class
        // without one is left out.
        if (o->GetImage() != nullptr || PlainPicture(*o)) drawn.push_back(Drawn{o, false, under, true, {}});
    }
    // The last thing drawn over each pixel with a covering pixel (index + 1).
    std::vector<int> top(static_cast<std::size_t>(kScreenW) * kScreenH, 0);
    std::vector<SeenPicture> pictures;
    std::vector<std::vector<std::pair<int, int>>> opaquePixels;  // on the screen
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Drawn& d = drawn[i];
        const int index = static_cast<int>(i) + 1;
        if (!d.picture) {
            // A dialog measured as a whole covers others but gets no entry in pictures, so the two
            // lists can differ in length.
            for (std::size_t p = 0; p < d.changed.size(); ++p)
                if (d.changed[p]) top[p] = index;
            continue;
        }
        KrOverlay& o = *d.overlay;
        SeenPicture seen;
        seen.overlay = &o;
        seen.dialogPiece = d.dialogPiece;
        seen.underDialog = d.underDialog;
        seen.rect = o.GetRect();
        std::vector<std::pair<int, int>> on;
        // An additive picture lets what is beneath show through, so it is measured but never hides
        // anything.
        const bool covers = !o.IsAdditive();
        const AlphaReader reader(o);
        if (o.GetImage() != nullptr)
            for (int y = seen.rect.top; y < seen.rect.bottom; ++y)
                for (int x = seen.rect.left; x < seen.rect.right; ++x) {
                    const int alpha = reader.At(x, y);
                    if (alpha < kOpaqueAlpha) continue;
                    ++seen.opaque;
                    // Counted, but kept out of the list because top has no element for it.
                    if (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH) {
                        ++seen.offScreen;
                        continue;
                    }
                    on.emplace_back(x, y);
                    if (covers && alpha >= kCoveringAlpha) top[static_cast<std::size_t>(y) * kScreenW + x] = index;
                }
        pictures.push_back(seen);
        opaquePixels.push_back(std::move(on));
    }
    // Seen: no later covering pixel over it.
    std::size_t k = 0;
    // Needs the finished top, hence a second pass. k counts pictures only, while i counts
    // everything drawn.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (!drawn[i].picture) continue;
        SeenPicture& seen = pictures[k];
        const int index = static_cast<int>(i) + 1;
        std::map<int, int> coverers;
        for (const auto& [x, y] : opaquePixels[k]) {
            const int over = top[static_cast<std::size_t>(y) * kScreenW + x];
            // For index 3, a 3 is the picture itself and a 1 something beneath it, left there when
            // this picture did not cover the pixel. A 5 was drawn later and hides it.
            if (over <= index)
                ++seen.seen;
            else
                ++coverers[over];
        }
        for (const auto& [over, n] : coverers) {
            const KrOverlay* cover = drawn[static_cast<std::size_t>(over - 1)].overlay;
            // A picture lying inside this one is treated as standing on it, so its pixels count as
            // framed and not as covered. A dialog's mask never does.
            if (drawn[static_cast<std::size_t>(over - 1)].picture && Within(cover->GetRect(), seen.rect)) {
                seen.framed += n;
                continue;
            }
            // Keeps the largest single coverer, not the sum. The map runs in drawing order, so on
            // a tie the one drawn earlier stays.
            if (n > seen.coveredByPixels) {
                seen.coveredByPixels = n;
                seen.coveredBy = drawn[static_cast<std::size_t>(over - 1)].overlay;
            }
        }
        ++k;
    }
    return pictures;
}

}  // namespace game_testing
