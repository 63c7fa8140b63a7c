/*
 * Lays out the hint dialog and handles its covers, and dims the screen around modal dialogs.
 * Prepare reads each hint file into a thumbnail, sizes the frame by the number of hints, then
 * places a border, a thumbnail and a cover for each. From then on a cover's enabled state is the
 * record of whether its hint is hidden: clicks change it and mouse movement reads it. Thumbnails
 * hold only cell data and borrow the loaded pictures each time they draw.
 */
#include "game/playing/puzzle_hint_dialog.h"

#include <algorithm>

#include "engine/effects/screen_fader.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/puzzle_files.h"

namespace {

constexpr std::uint32_t kHintLabelYellow = 0xFFF883;
const std::string kArt = "States/PLAYING/puzzle/";

// A picture the loading list loaded for the hint dialogs (shared by all).
KrTiledOverlay* Shared(const std::string& name) {
    // Null comes back when there is no application, when the picture is not loaded, or when it is
    // not a tiled overlay, so callers must test for it.
    TuzzlesBase* app = TheAppOrNull();
    return app != nullptr ? dynamic_cast<KrTiledOverlay*>(app->FindLoadedArt(kArt + name)) : nullptr;
}

}  // namespace

// ---- The thumbnails.

void PuzzleHintDlg::ThumbnailHint::Draw(Pyxa::Graphics& g) {
    KrOverlay::Draw(g);
    KrTiledOverlay* tuzzles = Shared("hint_tuzzles.png");
    KrTiledOverlay* coin = Shared("hint_bonuscoin.png");
    KrTiledOverlay* glow = Shared("hint_squareglow.png");
    // The tuzzle strip is required because its width sets the cell size; a missing coin or glow
    // picture only leaves its cells out.
    if (tuzzles == nullptr) return;
    const int cell = tuzzles->ScaledWidth();
    // The strip holds six sizes of each of eight colours.
    const int sizes = std::max(1, tuzzles->GetTileCount() / 8);
    for (int n = 0; n < 36; ++n) {
        const PlayingBase::DropRecord& c = cells[static_cast<std::size_t>(n)];
        KrTiledOverlay* image = c.kind == DropKind::Tuzzle ? tuzzles : c.kind == DropKind::Coin ? coin : glow;
        if (image == nullptr) continue;
        // The strip goes through the colours first, then the sizes: colour 3 at size 2 is tile 3 +
        // 8 * 2 = 19. With six sizes, a size of 9 is drawn as 5.
        if (image == tuzzles) image->SetTile(std::clamp(c.colour, 0, 7) + 8 * std::clamp(c.size, 0, sizes - 1));
        // The one shared picture is moved and drawn for each cell in turn, so its position and
        // tile mean nothing between draws. Cell 8 lands in column 1, row 2.
        image->SetPos(GetX() + cell * (n / 6), GetY() + cell * (n % 6));
        image->Draw(g);
    }
}

// ---- The dialog.

PuzzleHintDlg::PuzzleHintDlg() : FancyDlg(1) {}

PuzzleHintDlg::~PuzzleHintDlg() = default;

