/*
 * Checks a running game's screens for what is drawn, where it stands and how well it reads, and
 * keeps a record of each. Take lists the shown overlays and the focused dialog's pieces, draws one
 * frame of the untouched screen, then runs the checks, which add findings and go on. Many checks
 * learn what a piece contributes by hiding it, drawing again and comparing the two frames, then
 * putting the piece back. Marks turn pieces into masks of screen pixels, and the rules compare
 * those masks. The listing and the contact sheet are built from what earlier Take calls gathered,
 * so they come last.
 */
#include "game/testing/screen_inventory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <typeinfo>

#include <cxxabi.h>

#include "engine/text/text_box.h"
#include "engine/widgets/dx_dialog.h"
#include "engine/widgets/kr_button.h"
#include "engine/widgets/kr_font_button.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/overlay_listing.h"
#include "engine/overlays/tiled_overlay.h"
#include "engine/sprites/sprite.h"
#include "framework/app/widget_manager.h"
#include "framework/assets/image_lib.h"
#include "framework/graphics/dd_image.h"
#include "game/testing/seen_pictures.h"

namespace game_testing {

namespace {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
// The contact sheet's pictures: a quarter of the screen each, five a row.
constexpr int kThumbW = kScreenW / 4;
// The divisor is tied to WritePicture, which steps four pixels of the frame for each pixel of the
// small copy; changing one needs the other changed too.
constexpr int kThumbH = kScreenH / 4;
constexpr int kSheetColumns = 5;
constexpr int kSheetGap = 4;

std::string Describe(const KrRect& r) {
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ") - (" << r.right << ", " << r.bottom << ")";
    return out.str();
}

// Right and bottom are the first column and row outside a rectangle, here and in the loops below,
// so (0, 0) - (800, 600) is inside and a right edge of 801 is not.
bool Inside(const KrRect& r) { return r.left >= 0 && r.top >= 0 && r.right <= kScreenW && r.bottom <= kScreenH; }

// Touching an edge is not enough: a rectangle with right 0 or left 800 has no pixel on the screen.
bool Overlaps(const KrRect& r) { return r.right > 0 && r.bottom > 0 && r.left < kScreenW && r.top < kScreenH; }

bool Empty(const KrRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The screen rectangle a dialog's text line covers: its position is its
// left edge, right edge or centre by the alignment; a wrapped line fills its
// rectangle, relative to the position.
KrRect TextRect(const KrDxDialog::TEXT_OVERLAY& line) {
    const int x = line.GetX(), y = line.GetY();
    const int w = line.ScaledWidth(), h = line.ScaledHeight();
    // The wrapped case comes first because the line's own width and its alignment play no part in
    // it.
    if (line.wrapped) return KrRect{x + line.wrapRect.left, y + line.wrapRect.top, x + line.wrapRect.right,
                                    y + line.wrapRect.bottom};
    // The right edge is the left edge plus the full width, so an odd width loses no pixel to the
    // halving: a width of 5 at x 100 covers 98 to 103.
    if (line.alignment == KrFont::kCentre) return KrRect{x - w / 2, y, x - w / 2 + w, y + h};
    if (line.alignment == KrFont::kRight) return KrRect{x - w, y, x, y + h};
    return KrRect{x, y, x + w, y + h};
}

// The shown buttons a player sees: registered, shown and drawn.
std::vector<KrButton*> ShownButtons() {
    // The buttons keep the draw order of the overlay list. CheckButtons depends on it to tell
    // which of two overlapping buttons is on top.
    std::vector<KrButton*> buttons;
    for (KrOverlay* o : ShownOverlaysInDrawOrder()) {
        auto* b = dynamic_cast<KrButton*>(o);
        if (b != nullptr && b->IsEnabled() && b->ScaledWidth() > 0) buttons.push_back(b);
    }
    return buttons;
}

// A font button goes by its caption; one without a caption falls back to its name like the others,
// so a finding always has something to call the button.
std::string ButtonName(KrButton& b) {
    if (auto* f = dynamic_cast<KrFontButton*>(&b); f != nullptr && !f->Caption().empty()) return f->Caption();
    return b.GetName().empty() ? std::string("(unnamed)") : b.GetName();
}

// Null when there is no widget manager, nothing has the focus, or what has it is not a dialog.
// Callers test for null and skip their dialog part.
KrDxDialog* FocusedDialog(GameHarness& game) {
    const auto& manager = game.App().widgetManager;
    return manager == nullptr ? nullptr : dynamic_cast<KrDxDialog*>(manager->focusWidget);
}

// The relative luminance of the WCAG contrast formula: each channel is made linear, then weighted
// by how bright the eye finds it. The weights add up to 1, so black gives 0 and white gives 1. The
// lambda masks its argument to the low byte, so the shifted values need no masking and an alpha
// byte does no harm.
double Luminance(std::uint32_t rgb) {
    auto channel = [](std::uint32_t v) {
        const double c = static_cast<double>(v & 0xFFu) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

// A drawn piece's pixels: every pixel the piece changes, and how much the
// changed pixels stand out from what is behind them (the contrast ratio
// reached by the text's core: four fifths of its changed pixels stand out
// less, its blended edges among them).
// A pixel changed by more than this in a channel is a change a player sees;
// a button is what is drawn where it stands when this many of its pixels
// are its own.
constexpr int kPlainChange = 24;
constexpr int kSeenPixels = 5;

// The largest difference of two colours in one channel.
int ChannelGap(std::uint32_t a, std::uint32_t b) {
    // The shifts 0, 8 and 16 leave the alpha byte out. The channels are cast to int before
    // subtracting, since an unsigned difference would wrap. For 0x102030 and 0x104030 the gaps are
    // 0, 32 and 0, and the result is 32.
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)));
    return most;
}

// What TraceOf finds between two frames. The box starts inside out so that the first changed pixel
// sets all four edges; it means nothing while pixels is 0, so test that first. A contrast of 1
// stands for no difference.
struct Trace {
    int pixels = 0;
    int plain = 0;  // pixels changed plainly (kPlainChange)
    KrRect box{kScreenW, kScreenH, 0, 0};
    double contrast = 1.0;
};

// Compares the frames inside the area, clipped to the first frame. The second is read at the same
// coordinates and so must be at least as large.
Trace TraceOf(const Frame& with, const Frame& without, const KrRect& area) {
    Trace t;
    std::vector<double> ratios;
    const int left = std::max(0, area.left), top = std::max(0, area.top);
    const int right = std::min(with.width, area.right), bottom = std::min(with.height, area.bottom);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            // The top byte is dropped, so two pixels with the same colour and different alpha
            // count as unchanged.
            const std::uint32_t a = with.At(x, y) & 0xFFFFFFu, b = without.At(x, y) & 0xFFFFFFu;
            if (a == b) continue;
            ++t.pixels;
            if (ChannelGap(a, b) > kPlainChange) ++t.plain;
            t.box = KrRect{std::min(t.box.left, x), std::min(t.box.top, y), std::max(t.box.right, x + 1),
                           std::max(t.box.bottom, y + 1)};
            ratios.push_back(ScreenInventory::ContrastRatio(a, b));
        }
    }
    if (!ratios.empty()) {
        // With 10 changed pixels the index is 8, the ninth smallest ratio, so eight are at or
        // below it. The index stays below the size for any list that is not empty; a single pixel
        // gives index 0.
        const std::size_t core = ratios.size() * 4 / 5;
        // Only the element at this index has to be in its sorted place, so a full sort of what may
        // be a whole screen of ratios is spared.
        std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(core), ratios.end());
        t.contrast = ratios[core];
    }
    return t;
}

// The frame drawn with the changes made, then undone.
Frame DrawnWith(GameHarness& game, const std::function<void()>& make, const std::function<void()>& undo) {
    // The change is undone before the frame is returned, so the next draw finds the screen as it
    // was. Comparing the result with another frame is only meaningful if nothing but the change
    // differs between the two draws.
    make();
    Frame frame = game.DrawFrame();
    undo();
    return frame;
}


ScreenMask Changed(const Frame& with, const Frame& without) { return ScreenMask::Between(with, without); }

