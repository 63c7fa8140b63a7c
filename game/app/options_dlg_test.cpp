/*
 * Exercises the options dialog, its player options page and the tip page, from the slider
 * arithmetic up to a dialog drawn over the title. The interactive tests share a pattern: the
 * dialog is built, steps are queued on a DialogScript, and Run or DoModal plays them until a step
 * closes the dialog. Steps write what they see into locals captured by reference, which are
 * checked once that call has returned. Volumes and the selected player belong to the application
 * that App() returns, so the fixtures save them and put them back.
 */
#include "game/app/options_dlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/app/testing/dialog_script.h"
#include "game/app/tuzzles_base.h"
#include "platform/dsound.h"
#include "platform/dsound_config.h"
#include "sound/sound_handle.h"

namespace {

// The expected range is the track width less half the thumb width, and at least 0: 240 and 20 give
// 230. The distance from trackX is held inside that range and scaled to 0..100, so x 215 gives 115
// * 100 / 230 = 50. A thumb twice as wide as the track leaves no range, and the value is then 0.
TEST(VolumeSlider, ValuesFollowTheThumbAndNeverDivideByZero) {
    struct Case {
        int x;
        int trackX;
        int trackWidth;
        int thumbWidth;
        int value;
    };
    const Case cases[] = {
        {100, 100, 240, 20, 0},  {50, 100, 240, 20, 0},    {330, 100, 240, 20, 100}, {900, 100, 240, 20, 100},
        {215, 100, 240, 20, 50}, {101, 100, 240, 40, 0},   // one pixel of 220 rounds down
        {150, 100, 10, 40, 0},   {150, 100, 20, 40, 0},    // no range at all: 0, no division
        {150, 100, 0, 0, 0},     {150, 100, -5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " track " << c.trackWidth << " thumb " << c.thumbWidth);
        EXPECT_EQ(SliderValueAt(c.x, c.trackX, c.trackWidth, c.thumbWidth), c.value);
    }
    EXPECT_EQ(SliderRange(240, 20), 230);
    EXPECT_EQ(SliderRange(10, 40), 0);
    EXPECT_EQ(SliderOffset(50, 240, 30), 112);  // 50 x 225 / 100
    EXPECT_EQ(SliderOffset(100, 10, 40), 0);
    // A value above 100 counts as 100, so the offset stops at the full range.
    EXPECT_EQ(SliderOffset(250, 240, 20), 230);
}

class OptionsDlgTest : public SharedGameDialogTest {
protected:
    // The volumes are read before the dialog exists, so TearDown puts back the values from before
    // the test touched anything.
    void SetUp() override {
        SharedGameDialogTest::SetUp();
        music_ = App().m_MusicGroup.Volume();
        sound_ = App().m_SoundGroup.Volume();
        dialog_ = std::make_unique<OptionsDlg>();
        dialog_->Build();
    }
    void TearDown() override {
        dialog_.reset();
        App().m_MusicGroup.SetVolume(music_);
        App().m_SoundGroup.SetVolume(sound_);
    }
    std::unique_ptr<OptionsDlg> dialog_;
    int music_ = 0;
    int sound_ = 0;
};

TEST_F(OptionsDlgTest, SlidersScaleAndPlaceTheirThumbsAndSwapThemAfter50) {
    OptionsDlg& d = *dialog_;
    struct Case {
        int v;
        double scale;
        double bigScale;
        bool big;
    };
    const Case cases[] = {{0, 1.0, 0.7, false}, {50, 1.5, 0.85, false}, {51, 1.51, 0.853, true}, {100, 2.0, 1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        d.SetSlider(d.MusicThumb(), d.MusicBigThumb(), d.MusicTrack(), c.v);
        EXPECT_NEAR(d.MusicThumb().GetScaleX(), c.scale, 1e-9);
        EXPECT_NEAR(d.MusicBigThumb().GetScaleX(), c.bigScale, 1e-9);
        EXPECT_EQ(d.MusicBigThumb().IsEnabled(), c.big);
        EXPECT_EQ(d.MusicThumb().IsEnabled(), !c.big);
        const KrRect track = d.MusicTrack().GetRect();
        EXPECT_EQ(d.MusicThumb().GetRect().bottom, track.bottom);
        // The expected position uses the width after SetSlider has scaled the thumb, because a
        // wider thumb has less room to travel on the same track.
        EXPECT_EQ(d.MusicThumb().GetX(),
                  track.left + c.v * (d.MusicTrack().ScaledWidth() - d.MusicThumb().ScaledWidth() / 2) / 100);
        EXPECT_EQ(d.MusicValue(), c.v);
    }
    // The generated art leaves the thumb room to travel at full size.
    EXPECT_GT(SliderRange(d.MusicTrack().ScaledWidth(), d.MusicThumb().ScaledWidth()), 0);
}

TEST_F(OptionsDlgTest, DraggingTheMusicThumbSetsTheVolumeLiveWithinZeroTo100AndEscapeCloses) {
    OptionsDlg& d = *dialog_;
    d.CenterHorizontally(70);
    d.LoadVolumes();
    std::vector<int> seen;
    DialogScript script(App());
    KrPoint start{};
    script.Wait(2).Then([&](KrDxDialog&) {
        // The thumb to grab is the enabled one, so the press lands on it whatever volume was
        // loaded.
        const KrOverlay& thumb = d.MusicValue() < 51 ? d.MusicThumb() : d.MusicBigThumb();
        start = thumb.GetCenter();
        App().widgetManager->MouseMove(start.x, start.y);
        App().widgetManager->MouseDown(start.x, start.y, 1);
        return true;
    });
    // Moves of 600 pixels either way must end at the limits 0 and 100. dx is captured by value
    // because the steps run inside Run, when this loop variable is gone.
    for (const int dx : {-600, 600}) {
        script.Then([&, dx](KrDxDialog&) {
            App().widgetManager->MouseMove(start.x + dx, start.y);
            return true;
        });
        script.Then([&](KrDxDialog&) {
            seen.push_back(App().m_MusicGroup.Volume());
            seen.push_back(d.MusicValue());
            return true;
        });
    }
    script.Then([&](KrDxDialog&) {
        App().widgetManager->MouseUp(start.x + 600, start.y, 1);
        return true;
    });
    script.Wait(2).Key(0x1B);
    const bool windowed = App().windowed;
    EXPECT_EQ(d.Run(), OptionsDlg::kCloseId);
    EXPECT_FALSE(script.Stuck());
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 100, 100}));
    // The toggle's caption names the mode it switches to.
    bool full = false;
    bool win = false;
    for (const auto& line : d.Texts()) {
        full = full || line->text == "PLAY FULL SCREEN";
        win = win || line->text == "PLAY WINDOWED";
    }
    EXPECT_EQ(full, windowed);
    EXPECT_EQ(win, !windowed);
}

