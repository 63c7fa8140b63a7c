#include "game/testing/screen_inventory.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/widgets/dx_dialog.h"
#include "engine/widgets/kr_button.h"
#include "engine/widgets/kr_font_button.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/overlay_listing.h"
#include "framework/app/widget_manager.h"
#include "framework/assets/image_lib.h"

namespace game_testing {

namespace {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
// The contact sheet's pictures: a quarter of the screen each, five a row.
constexpr int kThumbW = kScreenW / 4;
constexpr int kThumbH = kScreenH / 4;
constexpr int kSheetColumns = 5;
constexpr int kSheetGap = 4;

std::string Describe(const KrRect& r) {
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ") - (" << r.right << ", " << r.bottom << ")";
    return out.str();
}

bool Inside(const KrRect& r) { return r.left >= 0 && r.top >= 0 && r.right <= kScreenW && r.bottom <= kScreenH; }

bool Overlaps(const KrRect& r) { return r.right > 0 && r.bottom > 0 && r.left < kScreenW && r.top < kScreenH; }

bool Empty(const KrRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The screen rectangle a dialog's text line covers: its position is its
// left edge, right edge or centre by the alignment; a wrapped line fills its
// rectangle, relative to the position.
KrRect TextRect(const KrDxDialog::TEXT_OVERLAY& line) {
    const int x = line.GetX(), y = line.GetY();
    const int w = line.ScaledWidth(), h = line.ScaledHeight();
    if (line.wrapped) return KrRect{x + line.wrapRect.left, y + line.wrapRect.top, x + line.wrapRect.right,
                                    y + line.wrapRect.bottom};
    if (line.alignment == KrFont::kCentre) return KrRect{x - w / 2, y, x - w / 2 + w, y + h};
    if (line.alignment == KrFont::kRight) return KrRect{x - w, y, x, y + h};
    return KrRect{x, y, x + w, y + h};
}

// The shown buttons a player sees: registered, shown and drawn.
std::vector<KrButton*> ShownButtons() {
    std::vector<KrButton*> buttons;
    for (KrOverlay* o : ShownOverlaysInDrawOrder()) {
        auto* b = dynamic_cast<KrButton*>(o);
        if (b != nullptr && b->IsEnabled() && b->ScaledWidth() > 0) buttons.push_back(b);
    }
    return buttons;
}

std::string ButtonName(KrButton& b) {
    if (auto* f = dynamic_cast<KrFontButton*>(&b); f != nullptr && !f->Caption().empty()) return f->Caption();
    return b.GetName().empty() ? std::string("(unnamed)") : b.GetName();
}

KrDxDialog* FocusedDialog(GameHarness& game) {
    const auto& manager = game.App().widgetManager;
    return manager == nullptr ? nullptr : dynamic_cast<KrDxDialog*>(manager->focusWidget);
}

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

struct Trace {
    int pixels = 0;
    int plain = 0;  // pixels changed plainly (kPlainChange)
    KrRect box{kScreenW, kScreenH, 0, 0};
    double contrast = 1.0;
};

Trace TraceOf(const Frame& with, const Frame& without, const KrRect& area) {
    Trace t;
    std::vector<double> ratios;
    const int left = std::max(0, area.left), top = std::max(0, area.top);
    const int right = std::min(with.width, area.right), bottom = std::min(with.height, area.bottom);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint32_t a = with.At(x, y) & 0xFFFFFFu, b = without.At(x, y) & 0xFFFFFFu;
            if (a == b) continue;
            ++t.pixels;
            int most = 0;
            for (int shift = 0; shift < 24; shift += 8)
                most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)));
            if (most > kPlainChange) ++t.plain;
            t.box = KrRect{std::min(t.box.left, x), std::min(t.box.top, y), std::max(t.box.right, x + 1),
                           std::max(t.box.bottom, y + 1)};
            ratios.push_back(ScreenInventory::ContrastRatio(a, b));
        }
    }
    if (!ratios.empty()) {
        const std::size_t core = ratios.size() * 4 / 5;
        std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(core), ratios.end());
        t.contrast = ratios[core];
    }
    return t;
}

// The frame drawn with the changes made, then undone.
Frame DrawnWith(GameHarness& game, const std::function<void()>& make, const std::function<void()>& undo) {
    make();
    Frame frame = game.DrawFrame();
    undo();
    return frame;
}

}  // namespace

ScreenInventory::ScreenInventory(std::string folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
}

double ScreenInventory::ContrastRatio(std::uint32_t a, std::uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void ScreenInventory::Add(const std::string& screen, const std::string& check, const std::string& detail) {
    findings_.push_back(Finding{screen, check, detail});
}

void ScreenInventory::Take(GameHarness& game, const std::string& screen, const ScreenRules& rules) {
    game_ = &game;
    std::vector<ShownPiece> pieces;
    for (KrOverlay* o : ShownOverlaysInDrawOrder()) {
        if (!o->IsEnabled()) continue;
        ShownPiece p;
        auto* button = dynamic_cast<KrButton*>(o);
        p.what = button != nullptr ? "button " + ButtonName(*button) : "overlay " + o->GetName();
        p.rect = o->GetRect();
        p.layer = o->GetLayer();
        p.plane = o->GetPlane();
        p.pictureWidth = o->GetImageWidth();
        p.pictureHeight = o->GetImageHeight();
        pieces.push_back(p);
    }
    if (KrDxDialog* dialog = FocusedDialog(*game_)) {
        for (const auto& line : dialog->Texts()) {
            ShownPiece p;
            p.what = "text " + line->text;
            p.rect = TextRect(*line);
            p.layer = dialog->Background() != nullptr ? dialog->Background()->GetLayer() : 0;
            pieces.push_back(p);
        }
    }
    const Frame frame = game_->DrawFrame();
    CheckPlaces(screen, rules);
    CheckButtons(screen, frame);
    CheckTexts(screen, frame);
    CheckBoard(screen, rules, frame);
    WritePicture(screen, frame);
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
        if (centre.x < 0 || centre.y < 0 || centre.x >= kScreenW || centre.y >= kScreenH) continue;
        // The button drawn last of those under the centre takes the click.
        KrButton* clicked = nullptr;
        for (KrButton* other : buttons)
            if (other->acceptsInput && other->HitTest(centre, 1)) clicked = other;
        if (clicked != &b)
            Add(screen, "on top",
                name + ": its centre clicks " + (clicked ? "button " + ButtonName(*clicked) : std::string("nothing")));
        // A check box's middle may be empty: the whole button counts.
        if (TraceOf(frame, without, rect).plain < kSeenPixels)
            Add(screen, "on top", name + " is not what is drawn at " + Describe(rect));
    }
}