// Copies the numbers and keeps no pointer to the overlay, so the listing can still be written when
// the overlay is gone.
ShownPiece PieceOf(const std::string& what, KrOverlay& o) {
    ShownPiece p;
    p.what = what;
    p.rect = o.GetRect();
    p.layer = o.GetLayer();
    p.plane = o.GetPlane();
    p.pictureWidth = o.GetImageWidth();
    p.pictureHeight = o.GetImageHeight();
    return p;
}

std::string Count(int n, const char* what) { return std::to_string(n) + " " + what; }

// The typeid of a reference to a polymorphic object names its actual class, not the declared one.
// The demangled name is allocated with malloc and belongs to the caller, hence the free, which
// accepts null too. If demangling fails the raw name is used.
template <typename T>
std::string ClassName(const T& object) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name != nullptr ? name : typeid(object).name();
    std::free(name);
    return result;
}

}  // namespace

// ---- ScreenMask

ScreenMask::ScreenMask()
    : on_(static_cast<std::size_t>(kScreenW) * kScreenH, false), box_{kScreenW, kScreenH, 0, 0} {}

// The rectangle is clipped to the screen first; one that is empty or wholly off the screen gives
// an empty mask.
ScreenMask ScreenMask::Of(const KrRect& r) {
    ScreenMask mask;
    for (int y = std::max(0, r.top); y < std::min(kScreenH, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(kScreenW, r.right); ++x) mask.Set(x, y);
    return mask;
}

// A difference of a single level in one channel sets the pixel, so faint blending counts here.
// TraceOf's plain count is the one that asks for a visible change.
ScreenMask ScreenMask::Between(const Frame& with, const Frame& without) {
    ScreenMask mask;
    for (int y = 0; y < std::min(with.height, kScreenH); ++y)
        for (int x = 0; x < std::min(with.width, kScreenW); ++x)
            if ((with.At(x, y) & 0xFFFFFFu) != (without.At(x, y) & 0xFFFFFFu)) mask.Set(x, y);
    return mask;
}

// Keeps the three fields in step: count_ is the number of pixels that are on and box_ is the
// tightest rectangle round them. The early return for a pixel already on keeps it from being
// counted twice. The first pixel, at (10, 20), turns the inside-out starting box into (10, 20) -
// (11, 21). The other methods walk box_ alone and rely on this, so pixels must be turned on
// through here.
void ScreenMask::Set(int x, int y) {
    if (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH) return;
    const std::size_t i = static_cast<std::size_t>(y) * kScreenW + static_cast<std::size_t>(x);
    if (on_[i]) return;
    on_[i] = true;
    ++count_;
    box_ = KrRect{std::min(box_.left, x), std::min(box_.top, y), std::max(box_.right, x + 1),
                  std::max(box_.bottom, y + 1)};
}

// Anything off the screen reads as off. The neighbour searches below lean on this: they ask for
// points past the edges without a range test of their own.
bool ScreenMask::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH) return false;
    return on_[static_cast<std::size_t>(y) * kScreenW + static_cast<std::size_t>(x)];
}

// No pixel is on outside this mask's own box, so walking that box is enough. The box of an empty
// mask is inside out and the loops do not run.
int ScreenMask::Common(const ScreenMask& other) const {
    int n = 0;
    for (int y = box_.top; y < box_.bottom; ++y)
        for (int x = box_.left; x < box_.right; ++x) n += At(x, y) && other.At(x, y) ? 1 : 0;
    return n;
}

// Counts this mask's pixels within the rectangle, whether or not anything is drawn there by the
// piece the rectangle belongs to.
int ScreenMask::InBox(const KrRect& r) const {
    int n = 0;
    for (int y = std::max(box_.top, r.top); y < std::min(box_.bottom, r.bottom); ++y)
        for (int x = std::max(box_.left, r.left); x < std::min(box_.right, r.right); ++x) n += At(x, y) ? 1 : 0;
    return n;
}

// A pixel counts as inside only if the whole square around it lies in the other mask: a margin of
// 2 asks for all 25 pixels of a 5 x 5 square, a margin of 0 for the pixel itself. Points off the
// screen are off, so with a margin of 2 a pixel in column 1 is always outside. The loops stop at
// the first miss.
int ScreenMask::Outside(const ScreenMask& other, int margin) const {
    int n = 0;
    for (int y = box_.top; y < box_.bottom; ++y) {
        for (int x = box_.left; x < box_.right; ++x) {
            if (!At(x, y)) continue;
            bool in = true;
            for (int dy = -margin; dy <= margin && in; ++dy)
                for (int dx = -margin; dx <= margin && in; ++dx) in = other.At(x + dx, y + dy);
            n += in ? 0 : 1;
        }
    }
    return n;
}

// Finds the centre of mass, then the pixel farthest from it; squared distances order the same way
// as true ones. On a tie the first from the top, then from the left, wins. An empty mask gives (0,
// 0), which looks like a real pixel, so callers must test Empty first.
KrPoint ScreenMask::Farthest() const {
    double sx = 0, sy = 0;
    for (int y = box_.top; y < box_.bottom; ++y)
        for (int x = box_.left; x < box_.right; ++x)
            if (At(x, y)) sx += x, sy += y;
    const double cx = sx / std::max(1, count_), cy = sy / std::max(1, count_);
    KrPoint far{0, 0};
    double most = -1;
    for (int y = box_.top; y < box_.bottom; ++y) {
        for (int x = box_.left; x < box_.right; ++x) {
            const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (At(x, y) && d > most) most = d, far = KrPoint{x, y};
        }
    }
    return far;
}

// The row given is included. CheckBalloon passes the row after the last wide one, so no part of
// that wide row gets in.
ScreenMask ScreenMask::Below(int top) const {
    ScreenMask mask;
    for (int y = std::max(top, box_.top); y < box_.bottom; ++y)
        for (int x = box_.left; x < box_.right; ++x)
            if (At(x, y)) mask.Set(x, y);
    return mask;
}

// Sizes of the connected parts that have at least the given number of pixels, largest first.
// Pixels touching at a corner belong together, so a thin slanting line stays one piece. The flood
// fill keeps its own stack, because recursing once per pixel could exhaust the call stack on a
// large shape.
std::vector<int> ScreenMask::Pieces(int least) const {
    std::vector<int> sizes;
    std::vector<bool> seen(on_.size(), false);
    std::vector<KrPoint> stack;
    for (int y = box_.top; y < box_.bottom; ++y) {
        for (int x = box_.left; x < box_.right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kScreenW + static_cast<std::size_t>(x);
            if (!on_[i] || seen[i]) continue;
            int size = 0;
            seen[i] = true;
            stack.push_back(KrPoint{x, y});
            while (!stack.empty()) {
                const KrPoint p = stack.back();
                stack.pop_back();
                ++size;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x + dx, ny = p.y + dy;
                        if (!At(nx, ny)) continue;
                        const std::size_t j = static_cast<std::size_t>(ny) * kScreenW + static_cast<std::size_t>(nx);
                        if (seen[j]) continue;
                        // Marked when pushed, not when popped: a pixel is reached from up to eight
                        // neighbours and would otherwise be stacked and counted more than once.
                        seen[j] = true;
                        stack.push_back(KrPoint{nx, ny});
                    }
            }
            if (size >= least) sizes.push_back(size);
        }
    }
    // Sorting through reverse iterators leaves the list in descending order: 30, 100, 50 becomes
    // 100, 50, 30.
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}

// Keeps the pixels whose whole surrounding square is on. A solid 20 x 20 square eroded by 5 leaves
// the middle 10 x 10; a part narrower than 11 pixels disappears altogether. The edge of the screen
// wears the shape away as its outline does.
ScreenMask ScreenMask::Eroded(int margin) const {
    ScreenMask mask;
    for (int y = box_.top; y < box_.bottom; ++y)
        for (int x = box_.left; x < box_.right; ++x) {
            bool in = At(x, y);
            for (int dy = -margin; dy <= margin && in; ++dy)
                for (int dx = -margin; dx <= margin && in; ++dx) in = At(x + dx, y + dy);
            if (in) mask.Set(x, y);
        }
    return mask;
}

// ---- Marks