TEST_F(OptionsDlgTest, DraggingTheSoundThumbPreviewsTheVolumeWithoutRestartingAPlayingPreview) {
    OptionsDlg& d = *dialog_;
    d.CenterHorizontally(70);
    d.LoadVolumes();
    SoundHandle* preview = App().FindLoadedSound(OptionsDlg::kPreviewSound);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->GetSound(), nullptr);
    CDirectSound& sound = *preview->GetSound();
    // Stopping earlier playback makes the first thumb move the one that starts the preview.
    sound.Stop();
    const auto position = [&] {
        std::uint32_t play = 0;
        std::uint32_t write = 0;
        sound.Voice(0)->GetCurrentPosition(&play, &write);
        return play;
    };
    struct Seen {
        bool playing;
        std::uint32_t position;
    };
    std::vector<Seen> seen;
    std::vector<std::int16_t> mix;
    DialogScript script(App());
    KrPoint start{};
    script.Wait(2).Then([&](KrDxDialog&) {
        const KrOverlay& thumb = d.SoundValue() < 51 ? d.SoundThumb() : d.SoundBigThumb();
        start = thumb.GetCenter();
        App().widgetManager->MouseMove(start.x, start.y);
        App().widgetManager->MouseDown(start.x, start.y, 1);
        return true;
    });
    // Move, mix a little, move again: the preview plays on from where it was.
    for (const int dx : {-20, -40}) {
        script.Then([&, dx](KrDxDialog&) {
            App().widgetManager->MouseMove(start.x + dx, start.y);
            // The state is recorded after the move but before mixing, so the second record shows
            // the advance made by the first step's mixing. A restart on the second move would lose
            // that advance.
            seen.push_back({sound.IsPlaying(), position()});
            platform::MixAudio(mix, 512);
            return true;
        });
    }
    // Once it has ended, the next move plays it again from its start.
    script.Then([&](KrDxDialog&) {
        // The limit of 400 passes keeps an endless preview from hanging the test; the next record
        // would then still say playing and fail the check on seen[2].
        for (int i = 0; i < 400 && sound.IsPlaying(); ++i) platform::MixAudio(mix, 1024);
        seen.push_back({sound.IsPlaying(), position()});
        App().widgetManager->MouseMove(start.x - 60, start.y);
        seen.push_back({sound.IsPlaying(), position()});
        App().widgetManager->MouseUp(start.x - 60, start.y, 1);
        return true;
    });
    script.Wait(2).Key(0x1B);
    EXPECT_EQ(d.Run(), OptionsDlg::kCloseId);
    EXPECT_FALSE(script.Stuck());
    sound.Stop();
    // The records are the two moves, the state after the sound ran out, and the move that plays it
    // again. ASSERT stops the test here if one is missing, as the indexing below needs all four.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].playing);
    EXPECT_TRUE(seen[1].playing);
    EXPECT_GT(seen[1].position, seen[0].position);
    EXPECT_FALSE(seen[2].playing);
    EXPECT_TRUE(seen[3].playing);
    EXPECT_LT(seen[3].position, seen[1].position);
    EXPECT_EQ(App().m_SoundGroup.Volume(), d.SoundValue());
}

