/*
 * Shows the puzzles in pages of thumbnails and starts the one the player chooses. Page p begins
 * with puzzle 4 * p - 3, and puzzles, scores and restarts are reached through the Host. A click on
 * a thumbnail restarts the level at once, while an arrow turns the page and sets a countdown, at
 * whose end StepStartCountdown starts the first unsolved puzzle there. The turn is drawn as a
 * slide: SetPage copies the old thumbnails into oldPage, UpdateSlide takes progress from 0 to 1,
 * and Draw places both sets by it. Layout gives the thumbnails and arrows their pictures and
 * places.
 */
#include "game/screen/puzzle_select.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/app/engine_button.h"
#include "game/app/app_caches.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/pieces_context.h"
#include "game/screen/screen_draw.h"

namespace {

constexpr const char* kDotsFile = "states/playing/puzzle/cauldra/thumb_dots.png";
// Tiles 0 to 7 are the colours of the board; tile 8 stands for a cell with any other value.
constexpr int kDotTiles = 9;
constexpr std::uint32_t kSolvedNumberColour = 0x51E6F4;    // (81, 230, 244)
constexpr std::uint32_t kUnsolvedNumberColour = 0xFFE600;  // (255, 230, 0)
constexpr int kArrowFlags = EngineButton::kHoverHighlight | EngineButton::kDisabledLook;

using ScreenDraw::Trunc;

using Pieces::Bank;

// The board dots, loaded on first use and kept while the application stands.
KrTiledOverlay& Dots() {
    static AppCache<std::unique_ptr<KrTiledOverlay>> dots(AppCacheScope::kApplication);
    return *dots.Get([] {
        auto d = std::make_unique<KrTiledOverlay>(KrOverlay::kBackLayer);
        d->LoadTiles(kDotsFile, "", kDotTiles, 1, kDotTiles);
        return d;
    });
}

// The thumbnails' number fonts, made once from the application's 14-point
// font and kept while the application stands.
KrFont* NumberFont(bool solved) {
    TuzzlesBase* app = TheAppOrNull();
    if (app == nullptr) return nullptr;
    static AppCache<std::array<std::unique_ptr<KrMonoFont>, 2>> fonts(AppCacheScope::kApplication);
    auto& made = fonts.Get([app] {
        // Two fonts, because the colour is set on the font itself and not passed when drawing.
        // Index 0 is for unsolved puzzles and 1 for solved ones, as the return below expects.
        std::array<std::unique_ptr<KrMonoFont>, 2> f{std::make_unique<KrMonoFont>(app->m_fntMono14),
                                                     std::make_unique<KrMonoFont>(app->m_fntMono14)};
        f[0]->SetColour(kUnsolvedNumberColour);
        f[1]->SetColour(kSolvedNumberColour);
        return f;
    });
    return made[solved ? 1 : 0].get();
}

}  // namespace

// ===================================================================== Thumbnail

PuzzleSelect::Thumbnail::Thumbnail() : KrTiledOverlay(PuzzleSelect::kLayer) {}

// The thumbnail's own place and scale are kept aside and put back, so that changing the frame,
// even in the middle of a slide, does not move or stretch it.
void PuzzleSelect::Thumbnail::TakeFrame() {
    Overlays* bank = Bank();
    if (bank == nullptr) return;
    KrTiledOverlay& frame = stars != 0 ? bank->Cauldra.Puzzle.ThumbSolved : bank->Cauldra.Puzzle.ThumbUnsolved;
    const int x = GetX();
    const int y = GetY();
    const double sx = GetScaleX();
    const double sy = GetScaleY();
    CopyAttributes(frame);
    SetTiles(frame.GetTileCount(), frame.GetRows(), frame.GetColumns());
    SetPos(x, y);
    SetScale(sx, sy);
}

// The board is read only when the number changes and exists. A number past the last puzzle is
// stored all the same; PuzzleSelect tests it with IsValidPuzzle before drawing or hitting the
// thumbnail.
void PuzzleSelect::Thumbnail::SetPuzzle(int n, Host& host) {
    if (n != puzzle && n <= host.PuzzleCount()) {
        // Read into a local first, so a read that fails leaves the board as it was and not half
        // filled.
        Board fresh{};
        if (host.ReadPuzzleBoard(n, fresh)) board = fresh;
    }
    puzzle = n;
    const bool wasSolved = stars != 0;
    // A negative answer from the host counts as 0, unsolved.
    stars = std::max(0, host.PuzzleStars(n));
    // The frame depends only on solved or not, so going from 0 to 1 star takes a new one and going
    // from 1 to 3 does not.
    if (!framed_ || wasSolved != (stars != 0)) {
        TakeFrame();
        framed_ = true;
    }
}