Mark OpaqueOf(const std::string& name, std::function<KrOverlay*()> find) {
    // The overlay is looked up each time the mark is asked, so a mark can be made before its piece
    // exists. The pixels come from hit tests on the overlay itself, not from a drawn frame, so
    // what covers it makes no difference; DrawnBy is the mark for what really shows. A missing,
    // disabled or pictureless overlay gives an empty mask.
    return Mark{name, [find](GameHarness&) {
                    ScreenMask mask;
                    KrOverlay* o = find();
                    if (o == nullptr || !o->IsEnabled() || !o->HasImage()) return mask;
                    const KrRect r = o->GetRect();
                    for (int y = std::max(0, r.top); y < std::min(kScreenH, r.bottom); ++y)
                        for (int x = std::max(0, r.left); x < std::min(kScreenW, r.right); ++x)
                            if (o->HitTest(KrPoint{x, y}, kOpaqueAlpha)) mask.Set(x, y);
                    return mask;
                }};
}

Mark DrawnBy(const std::string& name, std::function<KrOverlay*()> find,
             std::vector<std::function<KrOverlay*()>> without) {
    // The pixels that change on the screen when the piece goes. Pieces listed in without are
    // hidden during both draws, so what they would cover is measured too.
    return Mark{name, [find, without](GameHarness& game) {
                    std::vector<KrOverlay*> hidden;
                    for (const auto& f : without)
                        if (KrOverlay* o = f(); o != nullptr && o->IsEnabled()) {
                            // Only overlays found enabled are turned off and remembered, so
                            // putting them back cannot turn on one that was off before.
                            o->Disable();
                            hidden.push_back(o);
                        }
                    ScreenMask mask;
                    // Looked up after the hiding: a piece that is itself among the hidden ones is
                    // disabled by now and gives an empty mask.
                    KrOverlay* o = find();
                    if (auto* box = dynamic_cast<KrTextBox*>(o); box != nullptr && o->IsEnabled()) {
                        // A text box draws its text even when disabled: its text goes.
                        const std::string text = box->GetText();
                        const Frame with = game.DrawFrame();
                        mask = Changed(with, DrawnWith(game, [box] { box->SetText(""); }, [box, text] { box->SetText(text); }));
                    } else if (o != nullptr && o->IsEnabled()) {
                        const Frame with = game.DrawFrame();
                        mask = Changed(with, DrawnWith(game, [o] { o->Disable(); }, [o] { o->Enable(); }));
                    }
                    // Reached by all the branches, also when there was nothing to measure, so the
                    // hidden overlays come back in any case.
                    for (KrOverlay* h : hidden) h->Enable();
                    return mask;
                }};
}

// Takes all lines of the focused dialog that contain the text, not just an exact match, and blanks
// them together, so a line's shadow is measured along with it. No dialog or no such line gives an
// empty mask.
Mark DialogTextOf(const std::string& text) {
    return Mark{"text " + text, [text](GameHarness& game) {
                    ScreenMask mask;
                    KrDxDialog* dialog = FocusedDialog(game);
                    if (dialog == nullptr) return mask;
                    std::vector<KrDxDialog::TEXT_OVERLAY*> lines;
                    for (const auto& line : dialog->Texts())
                        if (line->text.find(text) != std::string::npos) lines.push_back(line.get());
                    if (lines.empty()) return mask;
                    const Frame with = game.DrawFrame();
                    // The lines matched by a part of their text and may differ in the rest, so
                    // each one's whole text is kept and goes back by index.
                    std::vector<std::string> kept;
                    for (auto* l : lines) kept.push_back(l->text);
                    // The lambdas may capture locals by reference because DrawnWith runs both
                    // before it returns.
                    return Changed(with, DrawnWith(
                                             game, [&] { for (auto* l : lines) l->text.clear(); },
                                             [&] { for (std::size_t i = 0; i < lines.size(); ++i) lines[i]->text = kept[i]; }));
                }};
}

// Matches by identity, looking the overlay up at each question. The cover is ignored, so the
// excuse holds whatever lies on top; if the lookup gives null it matches nothing.
Excuse ExcuseOf(std::string check, std::function<KrOverlay*()> find, std::string reason) {
    return Excuse{std::move(check), [find](KrOverlay& o, KrOverlay*) { return find() == &o; }, std::move(reason)};
}

// The rectangle is asked for at each use and all its pixels on the screen are on, drawn or not.
// Such a mark therefore serves as a region to compare with, and says nothing of whether something
// is shown there.
Mark AreaOf(const std::string& name, std::function<KrRect()> area) {
    return Mark{name, [area](GameHarness&) { return ScreenMask::Of(area()); }};
}

// The folder must exist before the first Take, which saves a picture into it. Missing parents are
// made too, and a folder already there is no error.
ScreenInventory::ScreenInventory(std::string folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
}

// The order of the colours does not matter. The ratio runs from 1 for equal luminance to 21 for
// black and white, 1.05 / 0.05; the added 0.05 also keeps black from being a divisor of zero.
double ScreenInventory::ContrastRatio(std::uint32_t a, std::uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void ScreenInventory::Add(const std::string& screen, const std::string& check, const std::string& detail) {
    findings_.push_back(Finding{screen, check, detail});
}

// The parts depend on their order. The game is stored first because the checks and NameOf use it;
// the pieces are noted before anything is hidden; the checks follow the frame they compare with.
void ScreenInventory::Take(GameHarness& game, const std::string& screen, const ScreenRules& rules) {
    game_ = &game;
    // Asked anew for each screen. With no pictureFiles_ set the map is empty, and NoteShown keeps
    // samples of the pixels instead.
    const PictureFiles files = pictureFiles_ ? pictureFiles_(game) : PictureFiles{};
    std::vector<ShownPiece> pieces;
    for (KrOverlay* o : ShownOverlaysInDrawOrder()) {
        if (!o->IsEnabled()) continue;
        NoteShown(*o, files);
        auto* button = dynamic_cast<KrButton*>(o);
        pieces.push_back(PieceOf(button != nullptr ? "button " + ButtonName(*button) : "overlay " + o->GetName(), *o));
    }
    if (KrDxDialog* dialog = FocusedDialog(*game_)) {
        classes_.insert(ClassName(*dialog));
        for (KrOverlay* child : dialog->Children()) {
            // Its text lines are listed below.
            if (dynamic_cast<KrDxDialog::TEXT_OVERLAY*>(child) != nullptr) continue;
            // A disabled child is left out of the shown pictures only; it is still listed and
            // still checked for a missing picture.
            if (child->IsEnabled()) NoteShown(*child, files);
            // A name from the rules replaces the child's own, and if several rules find the same
            // child the last one wins. The general words for a nameless child come after that.
            std::string name = child == dialog->Background() ? "background" : child->GetName();
            for (const auto& [piece, find] : rules.pieces)
                if (find() == child) name = piece;
            if (name.empty()) name = dynamic_cast<KrTextBox*>(child) != nullptr ? "text box" : "picture";
            // A plain picture piece without its picture draws nothing.
            if (child->IsImageMissing() || (typeid(*child) == typeid(KrOverlay) && !child->HasImage()))
                Add(screen, "drawn", "piece " + name + " has no picture");
            pieces.push_back(PieceOf("piece " + name, *child));
        }
        for (const auto& line : dialog->Texts()) {
            ShownPiece p;
            p.what = "text " + line->text;
            p.rect = TextRect(*line);
            // A text line is listed at the layer of its dialog's background, or at 0 for a dialog
            // without one. Its plane and picture size keep their defaults.
            p.layer = dialog->Background() != nullptr ? dialog->Background()->GetLayer() : 0;
            pieces.push_back(p);
        }
    }
    // The reference frame, drawn with everything in place. The button, text and board checks
    // compare it with frames where something is hidden, so it has to come before them.
    const Frame frame = game_->DrawFrame();
    CheckPlaces(screen, rules);
    CheckButtons(screen, frame);
    CheckTexts(screen, frame);
    CheckBoard(screen, rules, frame);
    CheckMarks(screen, rules);
    CheckOnScreen(screen, rules);
    CheckUncut(screen, rules);
    CheckSeen(screen, rules);
    // Saves the frame from before the checks, so the picture shows the screen with nothing hidden
    // or blanked.
    WritePicture(screen, frame);
    // Each Take adds one entry to screens_, to pieces_ and, through WritePicture, to frames_.
    // Listing and the contact sheet pair them by index, so a way out of this method between those
    // steps would shift the later screens.
    screens_.push_back(screen);
    pieces_.push_back(std::move(pieces));
}

void ScreenInventory::CheckPlaces(const std::string& screen, const ScreenRules& rules) {
    for (const FixedPlace& place : rules.places) {
        KrOverlay* o = place.find();
        if (o == nullptr || !o->IsShown()) {
            Add(screen, "position", place.piece + " is not shown");
            continue;
        }
        // The rule says which point is compared, the centre or the position. There is no leeway:
        // one pixel off is a finding.
        const KrPoint at = place.centre ? KrPoint{o->GetCenterX(), o->GetCenterY()} : KrPoint{o->GetX(), o->GetY()};
        if (at.x != place.expected.x || at.y != place.expected.y)
            Add(screen, "position",
                place.piece + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + "), not (" +
                    std::to_string(place.expected.x) + ", " + std::to_string(place.expected.y) + ")");
    }
}

void ScreenInventory::CheckButtons(const std::string& screen, const Frame& frame) {
    const std::vector<KrButton*> buttons = ShownButtons();
    if (buttons.empty()) return;
    // All the buttons are hidden in one draw, so one extra frame serves them all. ShownButtons
    // returned enabled ones only, so enabling each of them again restores the state exactly.
    const Frame without = DrawnWith(
        *game_, [&] { for (KrButton* b : buttons) b->Disable(); }, [&] { for (KrButton* b : buttons) b->Enable(); });
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        KrButton& b = *buttons[i];
        const std::string name = "button " + ButtonName(b);
        const KrRect rect = b.GetRect();
        // A button parked wholly off the screen (a toolbar slid away) is not shown.
        if (!Overlaps(rect)) continue;
        if (!Inside(rect)) Add(screen, "inside", name + " at " + Describe(rect));
        const KrPoint centre{b.GetCenterX(), b.GetCenterY()};
        // A button a dialog above it suspended is not the player's to click now.
        if (!b.acceptsInput) continue;
        // A centre beyond the screen cannot be clicked, so asking who takes the click makes no
        // sense; the inside check above has already dealt with a button hanging out that far.
        if (centre.x < 0 || centre.y < 0 || centre.x >= kScreenW || centre.y >= kScreenH) continue;
        // The button drawn last of those under the centre takes the click.
        KrButton* clicked = nullptr;
        for (KrButton* other : buttons)
            if (other->acceptsInput && other->HitTest(centre, 1)) clicked = other;
        // Null here means that no button taking input was hit at the centre, not even this one,
        // for instance where its picture is transparent.
        if (clicked != &b)
            Add(screen, "on top",
                name + ": its centre clicks " + (clicked ? "button " + ButtonName(*clicked) : std::string("nothing")));
        // A check box's middle may be empty: the whole button counts.
        if (TraceOf(frame, without, rect).plain < kSeenPixels)
            Add(screen, "on top", name + " is not what is drawn at " + Describe(rect));
    }
}