void PuzzleHintDlg::Prepare(const std::vector<std::string>& hintFiles) {
    TuzzlesBase& app = TheApp();
    hintFont_ = std::make_unique<KrMonoFont>(app.m_fntMono14);
    hintFont_->SetColour(kHintLabelYellow);
    // Without hints the method stops here, leaving the count and the layout as they were; only the
    // font has been made.
    if (hintFiles.empty()) return;

    count_ = 0;
    const PuzzleFiles files(app.GetRootDir().c_str());
    for (const std::string& file : hintFiles) {
        if (count_ >= kMaxHints) break;
        ThumbnailHint& thumb = thumbs_[static_cast<std::size_t>(count_++)];
        TakeDialogArt(thumb, kArt + "hint_grid.png");
        // No error list is passed, so a damaged hint shows as red tuzzles without a message.
        const LevelBoard board = files.ReadBoardFile(file, nullptr);
        for (std::size_t n = 0; n < thumb.cells.size(); ++n) {
            thumb.cells[n] = PlayingBase::DropRecord{board[n].kind, board[n].colour, board[n].size, 0};
        }
    }

    // This border serves for measuring and as the model for the real ones. With a 200 x 180
    // picture, one hint gives a 300 x 280 frame, and three or four give 510 x 465.
    KrOverlay border(31);
    TakeDialogArt(border, kArt + "thumb_border.png");
    const int w = border.ScaledWidth();
    const int h = border.ScaledHeight();
    const int frameW = count_ == 1 ? w + 100 : 2 * w + 110;
    const int frameH = count_ <= 2 ? h + 100 : 2 * h + 105;

    shadowFont = nullptr;
    mainFont = nullptr;
    highlightFont = nullptr;
    labelFont.TakeFont(*hintFont_);
    SetBackground(GetFrame9(kFrameDialog, frameW, frameH));
    BuildButtonRow(kLabelsOkClose);

    // The rectangle comes from the new background, so this must follow SetBackground; the
    // positions below are worked out from it.
    const KrRect f = Background()->GetRect();
    const int fw = f.right - f.left;
    const int cy = (f.top + f.bottom) / 2;
    for (int k = 0; k < count_; ++k) {
        KrOverlay& b = borders_[static_cast<std::size_t>(k)];
        KrTiledOverlay& cover = covers_[static_cast<std::size_t>(k)];
        b.CopyAttributes(border);
        // A single hint has its own cover picture; otherwise cover k uses number k + 1, so the
        // second is "hint_reveal_2_888.png".
        const std::string coverName = count_ == 1 ? "hint_reveal.png" : "hint_reveal_" + std::to_string(k + 1) + "_888.png";
        if (KrTiledOverlay* art = Shared(coverName)) {
            cover.CopyAttributes(*art);
            cover.SetTiles(art->GetTileCount(), art->GetRows(), art->GetColumns());
        } else {
            cover.LoadTiles(kArt + coverName, "", 1, 2, 2);
        }
        cover.SetLayer(31);
    }
    // For a 200 x 180 border the centres lie 105 left and right of the middle, leaving 10 between
    // the pictures. The rows lie 102 above and 82 below it, leaving 4.
    const int xL = f.left + fw / 2 - w / 2 - 5;
    const int xR = f.left + fw / 2 + w / 2 + 5;
    const int yT = cy - h / 2 - 12;
    const int yB = cy + h / 2 - 8;
    const auto centreAt = [&](int k, int x, int y) { borders_[static_cast<std::size_t>(k)].SetCenter(x, y); };
    switch (count_) {
        case 1:
            borders_[0].CenterIn(f);
            borders_[0].MoveBy(0, -10);
            break;
        case 2:
            centreAt(0, xL, cy - 10);
            centreAt(1, xR, cy - 10);
            break;
        case 3:
            centreAt(0, xL, yT);
            centreAt(1, xR, yT);
            centreAt(2, f.left + fw / 2, yB);
            break;
        // Four hints end up here: an empty list has already returned and the reading loop stops at
        // kMaxHints.
        default:
            centreAt(0, xL, yT);
            centreAt(1, xR, yT);
            centreAt(2, xL, yB);
            centreAt(3, xR, yB);
            break;
    }
    for (int k = 0; k < count_; ++k) {
        KrOverlay& b = borders_[static_cast<std::size_t>(k)];
        ThumbnailHint& thumb = thumbs_[static_cast<std::size_t>(k)];
        KrTiledOverlay& cover = covers_[static_cast<std::size_t>(k)];
        // Both pictures are centred on the border before AddChild is told to keep the offsets, so
        // the border must have its final place by now.
        thumb.CenterIn(b.GetRect());
        cover.CenterIn(b.GetRect());
        AddChild(&b, kKeepOffset, kKeepOffset, true);
        AddChild(&thumb, kKeepOffset, kKeepOffset, true);
        AddChild(&cover, kKeepOffset, kKeepOffset, true);
        // Every hint starts hidden.
        cover.Enable();
    }
    Move(app.ScreenWidth() / 2 - frameW / 2, count_ <= 2 ? 120 : 15);
}

void PuzzleHintDlg::ToggleThumbnailAt(bool uncover, int x, int y) {
    for (int k = 0; k < count_; ++k) {
        KrTiledOverlay& cover = covers_[static_cast<std::size_t>(k)];
        // A cover already in the wanted state is passed over, so a repeated click changes nothing.
        // A disabled cover is still found by its rectangle, which lets a right click bring it
        // back.
        if (cover.IsEnabled() != uncover || !PointInRect(cover.GetRect(), x, y)) continue;
        if (uncover) {
            cover.Disable();
        } else {
            cover.Enable();
        }
        return;
    }
}

void PuzzleHintDlg::LeftClick(int x, int y) { ToggleThumbnailAt(true, x, y); }

void PuzzleHintDlg::RightClick(int x, int y) { ToggleThumbnailAt(false, x, y); }

void PuzzleHintDlg::MouseInput(int x, int y, bool leftHeld, bool rightHeld) {
    for (int k = 0; k < count_; ++k) {
        KrTiledOverlay& cover = covers_[static_cast<std::size_t>(k)];
        // Only covers still in place change tile: 1 under the mouse, 0 elsewhere.
        if (!cover.IsEnabled()) continue;
        cover.SetTile(PointInRect(cover.GetRect(), x, y) ? 1 : 0);
    }
    FancyDlg::MouseInput(x, y, leftHeld, rightHeld);
}

// Starts the fade and hands the value back unchanged, so the call can stand inside an expression;
// EndScreenDim undoes the fade.
int BeginScreenDim(int value) {
    TheApp().m_ScreenFader.FadeTo(30, 50);
    return value;
}

void EndScreenDim() { TheApp().m_ScreenFader.FadeOut(); }