void PuzzleSelect::Thumbnail::CopyThumbnail(const Thumbnail& other) {
    puzzle = other.puzzle;
    stars = other.stars;
    word = other.word;
    board = other.board;
    current = other.current;
    SetPos(other.GetX(), other.GetY());
    SetScale(other.GetScaleX(), other.GetScaleY());
    // Comes after the stars, which choose the frame, and after the place and scale, which
    // TakeFrame preserves.
    TakeFrame();
    framed_ = true;
}

KrRect PuzzleSelect::Thumbnail::CellsArea() const {
    const KrTiledOverlay& dots = Dots();
    const int left = GetX() + 22, top = GetY() + 40;
    // Six dots with five gaps of 2 between them: the last - 2 drops the gap after the sixth. With
    // dots 8 wide that is 6 * 10 - 2 = 58.
    return KrRect{left, top, left + 6 * (dots.GetTileWidth() + 2) - 2, top + 6 * (dots.GetTileHeight() + 2) - 2};
}

void PuzzleSelect::Thumbnail::Draw(Pyxa::Graphics& g) {
    const double s = GetScaleX();
    // A thumbnail squeezed to a tenth of its width or less is left out altogether.
    if (s <= 0.1) return;
    SetTile(current ? 1 : 0);
    KrTiledOverlay::Draw(g);
    const int X = GetX();
    const int Y = GetY();
    // The number is drawn without the scale, so it waits until the thumbnail has at least half its
    // width.
    if (s >= 0.5) {
        if (KrFont* font = NumberFont(stars >= 1))
            font->DrawAt(X + ScaledWidth() / 2, Y + 13, &g, std::to_string(puzzle), KrFont::kCentre);
    }
    KrTiledOverlay& dots = Dots();
    const int dw = dots.GetTileWidth();
    const int dh = dots.GetTileHeight();
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            // The board is stored column by column, with i the column and j the row: column 2, row
            // 3 is cell 15.
            const int colour = board[static_cast<std::size_t>(i * 6 + j)].colour;
            ScreenDraw::Look look;
            look.tile = colour >= 0 && colour <= 7 ? colour : 8;
            // Only the distance across is scaled, because a slide squeezes the width and leaves
            // the height. With dots 8 wide and s 0.5, column 2 is at (22 + 20) * 0.5 = 21.
            ScreenDraw::At(g, &dots, X + Trunc((22 + i * (dw + 2)) * s), Y + 40 + j * (dh + 2), look);
        }
    }
    Overlays* bank = Bank();
    if (bank == nullptr) return;
    KrTiledOverlay& star = bank->Cauldra.Puzzle.ThumbStars;
    for (int f = 0; f < 3; ++f) {
        ScreenDraw::Look look;
        // The first star only says solved and lights none of the three: a value of 3 lights two
        // and 4 lights all.
        look.tile = f < stars - 1 ? 1 : 0;
        look.scaleX = s;
        ScreenDraw::At(g, &star, X + Trunc(65 * s), Y + 38 + f * (star.GetTileHeight() - 6), look);
    }
    if (stars >= 1) {
        KrOverlay& check = bank->Cauldra.Puzzle.ThumbCheck;
        // The check mark is one picture of the bank shared by all thumbnails, so it is scaled and
        // moved under a Restore guard.
        ScreenDraw::Restore keep(check);
        check.SetScale(s, 1.0);
        check.CenterIn(GetRect());
        check.MoveBy(-Trunc(5 * s), 10);
        check.Draw(g);
    }
}

// ===================================================================== PuzzleSelect

PuzzleSelect::PuzzleSelect(Host* host) : KrOverlay(kLayer), host_(host) {
    for (auto& t : thumbnails) t = std::make_unique<Thumbnail>();
    highlight.Disable();
}

// The buttons are members, so one still shown is deactivated before it goes away with this object.
PuzzleSelect::~PuzzleSelect() {
    if (nextButton.IsShown()) nextButton.Deactivate();
    if (previousButton.IsShown()) previousButton.Deactivate();
}

bool PuzzleSelect::IsValidPuzzle(int n) { return host_ != nullptr && n >= 1 && n <= host_->PuzzleCount(); }

int PuzzleSelect::ThumbWidth() const { return thumbnails[0]->GetTileWidth(); }