void ScreenInventory::CheckTexts(const std::string& screen, const Frame& frame) {
    // Gives dialog lines and button captions one form, so a single loop can measure both: blank
    // takes the text away for one draw and restore must put back exactly what was there.
    struct Line {
        std::string name;
        KrRect rect;
        std::function<void()> blank, restore;
    };
    std::vector<Line> lines;
    if (KrDxDialog* dialog = FocusedDialog(*game_)) {
        // A line drawn twice or more (its shadow under it) is one text.
        std::vector<std::string> seen;
        for (const auto& owned : dialog->Texts()) {
            // A copy, because the line's own text is emptied during the check while the name and
            // the restoring lambda still need it.
            const std::string text = owned->text;
            if (text.empty() || std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
            seen.push_back(text);
            std::vector<KrDxDialog::TEXT_OVERLAY*> copies;
            // Grows to hold all the copies: a line at (10, 10) - (50, 20) with its shadow at (12,
            // 12) - (52, 22) is checked as (10, 10) - (52, 22).
            KrRect rect = TextRect(*owned);
            for (const auto& other : dialog->Texts()) {
                if (other->text != text) continue;
                copies.push_back(other.get());
                const KrRect r = TextRect(*other);
                rect = KrRect{std::min(rect.left, r.left), std::min(rect.top, r.top), std::max(rect.right, r.right),
                              std::max(rect.bottom, r.bottom)};
            }
            // The copies were chosen for having the same text, so one string restores them all.
            // They are blanked together, since a shadow left standing would hide part of the
            // change.
            lines.push_back(Line{"text " + text, rect, [copies] { for (auto* c : copies) c->text.clear(); },
                                 [copies, text] { for (auto* c : copies) c->text = text; }});
        }
    }
    for (KrButton* b : ShownButtons()) {
        auto* f = dynamic_cast<KrFontButton*>(b);
        // Captions of buttons a dialog above them suspended are behind it.
        if (f == nullptr || f->Caption().empty() || !f->acceptsInput) continue;
        // The old caption and name live in shared strings owned by the restoring lambda, which
        // runs long after this pass of the loop has ended.
        auto kept = std::make_shared<std::string>(f->Caption());
        auto keptName = std::make_shared<std::string>(f->GetName());
        lines.push_back(Line{"caption " + *kept, f->GetRect(), [f] { f->SetCaption(""); },
                             [f, kept, keptName] {
                                 // The name is set after the caption, so it ends up as it was
                                 // whatever setting a caption does to it.
                                 f->SetCaption(*kept);
                                 f->SetName(*keptName);
                             }});
    }
    for (const Line& line : lines) {
        if (!Overlaps(line.rect)) continue;
        if (!Inside(line.rect)) Add(screen, "inside", line.name + " at " + Describe(line.rect));
        const Frame without = DrawnWith(*game_, line.blank, line.restore);
        // Traced over the whole screen rather than the line's rectangle, so glyphs drawn beyond
        // the reckoned place are measured too and show up in the box that is reported.
        const Trace trace = TraceOf(frame, without, KrRect{0, 0, kScreenW, kScreenH});
        if (trace.pixels == 0) {
            Add(screen, "contrast", line.name + " is not drawn (covered or off the screen)");
            continue;
        }
        if (trace.contrast < kLeastContrast) {
            std::ostringstream ratio;
            ratio.precision(2);
            ratio << std::fixed << trace.contrast;
            Add(screen, "contrast", line.name + " stands out " + ratio.str() + ":1 at " + Describe(trace.box));
        }
    }
}

void ScreenInventory::CheckBoard(const std::string& screen, const ScreenRules& rules, const Frame& frame) {
    // An empty board rectangle means the screen has no board, and there is nothing to keep clear.
    if (Empty(rules.board)) return;
    for (const auto& [piece, find] : rules.besideBoard) {
        KrOverlay* o = find();
        if (o == nullptr || !o->IsShown() || !o->IsEnabled()) continue;
        // Each piece is hidden by itself, so the pixels found belong to the piece that is named.
        const Frame without = DrawnWith(*game_, [o] { o->Disable(); }, [o] { o->Enable(); });
        // Only the board's part of the change is traced. The test below uses pixels and not plain,
        // so even a faint blended edge or glow over the board counts.
        const Trace trace = TraceOf(frame, without, rules.board);
        if (trace.pixels > 0)
            Add(screen, "board", piece + " draws " + std::to_string(trace.pixels) + " pixels into the board at " +
                                     Describe(trace.box));
    }
}

// Runs the rules that compare marks. An empty mask is reported as not drawn and in most rules ends
// the matter, since it would otherwise pass: a picture without pixels overlaps nothing and has
// nothing outside. Each mark is measured afresh when its rule comes up, and that can mean more
// draws.
void ScreenInventory::CheckMarks(const std::string& screen, const ScreenRules& rules) {
    GameHarness& game = *game_;
    for (const Mark& mark : rules.drawn)
        if (mark.pixels(game).Empty()) Add(screen, "drawn", mark.name + " is not drawn");
    for (const ApartRule& rule : rules.apart) {
        const ScreenMask picture = rule.picture.pixels(game), other = rule.other.pixels(game);
        if (picture.Empty() || other.Empty()) {
            Add(screen, "drawn", (picture.Empty() ? rule.picture.name : rule.other.name) + " is not drawn");
            continue;
        }
        // Against pixels, only places where both are on count. Otherwise the picture must keep out
        // of the other's whole bounding box, which is stricter: it may not even stand in the gaps
        // between letters.
        const int n = rule.againstPixels ? picture.Common(other) : picture.InBox(other.Box());
        if (n > 0)
            Add(screen, "apart", rule.picture.name + " draws " + Count(n, "pixels") + " over " + rule.other.name + " " +
                                     Describe(other.Box()));
    }
    for (const InsideRule& rule : rules.inside) {
        // Only an empty inner mask is let go here. If the outer one is empty, all the inner pixels
        // count as outside and the finding says so.
        const ScreenMask inner = rule.inner.pixels(game), outer = rule.outer.pixels(game);
        if (inner.Empty()) {
            Add(screen, "drawn", rule.inner.name + " is not drawn");
            continue;
        }
        if (const int n = inner.Outside(outer, rule.margin); n > 0)
            Add(screen, "inside", rule.inner.name + " " + Describe(inner.Box()) + ": " + Count(n, "pixels") +
                                      " not inside " + rule.outer.name + " " + Describe(outer.Box()) + " by " +
                                      std::to_string(rule.margin) + " px");
    }
    for (const JarRule& rule : rules.jars) {
        // The title may be missing: its empty mask shares no pixel with a ball, and that part then
        // finds nothing.
        const ScreenMask glass = rule.glass.pixels(game), title = rule.title.pixels(game);
        if (glass.Empty()) {
            Add(screen, "drawn", rule.glass.name + " is not drawn");
            continue;
        }
        // One ball can be counted under several headings, and balls that are not drawn are left
        // out of the total. Only the sides and the bottom are tested, so balls may rise above the
        // glass.
        int balls = 0, beside = 0, below = 0, overTitle = 0;
        for (KrOverlay* ball : rule.balls()) {
            const ScreenMask drawn = OpaqueOf("ball", [ball] { return ball; }).pixels(game);
            if (drawn.Empty()) continue;
            ++balls;
            // The ball's bounding box is compared with that of the glass, not with its outline, so
            // a ball crossing a curved side within the full width is not counted.
            const KrRect b = drawn.Box();
            if (b.left < glass.Box().left || b.right > glass.Box().right) ++beside;
            if (b.bottom > glass.Box().bottom) ++below;
            if (drawn.Common(title) > 0) ++overTitle;
        }
        // The middle of all three messages, as in "3 of 12 balls".
        const std::string of = " of " + Count(balls, "balls");
        if (beside > 0)
            Add(screen, "jar", std::to_string(beside) + of + " outside the width of " + rule.glass.name + " " +
                                   Describe(glass.Box()));
        if (below > 0) Add(screen, "jar", std::to_string(below) + of + " below the bottom of " + rule.glass.name);
        if (overTitle > 0) Add(screen, "jar", std::to_string(overTitle) + of + " over " + rule.title.name);
    }
    for (const PointerRule& rule : rules.pointers) {
        const ScreenMask pointer = rule.pointer.pixels(game);
        if (pointer.Empty()) {
            Add(screen, "drawn", rule.pointer.name + " is not drawn");
            continue;
        }
        // Takes the tip to be the pixel farthest from the centre of mass. This holds for a shape
        // with its bulk at one end and a thin tail, where the bulk draws the centre away from the
        // tail.
        const KrPoint tip = pointer.Farthest();
        if (!(tip.x >= rule.cell.left && tip.x < rule.cell.right && tip.y >= rule.cell.top && tip.y < rule.cell.bottom))
            Add(screen, "pointer", rule.pointer.name + "'s tail tip at (" + std::to_string(tip.x) + ", " +
                                       std::to_string(tip.y) + ") is not on " + rule.target + " " + Describe(rule.cell));
    }
    for (const StandRule& rule : rules.standing) CheckStanding(screen, rule);
    for (const DistinctRule& rule : rules.distinct) CheckDistinct(screen, rule);
    for (const BalloonRule& rule : rules.balloons) CheckBalloon(screen, rule);
    for (const CloudRule& rule : rules.clouds) CheckCloud(screen, rule);
    for (const Mark& heading : rules.headings) CheckHeading(screen, heading);
    for (const FiguresRule& rule : rules.figures) CheckFigures(screen, rule);
    // A picture named by a rule is checked on the screen and then counted among the shown files,
    // alongside those NoteShown finds by their image.
    for (const auto& [name, mark] : rules.pictures) {
        if (mark.pixels(game).Empty())
            Add(screen, "drawn", "picture " + name + " is not drawn");
        else
            shownFiles_.insert(name);
    }
}

// Records what has been on a screen at least once, by the best evidence there is: the class
// always, then the file names if the image is a known one, and otherwise a sample of its pixels.
void ScreenInventory::NoteShown(KrOverlay& o, const PictureFiles& files) {
    classes_.insert(ClassName(o));
    Pyxa::DDImage* image = o.GetImage();
    if (image == nullptr) return;
    if (const auto known = files.find(image); known != files.end()) {
        // One image may stand for several files, and all of them count as shown.
        shownFiles_.insert(known->second.begin(), known->second.end());
        return;
    }
    const std::uint32_t* bits = image->GetBits();
    if (bits == nullptr) return;
    // The size goes into the sample along with every kSampleStep-th pixel, counted through the
    // picture row after row, so the step does not start again at each row.
    PictureSample sample{image->GetWidth(), image->GetHeight(), {}};
    const std::size_t count = static_cast<std::size_t>(sample.width) * static_cast<std::size_t>(sample.height);
    for (std::size_t i = 0; i < count; i += kSampleStep) sample.pixels.push_back(bits[i]);
    samples_.insert(std::move(sample));
}

// Unlike the inside checks, this lets a transparent margin hang over the edge: only opaque pixels
// beyond it are counted.
void ScreenInventory::CheckOnScreen(const std::string& screen, const ScreenRules& rules) {
    for (const auto& [name, find] : rules.onScreen) {
        KrOverlay* o = find();
        if (o == nullptr || !o->IsEnabled() || !o->HasImage()) {
            Add(screen, "drawn", name + " is not drawn");
            continue;
        }
        const KrRect r = o->GetRect();
        if (Inside(r)) continue;
        // Points on the screen fail the first half of the test, so the hit test is made only for
        // the part that sticks out.
        int off = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if ((x < 0 || y < 0 || x >= kScreenW || y >= kScreenH) && o->HitTest(KrPoint{x, y}, kOpaqueAlpha)) ++off;
        if (off > 0) Add(screen, "on screen", name + " " + Describe(r) + ": " + Count(off, "opaque pixels") + " off the screen");
    }
}

// Tries the namer, then the overlay's own name, then its class, so a finding about a nameless
// overlay can still be traced. The namer needs a game, which is there once Take has begun.
std::string ScreenInventory::NameOf(KrOverlay& o) const {
    std::string name = namer_ && game_ != nullptr ? namer_(*game_, o) : std::string();
    if (name.empty()) name = o.GetName();
    if (name.empty()) name = ClassName(o);
    return name;
}

// Judges each picture SeenPictures reports by its opaque pixels: none at all, some beyond the
// edges, or too few left to see. A picture wholly off the screen is passed over, except an empty
// rectangle at (0, 0): it does not overlap the screen but lies inside it, and goes on to the empty
// check.
void ScreenInventory::CheckSeen(const std::string& screen, const ScreenRules& rules) {
    // Looks through the screen's own excuses, then those that hold everywhere. The cast gives both
    // pointers the same const type, which the braced list needs. The cover is null except for the
    // covered check, so an excuse for another check must not use it.
    const auto excused = [this, &rules](const std::string& check, KrOverlay& o, KrOverlay* cover) {
        for (const std::vector<Excuse>* list : {&rules.excused, static_cast<const std::vector<Excuse>*>(&everywhere_)})
            for (const Excuse& e : *list)
                if (e.check == check && e.applies(o, cover)) return true;
        return false;
    };
    for (const SeenPicture& p : SeenPictures(*game_)) {
        // What an open dialog covers is its own screen's to show.
        if (p.underDialog) continue;
        KrOverlay& o = *p.overlay;
        // Faded out to nothing on purpose (a fader at rest): not shown.
        if ((o.GetTint() >> 24) == 0) continue;
        // Parked wholly off the screen (a toolbar slid away): not shown.
        if (!Overlaps(p.rect) && !(Empty(p.rect) && Inside(p.rect))) continue;
        const std::string name = (p.dialogPiece ? "piece " : "picture ") + NameOf(o) + " " + Describe(p.rect);
        // The typeid comparisons ask for the exact class. A derived class that draws in its own
        // way is let off, unless it has a picture with a size.
        if (p.opaque == 0) {
            // A piece of its own drawing without a picture of its own draws
            // something else (its sprites, its balls).
            const bool plain = typeid(o) == typeid(KrOverlay) || typeid(o) == typeid(KrTiledOverlay) ||
                               typeid(o) == typeid(KrSprite) || (o.GetImageWidth() > 0 && o.GetImageHeight() > 0);
            if (plain && !excused("empty", o, nullptr))
                Add(screen, "empty", name + " draws no opaque pixel (picture " + std::to_string(o.GetImageWidth()) + " x " +
                                         std::to_string(o.GetImageHeight()) + ")");
            continue;
        }
        if (p.offScreen > 0 && !excused("off screen", o, nullptr))
            Add(screen, "off screen", name + ": " + std::to_string(p.offScreen) + " of its " + Count(p.opaque, "opaque pixels") +
                                          " lie beyond the screen's edges");
        // Pixels beyond the edges cannot be seen and are told of above, so they are taken off
        // first. With 1000 opaque pixels, 200 of them off the screen and 300 framed, 500 are open;
        // fewer than 250 seen is a finding, and exactly half passes.
        const int onScreen = p.opaque - p.offScreen;
        // Pixels under panels standing inside it are what it frames.
        const int open = onScreen - p.framed;
        if (p.seen * 2 < open && !excused("covered", o, p.coveredBy))
            Add(screen, "covered", name + ": " + std::to_string(p.seen) + " of its " + Count(open, "opaque pixels") +
                                       (p.framed > 0 ? " not framing a panel" : "") + " are seen, " + std::to_string(p.coveredByPixels) + " covered by " +
                                       (p.coveredBy != nullptr ? NameOf(*p.coveredBy) + " " + Describe(p.coveredBy->GetRect())
                                                               : std::string("nothing")));
    }
}

// Reads the picture's own pixels, not the screen, so position, scale and cover do not matter. A
// drawing that fits its picture fades or ends before the edge, while one cut off leaves a long
// opaque run along it.
void ScreenInventory::CheckUncut(const std::string& screen, const ScreenRules& rules) {
    // A run this long along an edge is a drawing cut off there, not a tip
    // touching it.
    constexpr int kCutRun = 6;
    for (const auto& [name, find] : rules.uncut) {
        KrOverlay* o = find();
        Pyxa::DDImage* image = o != nullptr ? o->GetImage() : nullptr;
        if (image == nullptr || image->GetBits() == nullptr) {
            Add(screen, "drawn", name + " has no picture");
            continue;
        }
        const std::uint32_t* bits = image->GetBits();
        // Rows are a whole image width apart even when the source rectangle is only a part of the
        // image, so the pitch must not be taken from the rectangle.
        const int pitch = image->GetWidth();
        const KrRect src = o->GetSourceRect();
        const auto opaque = [&](int x, int y) { return (bits[static_cast<std::size_t>(y) * pitch + x] >> 24) >= kOpaqueAlpha; };
        // The longest unbroken run of opaque pixels among n, starting at (x0, y0) and moving by
        // (dx, dy). Two opaque pixels, a gap and three more give 3, so scattered touches along an
        // edge do not add up.
        const auto longest = [&](int x0, int y0, int dx, int dy, int n) {
            int run = 0, most = 0;
            for (int i = 0; i < n; ++i) {
                run = opaque(x0 + i * dx, y0 + i * dy) ? run + 1 : 0;
                most = std::max(most, run);
            }
            return most;
        };
        const int w = src.right - src.left, h = src.bottom - src.top;
        // Must come before the edges are read: with an empty rectangle the last column or row
        // would lie before the first.
        if (w <= 0 || h <= 0) continue;
        const struct {
            const char* edge;
            int run;
        } edges[] = {{"left", longest(src.left, src.top, 0, 1, h)},
                     {"right", longest(src.right - 1, src.top, 0, 1, h)},
                     {"top", longest(src.left, src.top, 1, 0, w)},
                     {"bottom", longest(src.left, src.bottom - 1, 1, 0, w)}};
        for (const auto& e : edges)
            if (e.run >= kCutRun)
                Add(screen, "cut", name + " is cut at its " + e.edge + " edge: " + Count(e.run, "opaque pixels") +
                                       " in a row along it");
    }
}

// Tests three things in turn: the shape is in one piece, it has exactly one tail, and its text
// stands in the middle of the body, tails left out.
void ScreenInventory::CheckBalloon(const std::string& screen, const BalloonRule& rule) {
    GameHarness& game = *game_;
    const ScreenMask shape = rule.shape.pixels(game);
    if (shape.Empty()) {
        Add(screen, "drawn", rule.shape.name + " is not drawn");
        return;
    }
    // Specks are the edges' blending or a flicker behind, not pieces.
    constexpr int kSpeck = 24;
    const std::vector<int> pieces = shape.Pieces(kSpeck);
    if (pieces.size() > 1) {
        std::string sizes;
        for (int n : pieces) sizes += (sizes.empty() ? "" : ", ") + std::to_string(n);
        Add(screen, "balloon", rule.shape.name + " " + Describe(shape.Box()) + " is not one shape: " +
                                   Count(static_cast<int>(pieces.size()), "pieces") + " (" + sizes + " pixels)");
    }
    // The body: the rows at least half as wide as the widest; its tails hang
    // below the last row a third as wide as the widest.
    const KrRect box = shape.Box();
    // The number of pixels that are on in each row, starting with the box's top row; holes in a
    // row are not counted.
    std::vector<int> widths;
    int widest = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        int w = 0;
        for (int x = box.left; x < box.right; ++x) w += shape.At(x, y) ? 1 : 0;
        widths.push_back(w);
        widest = std::max(widest, w);
    }
    // The shape is not empty and its widest row passes both tests below, so none of these stays at
    // -1.
    int bodyTop = -1, bodyBottom = -1, hangFrom = -1;
    for (int y = box.top; y < box.bottom; ++y) {
        const int w = widths[static_cast<std::size_t>(y - box.top)];
        // With a widest row of 90, rows of 45 or more bound the body, and the tails start after
        // the last row of 30 or more. A row that passes the first test passes the second too, so
        // the tails never start above the body's end.
        if (w * 2 >= widest) {
            if (bodyTop < 0) bodyTop = y;
            bodyBottom = y + 1;
        }
        if (w * 3 >= widest) hangFrom = y + 1;
    }
    // What is left below that row falls into one piece per tail. Bits under 24 pixels are dropped,
    // so a ragged lower edge is not taken for a tail.
    const std::vector<int> tails = shape.Below(hangFrom).Pieces(kSpeck);
    if (tails.size() != 1)
        Add(screen, "balloon", rule.shape.name + " " + Describe(box) + " has " + Count(static_cast<int>(tails.size()), "tails") +
                                   " below its body (rows " + std::to_string(bodyTop) + " - " + std::to_string(bodyBottom) + ")");
    const ScreenMask text = rule.text.pixels(game);
    if (text.Empty()) {
        Add(screen, "drawn", rule.text.name + " is not drawn");
        return;
    }
    // Sums of top and bottom avoid halves. A body of rows 100 - 200 gives 300 and text at 130 -
    // 160 gives 290: a difference of 10, or 5 pixels.
    const int bodyMiddle = bodyTop + bodyBottom, textMiddle = text.Box().top + text.Box().bottom;  // doubled
    // A tenth of the body's height, but at least 4 pixels. The body of 100 rows allows 10, so a
    // doubled difference of up to 20 passes.
    const int leeway = std::max(4, (bodyBottom - bodyTop) / 10);
    if (std::abs(bodyMiddle - textMiddle) > 2 * leeway)
        Add(screen, "balloon", rule.text.name + " " + Describe(text.Box()) + " is not in the middle of the body (rows " +
                                   std::to_string(bodyTop) + " - " + std::to_string(bodyBottom) + "): its middle is " +
                                   std::to_string(std::abs(bodyMiddle - textMiddle) / 2) + " px off");
}