void ScreenInventory::CheckTexts(const std::string& screen, const Frame& frame) {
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
            const std::string text = owned->text;
            if (text.empty() || std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
            seen.push_back(text);
            std::vector<KrDxDialog::TEXT_OVERLAY*> copies;
            KrRect rect = TextRect(*owned);
            for (const auto& other : dialog->Texts()) {
                if (other->text != text) continue;
                copies.push_back(other.get());
                const KrRect r = TextRect(*other);
                rect = KrRect{std::min(rect.left, r.left), std::min(rect.top, r.top), std::max(rect.right, r.right),
                              std::max(rect.bottom, r.bottom)};
            }
            lines.push_back(Line{"text " + text, rect, [copies] { for (auto* c : copies) c->text.clear(); },
                                 [copies, text] { for (auto* c : copies) c->text = text; }});
        }
    }
    for (KrButton* b : ShownButtons()) {
        auto* f = dynamic_cast<KrFontButton*>(b);
        // Captions of buttons a dialog above them suspended are behind it.
        if (f == nullptr || f->Caption().empty() || !f->acceptsInput) continue;
        auto kept = std::make_shared<std::string>(f->Caption());
        auto keptName = std::make_shared<std::string>(f->GetName());
        lines.push_back(Line{"caption " + *kept, f->GetRect(), [f] { f->SetCaption(""); },
                             [f, kept, keptName] {
                                 f->SetCaption(*kept);
                                 f->SetName(*keptName);
                             }});
    }
    for (const Line& line : lines) {
        if (!Overlaps(line.rect)) continue;
        if (!Inside(line.rect)) Add(screen, "inside", line.name + " at " + Describe(line.rect));
        const Frame without = DrawnWith(*game_, line.blank, line.restore);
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
    if (Empty(rules.board)) return;
    for (const auto& [piece, find] : rules.besideBoard) {
        KrOverlay* o = find();
        if (o == nullptr || !o->IsShown() || !o->IsEnabled()) continue;
        const Frame without = DrawnWith(*game_, [o] { o->Disable(); }, [o] { o->Enable(); });
        const Trace trace = TraceOf(frame, without, rules.board);
        if (trace.pixels > 0)
            Add(screen, "board", piece + " draws " + std::to_string(trace.pixels) + " pixels into the board at " +
                                     Describe(trace.box));
    }
}

void ScreenInventory::WritePicture(const std::string& screen, const Frame& frame) {
    ImageLib::Image image(frame.width, frame.height);
    std::copy(frame.pixels.begin(), frame.pixels.end(), image.GetBits());
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) image.GetBits()[i] |= 0xFF000000u;
    ImageLib::SavePngFile(folder_ + "/" + screen + ".png", image);
    // A quarter-size copy for the contact sheet (every fourth pixel).
    Frame thumb;
    thumb.width = kThumbW;
    thumb.height = kThumbH;
    thumb.pixels.resize(static_cast<std::size_t>(kThumbW) * kThumbH);
    for (int y = 0; y < kThumbH; ++y)
        for (int x = 0; x < kThumbW; ++x)
            thumb.pixels[static_cast<std::size_t>(y) * kThumbW + x] =
                frame.At(std::min(frame.width - 1, x * 4 + 2), std::min(frame.height - 1, y * 4 + 2));
    frames_.push_back(std::move(thumb));
}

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
    const int rows = (count + kSheetColumns - 1) / kSheetColumns;
    const int width = kSheetColumns * (kThumbW + kSheetGap) + kSheetGap;
    const int height = rows * (kThumbH + kSheetGap) + kSheetGap;
    ImageLib::Image sheet(width, height);
    std::fill(sheet.GetBits(), sheet.GetBits() + static_cast<std::size_t>(width) * height, 0xFF404040u);
    for (int i = 0; i < count; ++i) {
        const int left = kSheetGap + (i % kSheetColumns) * (kThumbW + kSheetGap);
        const int top = kSheetGap + (i / kSheetColumns) * (kThumbH + kSheetGap);
        const Frame& thumb = frames_[static_cast<std::size_t>(i)];
        for (int y = 0; y < kThumbH; ++y)
            for (int x = 0; x < kThumbW; ++x)
                sheet.GetBits()[static_cast<std::size_t>(top + y) * width + left + x] = thumb.At(x, y) | 0xFF000000u;
    }
    ImageLib::SavePngFile(folder_ + "/contact_sheet.png", sheet);
    std::ofstream index(folder_ + "/contact_sheet.txt");
    index << "The contact sheet's screens, left to right, top to bottom:\n" << Listing();
}

}  // namespace game_testing
