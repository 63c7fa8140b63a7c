#pragma once
// The hint dialog of Puzzle mode: up to four small boards, each under a
// cover.  A left click on a cover shows that hint, a right click covers it
// again, the cover under the mouse lights up; "OK" or Escape closes it.
// The hint button makes one per puzzle (Prepare) and shows it each time.
//
// Also the dimming around the game's modal dialogs.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/kr_font.h"
#include "engine/overlays/tiled_overlay.h"
#include "game/app/dialog_kit.h"
#include "game/pieces/playing_base.h"

class PuzzleHintDlg : public FancyDlg {
public:
    static constexpr int kMaxHints = 4;
    static constexpr int kOkId = 2;

    // A small picture of a 6 x 6 board; cell n is column n / 6, row n % 6.
    class ThumbnailHint : public KrOverlay {
    public:
        ThumbnailHint() : KrOverlay(31) {}
        void Draw(Pyxa::Graphics& g) override;
        std::array<PlayingBase::DropRecord, 36> cells{};
    };

    PuzzleHintDlg();
    ~PuzzleHintDlg() override;

    // Reads the hint files (at most four are used) and lays the dialog out;
    // nothing without hints.
    void Prepare(const std::vector<std::string>& hintFiles);
    int HintCount() const { return count_; }

    // Uncovers (or, with uncover false, covers) the first cover at the point.
    void ToggleThumbnailAt(bool uncover, int x, int y);

    void LeftClick(int x, int y) override;
    void RightClick(int x, int y) override;
    void MouseInput(int x, int y, bool leftHeld, bool rightHeld) override;

    // ---- For tests.
    KrTiledOverlay& Cover(int k) { return covers_[static_cast<std::size_t>(k)]; }
    KrOverlay& Border(int k) { return borders_[static_cast<std::size_t>(k)]; }
    ThumbnailHint& Thumbnail(int k) { return thumbs_[static_cast<std::size_t>(k)]; }

private:
    std::int32_t count_ = 0;
    std::unique_ptr<KrMonoFont> hintFont_;
    std::array<ThumbnailHint, kMaxHints> thumbs_;
    struct BorderPicture : KrOverlay {
        BorderPicture() : KrOverlay(31) {}
    };
    struct CoverTiles : KrTiledOverlay {
        CoverTiles() : KrTiledOverlay(31) {}
    };
    std::array<BorderPicture, kMaxHints> borders_;
    std::array<CoverTiles, kMaxHints> covers_;
};

// The screen fader darkens to half around a modal dialog, and clears again.
int BeginScreenDim(int value);
void EndScreenDim();