// Asks that the picture lies well within the cloud, then that the rest of the cloud's body is
// plain, with no lines drawn across it.
void ScreenInventory::CheckCloud(const std::string& screen, const CloudRule& rule) {
    GameHarness& game = *game_;
    const ScreenMask cloud = rule.cloud.pixels(game), picture = rule.picture.pixels(game);
    if (cloud.Empty() || picture.Empty()) {
        Add(screen, "drawn", (cloud.Empty() ? rule.cloud.name : rule.picture.name) + " is not drawn");
        return;
    }
    if (const int n = picture.Outside(cloud, 2); n > 0)
        Add(screen, "cloud", rule.picture.name + " " + Describe(picture.Box()) + ": " + Count(n, "pixels") +
                                 " not inside " + rule.cloud.name + " " + Describe(cloud.Box()) + " by 2 px");
    // The body away from the outline, the picture and its edge left out:
    // one colour (the commonest), give or take shading.
    constexpr int kInward = 5;
    constexpr int kLine = 96;
    const Frame frame = game.DrawFrame();
    // Wearing 5 pixels off the edge removes the cloud's outline, which would otherwise count as
    // lines.
    const ScreenMask body = cloud.Eroded(kInward);
    std::vector<std::uint32_t> colours;
    std::vector<KrPoint> at;
    for (int y = body.Box().top; y < body.Box().bottom; ++y)
        for (int x = body.Box().left; x < body.Box().right; ++x) {
            if (!body.At(x, y)) continue;
            // Leaves out the picture and everything up to 3 pixels from it, so its blended edge is
            // not taken for lines either.
            bool nearPicture = false;
            for (int dy = -3; dy <= 3 && !nearPicture; ++dy)
                for (int dx = -3; dx <= 3 && !nearPicture; ++dx) nearPicture = picture.At(x + dx, y + dy);
            if (nearPicture) continue;
            // Dropping the low four bits of each channel puts near shades into one group, 0xF3 and
            // 0xF8 both becoming 0xF0. Without this a shaded fill would split into many colours
            // with no clear commonest one.
            colours.push_back(frame.At(x, y) & 0xF0F0F0u);
            at.push_back(KrPoint{x, y});
        }
    // The cloud is too thin or too full of picture to leave any plain body, and there is nothing
    // to judge.
    if (colours.empty()) return;
    std::vector<std::uint32_t> sorted = colours;
    std::sort(sorted.begin(), sorted.end());
    // Equal colours stand together once sorted, so the longest run is the commonest colour. Each
    // pass measures one run and jumps to its end; on a tie the lower value is kept.
    std::uint32_t fill = sorted[0];
    std::size_t best = 0;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        if (j - i > best) best = j - i, fill = sorted[i];
        i = j;
    }
    // The full colour is compared with the rounded fill. Rounding alone shifts a channel by at
    // most 15, far below kLine. The number allowed grows with the body: of 5000 pixels 60 may
    // stand out, a hundredth and 10 more.
    int lines = 0;
    KrRect where{kScreenW, kScreenH, 0, 0};
    for (const KrPoint& p : at) {
        if (ChannelGap(frame.At(p.x, p.y), fill) <= kLine) continue;
        ++lines;
        where = KrRect{std::min(where.left, p.x), std::min(where.top, p.y), std::max(where.right, p.x + 1),
                       std::max(where.bottom, p.y + 1)};
    }
    // A few pixels are the blending of the picture's edge.
    if (lines > static_cast<int>(at.size()) / 100 + 10)
        Add(screen, "cloud", rule.cloud.name + " " + Describe(cloud.Box()) + " draws lines inside its body: " +
                                 Count(lines, "pixels") + " more than " + std::to_string(kInward) +
                                 " px in from its edge stand out from its fill at " + Describe(where));
}

