/*
 * Lays out and animates the dialog for a solved puzzle: a jar fills with balls, the score counts
 * up and stars light as it reaches their thresholds. SetupFonts and Layout prepare fonts and
 * pictures, Start takes in one result and resets the animation, and Tick advances it. The jar
 * gates the rest, since neither score nor stars move before its pile has started. Releasing a
 * button ends the dialog with that button's id.
 */
#include "game/playing/puzzle_end_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/app/tuzzles_base.h"
#include "sound/sound_handle.h"

namespace {

constexpr std::uint32_t kLabelYellow = 0xFFF883;
constexpr std::uint32_t kTitleBlue = 0x0485E8;
constexpr std::uint32_t kShadowGrey = 0xDCDCDC;
constexpr const char* kStarSound = "states/playing/bonus/bonus_star.ogg";
constexpr const char* kPuzzleArt = "States/PLAYING/puzzle/";

const ButtonLabel kButtons[] = {
    {"REPLAY PUZZLE", PuzzleEndLevelDlg::kReplayId, 0},
    {"NEXT PUZZLE", PuzzleEndLevelDlg::kNextId, 0},
    {nullptr, 0, 0},
};

void TakeArt(KrOverlay& overlay, const char* name) { TakeDialogArt(overlay, std::string(kPuzzleArt) + name); }

}  // namespace

// ---- The stars.

void PuzzleEndLevelDlg::PoppingStar::Pop() {
    // Update acts only below step 40 and on tile 1, so these two lines start the animation. The
    // centre is stored because scaling changes the star's size.
    step = 0;
    SetTile(1);
    centreX = GetX() + ScaledWidth() / 2;
    centreY = GetCenterY();
}

void PuzzleEndLevelDlg::PoppingStar::Update() {
    if (step >= 40 || GetCurrentTile() != 1) return;
    const int c = step++;
    // The two halves meet at the peak: about 1.11 at c = 0, exactly 1.5 at c = 19, and 1.5 - 0.5 =
    // 1.0 at c = 39, the last step taken. The star thus ends at its plain size without a separate
    // reset.
    const double scale = c + 1 < 20 ? 1.0 + 0.5 * std::sqrt((2.0 * c + 2.0) / 40.0)
                                    : 1.5 - 0.5 * std::pow((2.0 * c - 38.0) / 40.0, 2.0);
    SetUniformScale(scale);
    SetCenter(centreX, centreY);
}

// ---- The dialog.

PuzzleEndLevelDlg::PuzzleEndLevelDlg() : FancyDlg(0), jar_(BallContainerDesc::kEndLevelJar, &quota_) {}

PuzzleEndLevelDlg::~PuzzleEndLevelDlg() = default;

void PuzzleEndLevelDlg::SetupFonts() {
    TuzzlesBase& app = TheApp();
    yellowFont_ = std::make_unique<KrMonoFont>(app.m_fntMono14);
    yellowFont_->SetColour(kLabelYellow);
    scoreBox_.CopyAttributes(GetFrame9(kFrameDisplay, 240, 75));
    scoreFont_.TakeFont(app.m_fntBigTitle);
    scoreText_.Create(scoreBox_.ScaledWidth(), scoreFont_.GetLineHeight() + 5, scoreFont_);
    blueFont_ = std::make_unique<KrMonoFont>(app.m_fntMono14);
    titleShadow_.TakeFont(*blueFont_);
    // Copied before blueFont_ gets its colour, so this shadow starts from the plain font and takes
    // its own grey.
    greyShadow_ = std::make_unique<KrMonoFont>(*blueFont_);
    blueFont_->SetColour(kTitleBlue);
    greyShadow_->SetColour(kShadowGrey);
    titleShadow_.SetTransparency(60);
    greyShadow_->SetTransparency(60);
}

void PuzzleEndLevelDlg::Layout() {
    if (!blueFont_) SetupFonts();
    Setup(blueFont_.get(), *yellowFont_, 320, 250, kButtons);
    shadowFont = &titleShadow_;
    mainFont = nullptr;
    highlightFont = greyShadow_.get();
    const KrRect r = Background()->GetRect();

    TakeArt(title_, "solved_text.png");
    title_.CenterIn(r);
    title_.MoveBy(0, -40);
    AddChild(&title_, kKeepOffset, kKeepOffset, true);

    TakeArt(separator_, "separator.png");
    separator_.AlignTopRight(r);
    separator_.MoveBy(-10, 40);
    AddChild(&separator_, kKeepOffset, kKeepOffset, true);

    scoreBox_.AlignBottomCenter(r);
    scoreBox_.MoveBy(0, -50);
    AddChild(&scoreBox_, kKeepOffset, kKeepOffset, true);
    scoreText_.CenterIn(scoreBox_.GetRect());
    AddChild(&scoreText_, kKeepOffset, kKeepOffset, true);
    AddChild(&jar_, kKeepOffset, kKeepOffset, true);

    TakeArt(tube_, "starholder_tube.png");
    tube_.AlignBottomLeft(r);
    tube_.MoveBy(30 - tube_.ScaledWidth(), 0);
    AddChild(&tube_, kKeepOffset, kKeepOffset, true);
    TakeArt(tubeBack_, "starholder_tube_back.png");
    tubeBack_.SetPos(tube_.GetX() + 46, tube_.GetY() + 63);
    AddChild(&tubeBack_, kKeepOffset, kKeepOffset, true, false);
    TakeArt(glass_, "starholder_glass.png");
    glass_.CenterOnOverlay(tubeBack_);
    AddChild(&glass_, kKeepOffset, kKeepOffset, true);
    for (int k = 1; k <= 2; ++k) {
        KrOverlay& piece = glassTubes_[static_cast<std::size_t>(k - 1)];
        TakeArt(piece, "starholder_glasstube.png");
        piece.AlignTopCenter(tube_.GetRect());
        // Piece 1 stands directly on the tube's top edge and piece 2 one piece height above that.
        piece.SetPos(piece.GetX() + 10, piece.GetY() - k * piece.ScaledHeight());
        AddChild(&piece, kKeepOffset, kKeepOffset, true);
    }
    for (int k = 0; k < 3; ++k) {
        PoppingStar& star = stars_[static_cast<std::size_t>(k)];
        TakeArt(star, "starholder_stars.png");
        // The strip as loaded: the unlit star above the lit one.
        star.SetTiles(2, 2, 1);
        star.SetTile(0);
        // Aligned only after the strip is cut into tiles, because this and the spacing below need
        // the height of one star, not of the whole strip.
        star.AlignBottomCenter(tube_.GetRect());
        // Each star stands one height less 5 pixels above the one before, so the star for
        // limits_.star1 is at the bottom.
        star.SetPos(star.GetX() + 7, star.GetY() - k * (star.ScaledHeight() - 5) - 65);
        star.centreX = star.GetCenterX();
        star.centreY = star.GetCenterY();
        AddChild(&star, kKeepOffset, kKeepOffset, true);
    }
}