TEST_F(OptionsDlgTest, ThePlayerOptionsButtonFollowsTheEnabledFlag) {
    OptionsDlg& d = *dialog_;
    d.SetPlayerOptionsEnabled(false);
    EXPECT_FALSE(d.PlayerOptionsButton().inputEnabled);
    d.SetPlayerOptionsEnabled(true);
    EXPECT_TRUE(d.PlayerOptionsButton().inputEnabled);
    EXPECT_EQ(d.PlayerOptionsButton().Caption(), "Player options");
    ASSERT_EQ(d.OwnedButtons().size(), 2u);
    EXPECT_EQ(d.OwnedButtons()[0]->Caption(), "APPLY");
    EXPECT_EQ(d.OwnedButtons()[1]->id, 2);
}

}  // namespace

namespace {

TEST_F(OptionsDlgTest, TheOpenDialogIsDrawnOverTheTitle) {
    OptionsDlg& d = *dialog_;
    d.CenterHorizontally(70);
    const game_testing::Frame before = Game().DrawFrame();
    game_testing::Frame during;
    KrRect bg{};
    DialogScript script(App());
    script.Wait(30).Then([&](KrDxDialog& dialog) {
        // The frame is drawn inside the step because the dialog is open only while Run is active;
        // Escape then closes it from the same step.
        during = Game().DrawFrame();
        bg = dialog.Background()->GetRect();
        dialog.HandleKey(0x1B);
        return true;
    });
    EXPECT_EQ(d.Run(), OptionsDlg::kCloseId);
    ASSERT_EQ(during.width, before.width);
    EXPECT_GT(during.ShareChangedFrom(before, bg), 0.5);
}

}  // namespace

namespace {

// A player of its own for the test, taken away afterwards.
class PlayerOptionsTest : public SharedGameDialogTest {
protected:
    void SetUp() override {
        SharedGameDialogTest::SetUp();
        previous_ = App().m_CurrentPlayer;
        player_ = App().CreatePlayer("Options Tester");
        // A failed ASSERT leaves SetUp with player_ still negative, which TearDown takes as
        // nothing to delete.
        ASSERT_GE(player_, 0);
        App().SelectPlayer(player_);
    }
    void TearDown() override {
        if (player_ >= 0) App().DeletePlayer(player_);
        if (previous_ >= 0) App().SelectPlayer(previous_);
    }
    TuzzlesBase& Base() { return App(); }
    // A click on a toggle as the mouse gives it: the flip, then the dialog told.
    static void Click(PlayerOptionsDlg& d, KrButton& b) {
        b.Toggle();
        d.OnButtonReleased(&b);
    }