// Tells a heading with letters from a blank or smoothly shaded plate by counting abrupt changes of
// colour within it, without reading what it says.
void ScreenInventory::CheckHeading(const std::string& screen, const Mark& heading) {
    GameHarness& game = *game_;
    const ScreenMask picture = heading.pixels(game);
    if (picture.Empty()) {
        Add(screen, "drawn", heading.name + " is not drawn");
        return;
    }
    // Lettering: a pixel differs sharply from the one right of it or under it
    // at one in forty of the pixels away from the picture's own edge.
    constexpr int kInward = 3;
    constexpr int kSharp = 64;
    const Frame frame = game.DrawFrame();
    // The outline of the picture is itself a sharp change and would pass for lettering, so 3
    // pixels are taken off all round.
    const ScreenMask inner = picture.Eroded(kInward);
    int pixels = 0, edges = 0;
    for (int y = inner.Box().top; y < inner.Box().bottom; ++y)
        for (int x = inner.Box().left; x < inner.Box().right; ++x) {
            if (!inner.At(x, y)) continue;
            ++pixels;
            const std::uint32_t c = frame.At(x, y);
            // A neighbour is compared only if it also belongs to the inner part. A pixel that
            // differs both ways still counts once, so the edges cannot outnumber the pixels.
            if ((inner.At(x + 1, y) && ChannelGap(c, frame.At(x + 1, y)) > kSharp) ||
                (inner.At(x, y + 1) && ChannelGap(c, frame.At(x, y + 1)) > kSharp))
                ++edges;
        }
    // A plate of 4000 inner pixels needs 100 sharp changes. If nothing is left after the erosion
    // both numbers are 0 and the heading passes.
    if (edges * 40 < pixels)
        Add(screen, "heading", heading.name + " " + Describe(picture.Box()) + " shows no lettering: " +
                                   Count(edges, "sharp changes") + " in " + Count(pixels, "pixels"));
}