std::string PuzzleEndLevelDlg::FormatScore(int n) {
    char text[48];
    if (n < 1000) {
        std::snprintf(text, sizeof text, "[CENTER]%d", n);
    } else {
        std::snprintf(text, sizeof text, "[CENTER]%d,%03d", n / 1000, n % 1000);
    }
    return text;
}

void PuzzleEndLevelDlg::Start(const std::string& titleText, int score, const std::vector<std::int32_t>& colours,
                              const PuzzleScore& limits) {
    TuzzlesBase& app = TheApp();
    limits_ = limits;
    levelScore_ = std::max(0, score);
    quota_ = std::max(0, limits.maxScore);
    shown_ = 0;
    counter_ = 0;
    // A whole maximum score counts up in about three seconds; a limit of 0
    // (never shipped) counts one point an update.  A score above the limit
    // (a puzzle file that promises too little) counts at its own pace, in
    // no more time than a full score.
    const int counted = std::max(quota_, levelScore_);
    // The larger of score and limit sets the pace, so a score over the limit gets bigger steps.
    // With a positive quota_ it is also at least 1, which the division by counted needs.
    if (quota_ > 0 && counted < kCountUpdates) {
        step_ = 1;
        interval_ = kCountUpdates / counted;
    } else {
        step_ = std::max(1, counted / kCountUpdates);
        interval_ = 0;
    }
    Ball::SetRadiusFromImage(app.m_Overlays.Cauldra.Normal.Progress.Ball[0]);
    jar_.MakeCurrent();
    jar_.Reset();
    // The jar is full at the limit and no fuller above it.
    jar_.AddBalls(std::min(levelScore_, quota_), colours);
    scoreText_.SetText(FormatScore(0));

    // The same dialog can be started again, so the earlier title goes first. The two shadow copies
    // lie one pixel up and left, and one pixel down and right, of the title itself.
    DeleteTexts();
    const int x = Background() != nullptr ? Background()->ScaledWidth() / 2 : 160;
    AddText(&titleShadow_, titleText, x - 1, 19, KrFont::kCentre);
    AddText(greyShadow_.get(), titleText, x + 1, 21, KrFont::kCentre);
    AddText(nullptr, titleText, x, 20, KrFont::kCentre);
    for (PoppingStar& star : stars_) {
        // A star still lit from an earlier result may have stopped in mid-swell, so its scale and
        // centre are put back before it can pop again.
        if (star.GetCurrentTile() == 1) {
            star.SetTile(0);
            star.SetUniformScale(1.0);
            star.SetCenter(star.centreX, star.centreY);
        }
        star.step = 0;
    }
}

void PuzzleEndLevelDlg::Tick() {
    FancyDlg::Tick();
    jar_.Step();
    if (!jar_.PileStarted()) return;
    // Intervals 0 and 1 pass on each tick, 3 on every third. The stars' updates at the end wait
    // behind this test too, so a pop slows down with the count.
    if (++counter_ < interval_) return;
    counter_ = 0;
    if (shown_ < levelScore_) {
        // The last step is cut short to land on the score exactly.
        shown_ = std::min(shown_ + step_, levelScore_);
        scoreText_.SetText(FormatScore(shown_));
    }
    const int thresholds[3] = {limits_.star1, limits_.star2, limits_.star3};
    for (int k = 0; k < 3; ++k) {
        PoppingStar& star = stars_[static_cast<std::size_t>(k)];
        // The lit tile is the record that a star has popped, so it pops once although its
        // threshold stays met on later ticks.
        if (shown_ >= thresholds[k] && star.GetCurrentTile() != 1) {
            if (SoundHandle* sound = TheApp().FindLoadedSound(kStarSound)) {
                sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
            }
            star.Pop();
        }
    }
    for (PoppingStar& star : stars_) star.Update();
}

void PuzzleEndLevelDlg::OnButtonReleased(EngineButton* button) {
    // The win song is stopped whichever button was released. The handle and the sound inside it
    // are both tested for null before use.
    if (SoundHandle* song = TheApp().FindLoadedSound(kWinSong); song != nullptr && song->GetSound() != nullptr) {
        if (song->GetSound()->IsPlaying()) song->Stop();
    }
    auto* pressed = dynamic_cast<KrButton*>(button);
    if (pressed != nullptr) EndDialog(pressed->id);
}