void PuzzleSelect::Layout() {
    if (TuzzlesBase* app = TheAppOrNull()) pageFont.TakeFont(app->m_fntMono12);
    Overlays* bank = Bank();
    if (bank == nullptr) return;
    auto& p = bank->Cauldra.Puzzle;
    nextButton.InitFromStripOverlay(p.BtnArrowRight, kArrowFlags);
    nextButton.SetPos(721, 504);
    nextButton.SetLayer(kLayer);
    previousButton.InitFromStripOverlay(p.BtnArrowLeft, kArrowFlags);
    previousButton.SetPos(683, 504);
    previousButton.SetLayer(kLayer);
    highlight.CopyAttributes(p.ThumbMouseover);
    // Keeps the highlight hidden after its new attributes until OnMouseMove finds a thumbnail
    // under the mouse.
    highlight.Disable();
    for (std::size_t k = 0; k < thumbnails.size(); ++k) {
        Thumbnail& t = *thumbnails[k];
        t.CopyAttributes(p.ThumbUnsolved);
        t.SetTiles(p.ThumbUnsolved.GetTileCount(), p.ThumbUnsolved.GetRows(), p.ThumbUnsolved.GetColumns());
        // Each thumbnail stands its height less 23 below the one before: at a height of 123 they
        // would be at 80, 180, 280 and so on.
        t.SetPos(kThumbX, 80 + static_cast<int>(k) * (t.GetTileHeight() - 23));
    }
}

void PuzzleSelect::Show() {
    oldPage.clear();
    progress = 1.0;
    // A slide cut short leaves no thumbnail squashed.
    ApplySlideScale();
    sliding = false;
    KrOverlay::Show();
    // Drops a start still pending from an earlier page turn, so showing the panel does not restart
    // a level by itself.
    startCountdown = KrCountdown{};
    if (!nextButton.IsShown()) nextButton.Activate();
    if (!previousButton.IsShown()) previousButton.Activate();
}

void PuzzleSelect::Hide() {
    oldPage.clear();
    progress = 1.0;
    ApplySlideScale();
    sliding = false;
    KrOverlay::Hide();
    nextButton.Deactivate();
    previousButton.Deactivate();
}

void PuzzleSelect::ApplySlideScale() {
    for (auto& t : thumbnails) t->SetScale(progress, 1.0);
    // The widths of the two pages add up to one: at progress 0.25 the new page has a quarter and
    // the old one three quarters.
    for (auto& t : oldPage) t->SetScale(1.0 - progress, 1.0);
}

void PuzzleSelect::SetPage(int p, bool slide) {
    if (host_ == nullptr) return;
    if (slide) {
        progress = 0.0;
        sliding = true;
        // Compares with the page being left, so it has to come before page is overwritten below.
        slideUp = page < p;
        oldPage.clear();
        for (auto& t : thumbnails) {
            if (!IsValidPuzzle(t->puzzle)) continue;
            auto copy = std::make_unique<Thumbnail>();
            // The copies are taken before SetPuzzle gives these same thumbnails the new numbers. A
            // turn during a slide replaces the older copies.
            copy->CopyThumbnail(*t);
            oldPage.push_back(std::move(copy));
        }
    }
    page = p;
    for (int k = 0; k < kThumbnails; ++k) thumbnails[static_cast<std::size_t>(k)]->SetPuzzle(4 * p - 3 + k, *host_);
    if (slide) ApplySlideScale();
    // With 10 puzzles the next arrow works on page 2, as 8 < 10, and is off on page 3, as 12 is
    // not.
    nextButton.SetEnabled(4 * p < host_->PuzzleCount());
    previousButton.SetEnabled(p != 1);
    highlighted = -1;
}

void PuzzleSelect::UpdateSlide() {
    if (!sliding) return;
    progress += kSlideStep;
    // Repeated adding may end a hair below 1; the margin lets that count as finished instead of
    // taking one more step.
    if (progress < 1.0 - 1e-9) {
        ApplySlideScale();
        return;
    }
    progress = 1.0;
    sliding = false;
    oldPage.clear();
    for (auto& t : thumbnails) {
        t->SetScale(1.0, 1.0);
        // Draw shifts the thumbnails during a slide, so their resting place is set again here.
        t->SetPos(kThumbX, t->GetY());
    }
}

int PuzzleSelect::FirstUnsolvedOnPage() {
    const int first = 4 * page - 3;
    if (host_ == nullptr) return first;
    for (int k = 0; k < kThumbnails; ++k)
        if (IsValidPuzzle(first + k) && !host_->IsPuzzleSolved(first + k)) return first + k;
    // Also the answer when all puzzles on the page are solved.
    return first;
}

void PuzzleSelect::OnMouseMove(int x, int y) {
    // While a start is pending the highlight stays as it is.
    if (startCountdown.count != 0) return;
    for (auto& t : thumbnails) {
        if (!IsValidPuzzle(t->puzzle)) continue;
        if (t->HitTest(KrPoint{x, y}, t->GetHitAlphaThreshold())) {
            highlight.CenterIn(t->GetRect());
            highlight.Enable();
            return;
        }
    }
    highlight.Disable();
}