// Shows the figures 1 to 9 one after another in the same place and compares where their middles
// fall, so a figure drawn off to one side is found.
void ScreenInventory::CheckFigures(const std::string& screen, const FiguresRule& rule) {
    GameHarness& game = *game_;
    // The middles (doubled) of the figures 1 to 9, each alone in the place.
    std::vector<std::pair<int, int>> middles;
    for (int figure = 1; figure <= 9; ++figure) {
        rule.show(figure);
        const ScreenMask drawn = rule.figure.pixels(game);
        if (drawn.Empty()) {
            Add(screen, "drawn", rule.name + ": the figure " + std::to_string(figure) + " is not drawn");
            continue;
        }
        // The sum of left and right is twice the middle and keeps its half: 100 and 109 give 209
        // for 104.5.
        middles.emplace_back(figure, drawn.Box().left + drawn.Box().right);
    }
    // One figure has nothing to be compared with, and with none at all the iterators below would
    // point at no element.
    if (middles.size() < 2) return;
    const auto [least, most] = std::minmax_element(middles.begin(), middles.end(),
                                                   [](const auto& a, const auto& b) { return a.second < b.second; });
    constexpr int kLeeway = 2;
    // Both sides are doubled: the outermost middles may lie 2 pixels apart, a difference of 4
    // here. Only these two need comparing, since all the others fall between them.
    if (most->second - least->second > 2 * kLeeway)
        Add(screen, "figures", rule.name + ": the figures do not read evenly: alone in one place, the " +
                                   std::to_string(least->first) + " has its middle at x " + std::to_string(least->second / 2) +
                                   " and the " + std::to_string(most->first) + " at x " + std::to_string(most->second / 2));
}