    int previous_ = -1;
    int player_ = -1;
};

// Box 5 holds AlwaysPlayDifficulty and enables or disables the Normal and Expert pair, which store
// DifficultyToPlay as 0 and 1. The keys are written before the dialog is built, so the first
// checks see the state taken from the profile.
TEST_F(PlayerOptionsTest, BoxesFollowTheProfileAndAlwaysPlayGovernsTheDifficultyPair) {
    Base().SetProfileInt(nullptr, "OnlyPlayNewMovies", 1);
    Base().SetProfileInt(nullptr, "AlwaysPlayDifficulty", 1);
    Base().SetProfileInt(nullptr, "DifficultyToPlay", 1);
    PlayerOptionsDlg d;
    d.Build();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(PlayerOptionsDlg::kBoxes[i].key);
        // No frenzy key: the frenzy phase is on, and its box ticked.
        EXPECT_EQ(d.CheckBox(i).checked, (i == 2 || i == 3 || i == 5) ? 1 : 0);
        if (i > 0) {
            EXPECT_EQ(d.CheckBox(i).GetX(), d.CheckBox(i - 1).GetX());
            EXPECT_EQ(d.CheckBox(i).GetY(), d.CheckBox(i - 1).GetY() + d.CheckBox(i - 1).ScaledHeight() + 25);
        }
    }
    EXPECT_EQ(d.NormalButton().GetX(), d.CheckBox(5).GetX() + 162);
    EXPECT_EQ(d.ExpertButton().GetX(), d.CheckBox(5).GetX() + 285);
    EXPECT_EQ(d.ExpertButton().checked, 1);
    EXPECT_EQ(d.NormalButton().checked, 0);
    EXPECT_TRUE(d.ExpertButton().inputEnabled);

    // Unticking "Always play" turns both off and leaves the stored difficulty alone.
    Click(d, d.CheckBox(5));
    EXPECT_EQ(Base().GetProfileInt(nullptr, "AlwaysPlayDifficulty"), 0);
    EXPECT_FALSE(d.NormalButton().inputEnabled);
    EXPECT_FALSE(d.ExpertButton().inputEnabled);
    EXPECT_EQ(Base().GetProfileInt(nullptr, "DifficultyToPlay"), 1);

    Click(d, d.CheckBox(5));
    Click(d, d.NormalButton());
    EXPECT_EQ(Base().GetProfileInt(nullptr, "DifficultyToPlay"), 0);
    EXPECT_EQ(d.NormalButton().checked, 1);
    EXPECT_EQ(d.ExpertButton().checked, 0);
    // A latched radio clicked again stays latched.
    Click(d, d.NormalButton());
    EXPECT_EQ(d.NormalButton().checked, 1);
    Click(d, d.ExpertButton());
    EXPECT_EQ(Base().GetProfileInt(nullptr, "DifficultyToPlay"), 1);

    Click(d, d.CheckBox(4));
    EXPECT_TRUE(Base().GetProfileFlag(nullptr, "ShowSelfPlayingDemo"));
}