void PuzzleSelect::OnClick(KrPoint press, KrPoint release) {
    if (host_ == nullptr) return;
    for (int k = 0; k < kThumbnails; ++k) {
        Thumbnail& t = *thumbnails[static_cast<std::size_t>(k)];
        const int n = 4 * page - 3 + k;
        if (!IsValidPuzzle(n)) continue;
        const std::uint8_t threshold = t.GetHitAlphaThreshold();
        // Press and release must both fall on the same thumbnail, so dragging off it picks
        // nothing.
        if (!t.HitTest(press, threshold) || !t.HitTest(release, threshold)) continue;
        // While a page turn counts down, the puzzle being played is left
        // already (the turn asked, or it was not under way): a pick starts
        // the puzzle picked, the one being played too, and asks nothing.
        const bool turning = PageTurnCounting();
        if (n == host_->CurrentPuzzle() && !turning) return;
        if (!turning && host_->PuzzleStarted() && !host_->ConfirmAbandon()) return;
        // Cleared before the restart; a countdown left running would later replace the puzzle
        // picked with the highlighted one.
        startCountdown = KrCountdown{};
        host_->ClearScores();
        host_->RestartLevel(n);
        return;
    }
}

// True means the press was for an arrow and is dealt with, even if no page turned; false leaves
// the button to the caller.
bool PuzzleSelect::OnButton(KrButton* button) {
    if (host_ == nullptr || !host_->IsPuzzleMode()) return false;
    const bool next = button == &nextButton;
    if (!next && button != &previousButton) return false;
    const bool moving = host_->PuzzleStarted() && host_->BoardMoving();
    // In both branches a substate of 0 or a moving board restarts the board. They differ when
    // neither holds: with input accepted the turn goes on, otherwise the press is used up without
    // effect.
    if (host_->CanAcceptInput()) {
        if (host_->PlaySubstate() == 0 || moving) host_->RestartPuzzleBoard();
    } else {
        if (host_->PlaySubstate() != 0 && !moving) return true;
        host_->RestartPuzzleBoard();
    }
    if (next && 4 * page >= host_->PuzzleCount()) return true;
    if (!next && page <= 1) return true;
    if (host_->PlaySubstate() != 0 && host_->PuzzleStarted() && !PageTurnCounting() && !host_->ConfirmAbandon())
        return true;
    SetPage(next ? page + 1 : page - 1, true);
    host_->ClearScores();
    // Must follow SetPage, which sets the new page that this searches and resets highlighted to
    // -1.
    highlighted = FirstUnsolvedOnPage();
    // Each turn starts the delay afresh, so paging quickly through several pages starts a puzzle
    // only on the last.
    startCountdown.count = kStartDelay;
    return true;
}

bool PuzzleSelect::PageTurnCounting() const { return startCountdown.count > 0; }

void PuzzleSelect::StepStartCountdown() {
    if (host_ == nullptr || startCountdown.count <= 0) return;
    // A true result means the countdown is still running; the restart below comes on the step that
    // ends it.
    if (startCountdown.Step()) return;
    host_->RestartLevel(IsValidPuzzle(highlighted) ? highlighted : 4 * page - 3);
}

int PuzzleSelect::ThumbX(bool currentPage) const {
    if (!sliding) return kThumbX;
    const int w = ThumbWidth();
    // Going to a higher page, the new page comes in from the right while the old one keeps its
    // left edge. With w 110 and progress 0.25 the new one is 75 to the right. Going back, the old
    // page moves right instead, by 25.
    if (currentPage) return slideUp ? kThumbX + Trunc((1.0 - progress) * (w - 10)) : kThumbX;
    return slideUp ? kThumbX : kThumbX + Trunc(progress * (w - 10));
}

void PuzzleSelect::Draw(Pyxa::Graphics& g) {
    pageFont.DrawAt(730, 33, &g, "PAGE " + std::to_string(page), KrFont::kCentre);
    const int current = host_ != nullptr ? host_->CurrentPuzzle() : -1;
    int drawn = 0;
    for (auto& t : thumbnails) {
        if (!IsValidPuzzle(t->puzzle) || drawn >= kThumbnails) continue;
        t->current = t->puzzle == current;
        // Moves the thumbnails themselves, so the hit tests of the mouse methods follow what was
        // last drawn.
        t->SetPos(ThumbX(true), t->GetY());
        t->Draw(g);
        ++drawn;
    }
    if (highlight.IsEnabled()) highlight.Draw(g);
    // The copies were valid puzzles when SetPage made them, so they are drawn without a further
    // test, and over the new page.
    for (auto& t : oldPage) {
        t->SetPos(ThumbX(false), t->GetY());
        t->Draw(g);
    }
}