void ScreenInventory::CheckStanding(const std::string& screen, const StandRule& rule) {
    GameHarness& game = *game_;
    std::vector<KrOverlay*> shown;
    for (const auto& [name, find] : rule.pictures)
        if (KrOverlay* o = find(); o != nullptr && o->IsEnabled()) shown.push_back(o);
    // The pictures are all hidden in one draw, so a foot is judged against the scene alone and one
    // picture cannot serve as the ground of another.
    const Frame under = DrawnWith(
        game, [&] { for (KrOverlay* o : shown) o->Disable(); }, [&] { for (KrOverlay* o : shown) o->Enable(); });
    // What stands behind a foot is measured this far above it.
    constexpr int kBehind = 4;
    // What a foot stands on differs from what is behind it this much.
    constexpr int kEdge = 40;
    for (const auto& [name, find] : rule.pictures) {
        const ScreenMask picture = OpaqueOf(name, find).pixels(game);
        if (picture.Empty()) {
            Add(screen, "drawn", name + " is not drawn");
            continue;
        }
        // The box's bottom is the first row outside, so the lowest row with opaque pixels is the
        // one before it.
        const int foot = picture.Box().bottom - 1;
        int width = 0, standing = 0;
        for (int x = picture.Box().left; x < picture.Box().right; ++x) {
            if (!picture.At(x, foot)) continue;
            ++width;
            // Looks for a change of colour between the scene a little above the foot and just
            // below it. With the foot in row 300 and a gap of 3, row 296 is compared with rows 301
            // to 303, and the first that differs enough counts the column once.
            const std::uint32_t behind = under.At(x, std::max(0, foot - kBehind));
            for (int y = foot + 1; y <= std::min(kScreenH - 1, foot + rule.gap); ++y)
                if (ChannelGap(under.At(x, y), behind) > kEdge) {
                    ++standing;
                    break;
                }
        }
        // Half of the foot's pixels must have ground under them. A foot in the screen's last row
        // has no rows below it and finds none.
        if (standing * 2 < width)
            Add(screen, "stand", name + " " + Describe(picture.Box()) + ": " + std::to_string(standing) + " of " +
                                     Count(width, "foot pixels") + " stand on what is drawn under it within " +
                                     std::to_string(rule.gap) + " px");
    }
}

void ScreenInventory::CheckDistinct(const std::string& screen, const DistinctRule& rule) {
    GameHarness& game = *game_;
    const Frame frame = game.DrawFrame();
    // Two pictures differing in fewer pixels than this look alike.
    constexpr int kLeastDifference = 20;
    std::vector<ScreenMask> masks;
    // The masks give the shapes and the frame gives the colours, so colours are compared as they
    // appear on the screen, with whatever is drawn there.
    for (const auto& [name, find] : rule.pictures) masks.push_back(OpaqueOf(name, find).pixels(game));
    for (std::size_t i = 0; i < masks.size(); ++i) {
        if (masks[i].Empty()) {
            Add(screen, "drawn", rule.pictures[i].first + " is not drawn");
            continue;
        }
        // Starting after i compares each pair once. An empty partner is passed over here and
        // reported when its own turn comes.
        for (std::size_t j = i + 1; j < masks.size(); ++j) {
            if (masks[j].Empty()) continue;
            const KrRect a = masks[i].Box(), b = masks[j].Box();
            int differ = 0;
            for (int y = a.top; y < a.bottom; ++y)
                for (int x = a.left; x < a.right; ++x) {
                    // Lines the two boxes up at their top left corners, so equal pictures in
                    // different places match: with boxes at (100, 50) and (300, 50), the pixel
                    // (105, 52) is held against (305, 52).
                    const int bx = x - a.left + b.left, by = y - a.top + b.top;
                    const bool inA = masks[i].At(x, y);
                    const bool inB = bx < b.right && by < b.bottom && masks[j].At(bx, by);
                    // A pixel differs if only one picture covers it, or if both do and their
                    // colours are plainly apart. Where neither is opaque, the background is not
                    // compared.
                    if (inA != inB || (inA && ChannelGap(frame.At(x, y), frame.At(bx, by)) > kPlainChange)) ++differ;
                }
            if (differ < kLeastDifference)
                Add(screen, "distinct", rule.pictures[i].first + " and " + rule.pictures[j].first + " look alike (" +
                                            Count(differ, "pixels") + " differ)");
        }
    }
}

// The screen's name becomes the file's name, so taking two screens under one name leaves the
// picture of the later one.
void ScreenInventory::WritePicture(const std::string& screen, const Frame& frame) {
    ImageLib::Image image(frame.width, frame.height);
    std::copy(frame.pixels.begin(), frame.pixels.end(), image.GetBits());
    // The alpha is forced to full, whatever the frame holds in its top byte, so the saved picture
    // has no see-through parts.
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) image.GetBits()[i] |= 0xFF000000u;
    ImageLib::SavePngFile(folder_ + "/" + screen + ".png", image);
    // A quarter-size copy for the contact sheet (every fourth pixel).
    Frame thumb;
    thumb.width = kThumbW;
    thumb.height = kThumbH;
    thumb.pixels.resize(static_cast<std::size_t>(kThumbW) * kThumbH);
    // Takes one pixel near the middle of each 4 x 4 block: column 0 reads x 2 and column 199 reads
    // x 798. The clamping repeats the last pixels of a frame smaller than the screen.
    for (int y = 0; y < kThumbH; ++y)
        for (int x = 0; x < kThumbW; ++x)
            thumb.pixels[static_cast<std::size_t>(y) * kThumbW + x] =
                frame.At(std::min(frame.width - 1, x * 4 + 2), std::min(frame.height - 1, y * 4 + 2));
    // Only the small copy is kept until the sheet is written; the full frame is already on disk.
    frames_.push_back(std::move(thumb));
}

// The numbers start at 1 and follow the order of the Take calls, which is also the order of the
// pictures on the contact sheet.
std::string ScreenInventory::Listing() const {
    std::ostringstream out;
    for (std::size_t s = 0; s < screens_.size(); ++s) {
        out << "== " << s + 1 << " " << screens_[s] << "\n";
        for (const ShownPiece& p : pieces_[s])
            out << "  " << p.what << "  " << Describe(p.rect) << "  layer " << p.layer << " plane " << p.plane
                << "  picture " << p.pictureWidth << " x " << p.pictureHeight << "\n";
    }
    return out.str();
}

void ScreenInventory::WriteContactSheet() const {
    const int count = static_cast<int>(frames_.size());
    if (count == 0) return;
    // Rounds up, so a last row that is not full still gets its space: 12 screens need (12 + 4) / 5
    // = 3 rows.
    const int rows = (count + kSheetColumns - 1) / kSheetColumns;
    // A gap goes before each picture and one more after the last: 5 x 204 + 4 = 1024 pixels
    // across, and 3 x 154 + 4 = 466 down for three rows.
    const int width = kSheetColumns * (kThumbW + kSheetGap) + kSheetGap;
    const int height = rows * (kThumbH + kSheetGap) + kSheetGap;
    ImageLib::Image sheet(width, height);
    // The grey stays visible in the gaps and in the unused places of the last row.
    std::fill(sheet.GetBits(), sheet.GetBits() + static_cast<std::size_t>(width) * height, 0xFF404040u);
    for (int i = 0; i < count; ++i) {
        // The picture with index 7 goes into column 2 of row 1, so its corner is at 4 + 2 x 204 =
        // 412 and 4 + 154 = 158.
        const int left = kSheetGap + (i % kSheetColumns) * (kThumbW + kSheetGap);
        const int top = kSheetGap + (i / kSheetColumns) * (kThumbH + kSheetGap);
        const Frame& thumb = frames_[static_cast<std::size_t>(i)];
        for (int y = 0; y < kThumbH; ++y)
            for (int x = 0; x < kThumbW; ++x)
                sheet.GetBits()[static_cast<std::size_t>(top + y) * width + left + x] = thumb.At(x, y) | 0xFF000000u;
    }
    ImageLib::SavePngFile(folder_ + "/contact_sheet.png", sheet);
    std::ofstream index(folder_ + "/contact_sheet.txt");
    // The sheet itself carries no captions, so the listing beside it tells which screen stands
    // where.
    index << "The contact sheet's screens, left to right, top to bottom:\n" << Listing();
}

}  // namespace game_testing
