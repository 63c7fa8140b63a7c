// The front end's screens drawn as a player sees them: the town's coin
// count and waterfall mist, the tutorial's buttons, the high-score table's
// button holder, the continue question's lines and the dialogs' blue
// captions fit the screen and read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/app/testing/dialog_script.h"
#include "game/app/tuzzles_base.h"
#include "game/frontend/highscore_state.h"
#include "game/frontend/highscores_dialog.h"
#include "game/frontend/intro.h"
#include "game/frontend/start_or_continue_dlg.h"
#include "game/frontend/tutorial_state.h"
#include "game/frontend/vuzivedor.h"
#include "game/screen/factory_guide.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::Frame;

// Each screen is kept in the build's screenshots folder for a look.
void KeepScreen(const Frame& frame, const std::string& name) {
    frame.SavePng(std::string(KR_BINARY_DIR) + "/game/screenshots/art_" + name + ".png");
}

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// The relative luminance of a colour and the contrast ratio of two colours,
// as the accessibility guidelines define them.
double Luminance(std::uint32_t rgb) {
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double c = Channel(rgb, 16 - 8 * i) / 255.0;
        sum += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double Contrast(std::uint32_t a, std::uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int Distance(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (const int shift : {16, 8, 0}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
    return d;
}

class ScreenArtTest : public game_testing::OnePlayerGameTest {
protected:
    ScreenArtTest() : OnePlayerGameTest("PAINTER") {}
    Vuzivedor& Town() { return *static_cast<Vuzivedor*>(App().GetState(kVuzivedorState)); }
    void EnterTown() {
        App().SwitchToState(kVuzivedorState);
        ASSERT_EQ(Game().State(), kVuzivedorState);
        ASSERT_TRUE(Game().StepUntil([&] { return !Town().IsAnimating() && App().m_ScreenFader.IsIdle(); }, 1000));
        if (App().m_pFactoryGuide != nullptr && App().m_pFactoryGuide->IsShown()) {
            App().m_pFactoryGuide->Close();
            Game().Step(60);
        }
    }
    // Runs a dialog through open, and returns the frame drawn while it was
    // open, after updates updates; the dialog then ends with result.
    template <typename Open>
    Frame WhileOpen(Open open, int result, int updates = 40) {
        Frame shot;
        DialogScript script(App());
        script.Wait(updates).Then([&](KrDxDialog& dialog) {
            shot = Game().DrawFrame();
            dialog.EndDialog(result);
            return true;
        });
        open();
        EXPECT_FALSE(script.Stuck());
        return shot;
    }
};

TEST_F(ScreenArtTest, TheTownsCoinCountSitsOnItsBarBesideTheCoin) {
    EnterTown();
    CashDisplay& cash = Town().Cash();
    cash.shownCoins = 400;
    cash.toAdd = cash.toRemove = 0;
    const Frame all = Game().DrawFrame();
    KeepScreen(all, "town");
    cash.coinIcon.SetTransparency(100);
    const Frame number = Game().DrawFrame();
    cash.coinIcon.SetTransparency(0);
    cash.Hide();
    const Frame none = Game().DrawFrame();
    cash.Show();

    const Frame::Difference drawn = all.DifferenceFrom(none);
    ASSERT_GT(drawn.pixels, 0);
    // The box holds the first and last changed rows: a count cut by the
    // screen's bottom edge reaches row 599.
    EXPECT_LE(drawn.box.bottom, 595) << drawn.Describe();
    const Frame::Difference digits = number.DifferenceFrom(none);
    ASSERT_GT(digits.pixels, 0);
    const KrRect icon = cash.coinIcon.GetRect();
    const bool apart = digits.box.right < icon.left || digits.box.left >= icon.right || digits.box.bottom < icon.top ||
                       digits.box.top >= icon.bottom;
    EXPECT_TRUE(apart) << "the number " << digits.Describe() << " beside the coin " << icon.left << "," << icon.top
                       << " - " << icon.right << "," << icon.bottom;
}

TEST_F(ScreenArtTest, TheWaterfallMistIsAFaintHaze) {
    EnterTown();
    Game().Step(400);  // the mist builds up to its steady thickness
    KrParticleSystem& particles = App().m_ParticleSystems[0];
    // Only the mist is looked at (the waterfall's drops are set aside), and
    // unturned: turned or not a particle veils as much, and every display
    // path draws it unturned.
    for (const auto& emitter : particles.Emitters()) {
        for (const auto& particle : emitter->Particles()) {
            if (particle->strip != &App().m_Overlays.Mist) particle->state.alpha = 0;
            particle->state.rot = 0;
        }
    }
    const Frame misty = Game().DrawFrame();
    KeepScreen(misty, "town_mist");
    particles.Hide();
    const Frame clear = Game().DrawFrame();
    particles.Show();
    // Around the waterfall's foot at (542, 122): every pixel keeps most of
    // what lies behind it, and some show the mist.
    int veiled = 0;
    int worst = 0;
    for (int y = 22; y < 222; ++y) {
        for (int x = 442; x < 642; ++x) {
            const std::uint32_t m = misty.At(x, y), c = clear.At(x, y);
            for (const int shift : {16, 8, 0}) {
                const int room = 255 - Channel(c, shift);
                const int lift = Channel(m, shift) - Channel(c, shift);
                if (room > 40) worst = std::max(worst, lift * 100 / room);
            }
            veiled += Distance(m, c) >= 4 ? 1 : 0;
        }
    }
    EXPECT_LE(worst, 45) << "percent of the way to white";
    EXPECT_GT(veiled, 500) << "the mist shows";
}

TEST_F(ScreenArtTest, TheTutorialsButtonsStayOnTheScreen) {
    App().SwitchToState(kTutorialState);
    TutorialState& tutorial = *static_cast<TutorialState*>(App().GetState(kTutorialState));
    Game().Step(60);
    KeepScreen(Game().DrawFrame(), "tutorial");
    for (KrButton* button : {&tutorial.OkButton(), &tutorial.CheckBox()}) {
        const KrRect r = button->GetRect();
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, 800) << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
        EXPECT_LE(r.bottom, 600) << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
    }
    Game().StartAtTitle();
}

TEST_F(ScreenArtTest, TheHighScoreTableLeavesTheScreensBottomRowsAlone) {
    HighscoreState& screen = *static_cast<HighscoreState*>(App().GetState(kHighscoreState));
    screen.pendingRank = 0;
    const Frame shot = WhileOpen([&] {
        App().SwitchToState(kHighscoreState);
        Game().Step();
    }, HighscoresDlg::kOkId, 5);
    ASSERT_EQ(shot.width, 800);
    KeepScreen(shot, "highscore");
    // Behind the dialog's bottom right lies the screen's background picture;
    // its last rows show it unchanged: no holder runs off the screen.
    Game().StartAtTitle();
    App().SwitchToState(kHighscoreState);
    const Frame background = Game().DrawFrame();
    int changed = 0;
    for (int y = 596; y < 600; ++y)
        for (int x = 400; x < 800; ++x) changed += Distance(shot.At(x, y), background.At(x, y)) > 24 ? 1 : 0;
    EXPECT_EQ(changed, 0);
    Game().StartAtTitle();
}

// The rows of a band of the frame that hold text: any pixel far from the
// row's colour at the band's left edge.  Returns the runs of such rows.
std::vector<std::pair<int, int>> TextRuns(const Frame& frame, int left, int right, int top, int bottom, int edgeX) {
    std::vector<std::pair<int, int>> runs;
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t ground = frame.At(edgeX, y);
        bool text = false;
        for (int x = left; x < right && !text; ++x) text = Distance(frame.At(x, y), ground) > 60;
        if (!text) continue;
        if (!runs.empty() && runs.back().second == y - 1) {
            runs.back().second = y;
        } else {
            runs.emplace_back(y, y);
        }
    }
    return runs;
}

TEST_F(ScreenArtTest, TheContinueQuestionsLinesStandApart) {
    StartOrContinueDlg dialog;
    dialog.Layout();
    const Frame shot = WhileOpen([&] { dialog.DoModal(0); }, StartOrContinueDlg::kCancel, 5);
    KeepScreen(shot, "continue");
    const KrRect bg = dialog.Background()->GetRect();
    const int cx = (bg.left + bg.right) / 2;
    // Below the title picture, above the buttons.
    const auto runs = TextRuns(shot, cx - 160, cx + 160, bg.top + 76, bg.top + 170, bg.left + 30);
    ASSERT_EQ(runs.size(), 3u) << "three lines, each apart from the next";
    for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_GE(runs[i].first - runs[i - 1].second, 4) << i;
}

// The contrast of the dialogs' blue captions against the colour most of the
// box round them shows.
double BlueCaptionContrast(const Frame& shot) {
    constexpr std::uint32_t kBlue = 0x0485E8;
    KrRect box{800, 600, -1, -1};
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (Distance(shot.At(x, y), kBlue) > 12) continue;
            box = KrRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
        }
    }
    if (box.right < box.left) return 0;  // no blue caption drawn
    std::map<std::uint32_t, int> colours;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) ++colours[shot.At(x, y) & 0xFFFFFFu];
    const auto ground = std::max_element(colours.begin(), colours.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return Contrast(kBlue, ground->first);
}

TEST_F(ScreenArtTest, TheOptionsAndPlayersDialogsBlueCaptionsRead) {
    const Frame options = WhileOpen([&] { App().ShowOptionsDialog("CANCEL"); }, 2);
    KeepScreen(options, "options");
    EXPECT_GE(BlueCaptionContrast(options), 3.0) << "OPTIONS";

    Intro& title = *static_cast<Intro*>(App().GetState(kIntroState));
    KrButton& menu = title.Button(Intro::kMenuButton);
    ASSERT_TRUE(Game().StepUntil([&] { return menu.IsShown() && menu.acceptsInput; }, 1000));
    Game().Click(menu.GetCenterX(), menu.GetCenterY());
    ASSERT_TRUE(title.Menu().IsOpen());
    KrButton& entry = title.Menu().EntryButton(IntroMenu::kPlayers);
    const Frame players = WhileOpen([&] { Game().Click(entry.GetCenterX(), entry.GetCenterY()); }, 1);
    KeepScreen(players, "players");
    EXPECT_GE(BlueCaptionContrast(players), 3.0) << "PLAYERS";
}

}  // namespace
