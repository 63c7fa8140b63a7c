#pragma once
// The dialog a solved puzzle shows: the "solved" title, the puzzle's name,
// the score counting up from 0, a jar filling with balls in the colours of
// the glorp scrubbed during the puzzle, and three stars that pop as the
// count passes the puzzle's star thresholds.  "REPLAY PUZZLE" ends it with
// kReplayId, "NEXT PUZZLE" with kNextId.
//
// The in-game screen builds it once (SetupFonts and Layout after loading)
// and, for each solved puzzle, calls Start and runs it modally.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/kr_font.h"
#include "engine/text/text_box.h"
#include "engine/overlays/tiled_overlay.h"
#include "game/app/dialog_kit.h"
#include "game/playing/puzzle_files.h"
#include "game/screen/ball_container.h"

class PuzzleEndLevelDlg : public FancyDlg {
public:
    static constexpr int kReplayId = 4;
    static constexpr int kNextId = 1;
    static constexpr int kCountUpdates = 375;
    static constexpr const char* kWinSong = "music/song_win.ogg";

    // A star of the holder: tile 0 unlit, tile 1 lit; a popped star swells
    // to 1.5 over 20 updates and settles back over the next 20.
    class PoppingStar : public KrTiledOverlay {
    public:
        PoppingStar() : KrTiledOverlay(31) {}
        void Pop();
        void Update();
        std::int32_t centreX = 0, centreY = 0;
        std::int32_t step = 0;
    };

    PuzzleEndLevelDlg();
    ~PuzzleEndLevelDlg() override;

    void SetupFonts();
    void Layout();
    // One showing: the puzzle's name, the game's score, the colours the
    // tube drops collected, and the puzzle's score limit and star thresholds.
    void Start(const std::string& title, int score, const std::vector<std::int32_t>& colours,
               const PuzzleScore& limits);

    void Tick() override;
    void OnButtonReleased(EngineButton* button) override;

    // "[CENTER]999", "[CENTER]1,000", "[CENTER]12,005".
    static std::string FormatScore(int n);

    // ---- For tests.
    int ShownScore() const { return shown_; }
    int Step() const { return step_; }
    int Interval() const { return interval_; }
    PoppingStar& Star(int k) { return stars_[static_cast<std::size_t>(k)]; }
    BallContainer& Jar() { return jar_; }
    KrTextBox& ScoreText() { return scoreText_; }
    KrOverlay& TitlePicture() { return title_; }
    KrOverlay& Separator() { return separator_; }
    KrOverlay& ScoreBox() { return scoreBox_; }
    KrOverlay& Glass() { return glass_; }
    KrOverlay& GlassTube(int k) { return glassTubes_[static_cast<std::size_t>(k)]; }

private:
    std::int32_t shown_ = 0;
    std::int32_t step_ = 1;
    std::int32_t counter_ = 0;
    std::int32_t interval_ = 0;
    std::array<PoppingStar, 3> stars_;
    KrOverlay title_{31};
    KrOverlay separator_{31};
    KrOverlay scoreBox_{31};
    KrFont scoreFont_;
    KrTextBox scoreText_;
    std::unique_ptr<KrMonoFont> blueFont_;
    KrFont titleShadow_;
    std::unique_ptr<KrMonoFont> greyShadow_;
    std::unique_ptr<KrMonoFont> yellowFont_;
    std::int32_t quota_ = 0;
    BallContainer jar_;
    KrOverlay tube_{31}, tubeBack_{31}, glass_{31};
    std::array<KrOverlay, 2> glassTubes_{KrOverlay(31), KrOverlay(31)};
    std::int32_t levelScore_ = 0;
    PuzzleScore limits_{};
};