// The script spans two dialogs, and its steps receive the one open at the time. The first Escape
// closes the player options, the last one the options dialog, which lets Run return. The reference
// cast throws if the second step meets a dialog of another type.
TEST_F(PlayerOptionsTest, PlayerOptionsOpenFromTheOptionsDialogAndCloseWithOk) {
    OptionsDlg options;
    options.Build();
    options.CenterHorizontally(70);
    options.SetPlayerOptionsEnabled(true);
    DialogScript script(App());
    KrDxDialog* outer = nullptr;
    KrDxDialog* inner = nullptr;
    script.Wait(2).Then([&](KrDxDialog& d) {
        outer = &d;
        options.OnButtonReleased(&options.PlayerOptionsButton());
        return true;
    });
    script.Wait(2).Then([&](KrDxDialog& d) {
        inner = &d;
        auto& player = dynamic_cast<PlayerOptionsDlg&>(d);
        player.HandleKey(0x1B);  // the OK button's key
        return true;
    });
    script.Wait(2).Key(0x1B);
    EXPECT_EQ(options.Run(), OptionsDlg::kCloseId);
    EXPECT_FALSE(script.Stuck());
    EXPECT_EQ(outer, &options);
    EXPECT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
}

}  // namespace

namespace {

// Of the four lines, two hold text once trimmed. A backslash followed by n inside a line is the
// tip's own break, and each resulting piece gets its own [CENTER] mark.
TEST(TipPage, TipsAreTheNonBlankLinesEachCentredWithItsOwnBreaks) {
    const std::string tips = "  \n First tip \r\n\n\tSecond\\ntip\\nthree\n";
    EXPECT_EQ(TipDlg::TipCount(tips), 2);
    EXPECT_EQ(TipDlg::TipText(tips, 0), "[CENTER]First tip");
    EXPECT_EQ(TipDlg::TipText(tips, 1), "[CENTER]Second\n[CENTER]tip\n[CENTER]three");
    EXPECT_EQ(TipDlg::TipCount(" \n\t\n"), 0);
    EXPECT_EQ(TipDlg::TipText(" \n\t\n", 0), "ERROR NO TIPS FOUND!");
    EXPECT_EQ(TipDlg::TipText("", 3), "ERROR NO TIPS FOUND!");
}

// Adds nothing to the shared fixture; the name groups the tip page tests in a suite of their own.
class TipDlgTest : public SharedGameDialogTest {};

TEST_F(TipDlgTest, APageWithoutTipsSaysSoAndEnterClosesItWithTheBoxKept) {
    TipDlg page;
    page.BuildTipPage("\n   \n");
    EXPECT_EQ(page.TextBox().GetText(), "ERROR NO TIPS FOUND!");
    EXPECT_TRUE(page.ShowTipsAtStartup());
    page.CenterHorizontally(100);

    DialogScript script(App());
    script.Wait(2).Then([&](KrDxDialog&) {
        page.ShowTipsBox().Toggle();
        page.OnButtonReleased(&page.ShowTipsBox());
        return true;
    });
    script.Wait(2).Key(0x0D);
    EXPECT_EQ(page.DoModal(0), 2);
    EXPECT_FALSE(script.Stuck());
    EXPECT_FALSE(page.ShowTipsAtStartup());

    // Building the page again ticks the startup box although it was unticked above. The text box
    // is as high as its two lines plus 10 pixels.
    page.BuildTipPage("One tip\\nin two lines");
    EXPECT_EQ(page.TextBox().GetText(), "[CENTER]One tip\n[CENTER]in two lines");
    EXPECT_EQ(page.TextBox().ScaledHeight(), 2 * App().m_pDialogFont->GetLineHeight() + 10);
    EXPECT_TRUE(page.ShowTipsAtStartup());
}

TEST_F(TipDlgTest, ATipOfManyBreaksStaysInsideThePanelWithTheButtonBarAtTheBottomRight) {
    TipDlg page;
    EXPECT_EQ(page.Style(), 1);
    // Without a tip the box fills the panel less 10 pixels to each edge.
    page.BuildTipPage("");
    const int panelFill = page.TextBox().ScaledHeight();
    ASSERT_GT(panelFill, 100);
    std::string tip = "many";
    // The tip grows to 401 lines, so a box sized by its text alone would outgrow the panel.
    for (int i = 0; i < 400; ++i) tip += "\\nline";
    page.BuildTipPage(tip);
    EXPECT_EQ(page.TextBox().ScaledHeight(), panelFill);
    EXPECT_EQ(page.ShowTipsBox().ScaledWidth(), App().m_Overlays.SmallCheckboxDlg.GetTileWidth());
}

}  // namespace
