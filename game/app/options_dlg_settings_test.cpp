// The options, advanced and player options dialogs opened as a player opens
// them (the application's options operation, clicks on their buttons): each
// shows the setting the game uses, APPLY or OK without a change stores
// nothing new, and an applied sound volume reaches the game's sounds.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/engine_button.h"
#include "game/app/options_dlg.h"
#include "game/app/testing/dialog_script.h"
#include "game/app/tuzzles_base.h"
#include "sound/sound_handle.h"

namespace {

// The caption names the mode the toggle would switch to, so a windowed game shows this one.
// ToggleCaption and the expected values compare against the exact text.
constexpr const char* kToFullScreen = "PLAY FULL SCREEN";
constexpr const char* kToWindow = "PLAY WINDOWED";
constexpr const char* kMergeSound = "states/playing/tuzzle/merge.ogg";

// Reads in binary so that two snapshots can be compared byte for byte. A file that can't be opened
// yields an empty string, the same as an empty file.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The open dialog's row button of that caption, or null.
KrButton* RowButton(KrDxDialog& d, const std::string& caption) {
    // A dialog that isn't a FancyDlg has no row buttons to search, so it counts as not having the
    // caption.
    auto* fancy = dynamic_cast<FancyDlg*>(&d);
    if (fancy == nullptr) return nullptr;
    // The first button with the caption wins. The dialog keeps ownership, so the pointer returned
    // must not outlive it.
    for (const auto& button : fancy->OwnedButtons()) {
        if (button->Caption() == caption) return button.get();
    }
    return nullptr;
}

// A click as the mouse gives it on the button find names in the open
// dialog: pointer to its centre and press in one update, release in the next.
void ClickOn(DialogScript& script, game_testing::HarnessApp& app, std::function<KrButton*(KrDxDialog&)> find) {
    // Both steps run after ClickOn has returned, so the point they share lives on the heap and is
    // kept alive by the two lambdas. The application is captured by reference and has to outlive
    // the script.
    auto at = std::make_shared<KrPoint>();
    script.Then([&app, find, at](KrDxDialog& d) {
        KrButton* button = find(d);
        // False reports the step as not done, which covers a button that the open dialog doesn't
        // have yet.
        if (button == nullptr) return false;
        *at = button->GetCenter();
        app.widgetManager->MouseMove(at->x, at->y);
        app.widgetManager->MouseDown(at->x, at->y, 1);
        return true;
    });
    // The release goes to the remembered centre instead of looking the button up again, so it
    // lands where the press did even if the press changed the dialog.
    script.Then([&app, at](KrDxDialog&) {
        app.widgetManager->MouseUp(at->x, at->y, 1);
        return true;
    });
}

// The full-screen toggle's caption as the dialog draws it.
std::string ToggleCaption(const OptionsDlg& d) {
    // Goes through the texts the dialog holds, not the toggle itself. The empty result matches
    // neither caption, so a missing caption fails the comparison.
    for (const auto& line : d.Texts()) {
        if (line->text == kToFullScreen || line->text == kToWindow) return line->text;
    }
    return "";
}

// The options on the shared game, which each test leaves with the display
// settings, screen mode and volumes it found.
class OptionsSettingsTest : public SharedGameDialogTest {
protected:
    // The base class goes first because App() is used from here on. The null check comes before
    // the settings are recorded, and Options() relies on it.
    void SetUp() override {
        SharedGameDialogTest::SetUp();
        ASSERT_NE(App().m_pOptionsDlg, nullptr);
        bits_ = App().AppBitDepth();
        correction_ = App().WidescreenCorrection();
        windowed_ = App().windowed;
        std::uint32_t stored = 0;
        // What matters is whether the value exists, not what it holds: TearDown deletes it again
        // if it was absent here.
        hadBits_ = App().ReadDword("FullscreenBits", stored);
        music_ = App().m_MusicGroup.Volume();
        sound_ = App().m_SoundGroup.Volume();
    }
    // Mode and display options are put back only where they differ, while the volumes are set
    // unconditionally.
    void TearDown() override {
        if (App().windowed != windowed_) App().ChangeScreenMode(windowed_, false, false);
        if (App().AppBitDepth() != bits_ || App().WidescreenCorrection() != correction_) {
            App().SetFullscreenOptions(bits_, correction_);
        }
        // Comes after SetFullscreenOptions, so that a value written by that call is removed as
        // well.
        if (!hadBits_) App().DeleteValue("FullscreenBits");
        App().m_MusicGroup.SetVolume(music_);
        App().m_SoundGroup.SetVolume(sound_);
        // Saving follows both SetVolume calls, so the stored volumes are the restored ones and not
        // those of the test's last case.
        App().SaveSoundSettings();
        App().m_MusicGroup.ApplyVolume();
        App().m_SoundGroup.ApplyVolume();
    }
    OptionsDlg& Options() { return *App().m_pOptionsDlg; }

    int bits_ = 32;
    bool correction_ = false;
    bool windowed_ = true;
    bool hadBits_ = false;
    int music_ = 0;
    int sound_ = 0;
};

// Opens options, then advanced, and applies both without touching a box. The registry file must
// stay identical, and the boxes must match the settings put in place beforehand.
TEST_F(OptionsSettingsTest, TheAdvancedBoxesShowTheDisplaySettingsInUseAndApplyingThemUnchangedStoresNothingNew) {
    // Each row differs from the one before, so boxes left over from the previous pass would show
    // up. The expected less-memory box runs 0, 1, 1, 0 and the widescreen box 1, 0, 1, 0.
    const struct {
        int bits;
        bool correction;
    } cases[] = {{32, true}, {16, false}, {16, true}, {32, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, correction " << c.correction);
        // As the player left them the last time.
        App().SetFullscreenOptions(c.bits, c.correction);
        ASSERT_EQ(App().WidescreenCorrection(), c.correction);
        // Taken after the case's own settings are stored, so any difference found later comes from
        // the dialogs.
        const std::string registry = FileText(Game().RegistryFile());
        bool advancedOpened = false;
        // Minus one is neither ticked nor unticked, so the checks below fail if the reading step
        // doesn't run.
        int lessMemory = -1;
        int widescreen = -1;
        DialogScript script(App());
        // The options dialog fades in over 20 updates; 25 lets that finish before the first click.
        script.Wait(25);
        ClickOn(script, App(), [&](KrDxDialog&) { return &Options().AdvancedButton(); });
        script.Wait(15).Then([&](KrDxDialog& d) {
            // The step receives the dialog that is open at that moment; an address other than the
            // options dialog's means that another one has opened on top.
            advancedOpened = &d != &Options();
            lessMemory = Options().LessMemoryBox().checked;
            widescreen = Options().WidescreenBox().checked;
            return true;
        });
        // Two dialogs have an APPLY button. RowButton searches the one that is open, so this click
        // ends the advanced dialog and, after the wait, the same lookup finds the button of the
        // options dialog.
        ClickOn(script, App(), [](KrDxDialog& d) { return RowButton(d, "APPLY"); });
        script.Wait(5);
        ClickOn(script, App(), [](KrDxDialog& d) { return RowButton(d, "APPLY"); });
        // The call is modal: the steps queued above run inside it, and their results can be read
        // once it returns. APPLY gives 5.
        EXPECT_EQ(App().ShowOptionsDialog(), 5);
        EXPECT_FALSE(script.Stuck());
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(advancedOpened);
        EXPECT_EQ(lessMemory, c.bits == 16 ? 1 : 0);
        EXPECT_EQ(widescreen, c.correction ? 1 : 0);
        EXPECT_EQ(FileText(Game().RegistryFile()), registry);
        EXPECT_EQ(App().AppBitDepth(), c.bits);
        EXPECT_EQ(App().WidescreenCorrection(), c.correction);
    }
}

// The first pass starts from an unticked box, ticks it and applies. The second changes nothing and
// applies again, which must leave the setting on.
TEST_F(OptionsSettingsTest, WidescreenCorrectionTickedAndAppliedShowsTickedTheNextTimeAndStaysOn) {
    App().SetFullscreenOptions(32, false);
    std::vector<int> shown;
    for (const bool tick : {true, false}) {
        DialogScript script(App());
        script.Wait(25);
        ClickOn(script, App(), [&](KrDxDialog&) { return &Options().AdvancedButton(); });
        script.Wait(15).Then([&](KrDxDialog&) {
            shown.push_back(Options().WidescreenBox().checked);
            return true;
        });
        if (tick) ClickOn(script, App(), [&](KrDxDialog&) { return &Options().WidescreenBox(); });
        ClickOn(script, App(), [](KrDxDialog& d) { return RowButton(d, "APPLY"); });
        script.Wait(5);
        ClickOn(script, App(), [](KrDxDialog& d) { return RowButton(d, "APPLY"); });
        EXPECT_EQ(App().ShowOptionsDialog(), 5);
        EXPECT_TRUE(script.Done());
        std::uint32_t stored = 0;
        EXPECT_TRUE(App().ReadDword("EnableWidescreenAspectRatioCorrection", stored));
        EXPECT_EQ(stored, 1u);
        EXPECT_TRUE(App().WidescreenCorrection());
    }
    // Read before any click on the box: 0 in the first pass, 1 in the second, carried over from
    // the first APPLY.
    EXPECT_EQ(shown, (std::vector<int>{0, 1}));
}

// Latches the toggle, flips the mode from outside with Alt+Enter, then latches it again and
// applies. The game must end up in the mode it started in.
TEST_F(OptionsSettingsTest, TheFullScreenSwitchFollowsAScreenModeChangedWhileTheDialogIsOpen) {
    for (const bool startWindowed : {true, false}) {
        SCOPED_TRACE(startWindowed ? "from a window" : "from full screen");
        if (App().windowed != startWindowed) App().ChangeScreenMode(startWindowed, false, false);
        ASSERT_EQ(App().windowed, startWindowed);
        struct Seen {
            bool windowed;
            std::string caption;
            int checked;
            bool operator==(const Seen&) const = default;
        };
        std::vector<Seen> seen;
        // Captures by reference, so each call records the mode, caption and latch of that moment.
        // It is called three times per pass.
        const auto look = [&] {
            seen.push_back({App().windowed, ToggleCaption(Options()), Options().FullScreenToggle().checked});
        };
        DialogScript script(App());
        script.Wait(25);
        ClickOn(script, App(), [&](KrDxDialog&) { return &Options().FullScreenToggle(); });
        script.Then([&](KrDxDialog&) {
            look();
            Game().PostAltEnter();
            return true;
        });
        // Holds the script until the mode has really changed, since the posted key press need not
        // take effect at once.
        script.Then([&](KrDxDialog&) { return App().windowed != startWindowed; });
        // Gives the dialog updates in which Tick can notice the new mode, change the caption and
        // release the toggle.
        script.Wait(2).Then([&](KrDxDialog&) {
            look();
            return true;
        });
        // Ticked now, the switch goes back to the mode it names.
        ClickOn(script, App(), [&](KrDxDialog&) { return &Options().FullScreenToggle(); });
        script.Then([&](KrDxDialog&) {
            look();
            return true;
        });
        ClickOn(script, App(), [](KrDxDialog& d) { return RowButton(d, "APPLY"); });
        EXPECT_EQ(App().ShowOptionsDialog(), 5);
        EXPECT_FALSE(script.Stuck());
        EXPECT_TRUE(script.Done());
        const std::string first = startWindowed ? kToFullScreen : kToWindow;
        const std::string after = startWindowed ? kToWindow : kToFullScreen;
        // From a window this is: windowed, "PLAY FULL SCREEN", latched; then full screen, "PLAY
        // WINDOWED", released by the mode change; then the same with the toggle latched by the
        // second click.
        EXPECT_EQ(seen, (std::vector<Seen>{{startWindowed, first, 1}, {!startWindowed, after, 0},
                                           {!startWindowed, after, 1}}));
        EXPECT_EQ(App().windowed, startWindowed);
    }
}

// Asks the underlying sound for its volume, not the handle. GetSound() must not be null, which the
// tests assert before calling this.
std::int32_t VolumeOf(SoundHandle& sound) {
    std::int32_t volume = 0;
    sound.GetSound()->GetVolume(&volume);
    return volume;
}

// The volume a sound of its own gets for a share of full volume.
std::int32_t VolumeFor(int percent) {
    // A separate handle, outside the game's sound group, provides the expected value. Measuring it
    // this way avoids assuming how a share of full volume maps to the number GetVolume reports.
    SoundHandle sound;
    sound.Load(kMergeSound, false, 1);
    // Dividing by 100.0 keeps the fraction, so 70 becomes 0.7; an integer division would give 0
    // for anything below 100.
    sound.SetVolume(percent / 100.0);
    return VolumeOf(sound);
}

// Follows one volume through the slider, the group, the stored value and three loaded sounds, both
// during the drag and after the dialog has closed.
TEST_F(OptionsSettingsTest, TheSoundVolumeAppliedReachesTheGamesSoundsAndCancelPutsItBack) {
    SoundHandle* click = EngineClickSound();
    SoundHandle* merge = App().FindLoadedSound(kMergeSound);
    SoundHandle* coin = App().FindLoadedSound(OptionsDlg::kPreviewSound);
    for (SoundHandle* sound : {click, merge, coin}) {
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->GetSound(), nullptr);
    }
    // 600 either way is meant to overshoot the track, where the slider limits x to its range: left
    // ends at 0, right at 100. CANCEL must bring back the 70 each case starts from.
    const struct {
        int dx;  // the sound thumb dragged this far
        const char* answer;
        int volume;  // then in use and stored
    } cases[] = {{-600, "APPLY", 0}, {600, "APPLY", 100}, {-600, "CANCEL", 70}, {600, "CANCEL", 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " then " << c.answer);
        App().SetSoundVolume(70);
        // Stored as well as set, so that after CANCEL both the volume in use and the stored one
        // can be expected to be 70.
        App().SaveSoundSettings();
        ASSERT_EQ(VolumeOf(*click), VolumeFor(70));

        std::vector<int> live;
        DialogScript script(App());
        KrPoint start{};
        script.Wait(25).Then([&](KrDxDialog&) {
            const OptionsDlg& d = Options();
            // From 51 on the big thumb replaces the small one, so at 70 the press has to aim at
            // the big one.
            start = (d.SoundValue() < 51 ? Options().SoundThumb() : Options().SoundBigThumb()).GetCenter();
            App().widgetManager->MouseMove(start.x, start.y);
            App().widgetManager->MouseDown(start.x, start.y, 1);
            return true;
        });
        // The move is a step of its own, so the press has already taken hold of the thumb when the
        // pointer leaves.
        script.Then([&](KrDxDialog&) {
            App().widgetManager->MouseMove(start.x + c.dx, start.y);
            return true;
        });
        script.Then([&](KrDxDialog&) {
            // The volumes are compared here, before APPLY or CANCEL is clicked, with the preview
            // sound as the yardstick for the other two.
            App().widgetManager->MouseUp(start.x + c.dx, start.y, 1);
            // While the slider moves, the game's sounds already follow it.
            live.push_back(VolumeOf(*click) == VolumeOf(*coin));
            live.push_back(VolumeOf(*merge) == VolumeOf(*coin));
            return true;
        });
        ClickOn(script, App(), [&](KrDxDialog& d) { return RowButton(d, c.answer); });
        const int id = App().ShowOptionsDialog();
        // CANCEL gives 2, the same id as the close button.
        EXPECT_EQ(id, std::string(c.answer) == "APPLY" ? 5 : 2);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(live, (std::vector<int>{1, 1}));

        EXPECT_EQ(App().m_SoundGroup.Volume(), c.volume);
        std::uint32_t stored = 0;
        EXPECT_TRUE(App().ReadDword("SoundVolume", stored));
        EXPECT_EQ(stored, static_cast<std::uint32_t>(c.volume));
        // The next click, merge and coin play at the volume in use.
        for (SoundHandle* sound : {click, merge, coin}) EXPECT_EQ(VolumeOf(*sound), VolumeFor(c.volume));
    }
    // Without a real difference between these volumes, the equality checks above would pass
    // whatever the dialog did.
    EXPECT_LT(VolumeFor(0), VolumeFor(70));
    EXPECT_LT(VolumeFor(70), VolumeFor(100));
}

// A player of the test's own, chosen, and taken away afterwards.
class PlayerOptionsShownTest : public OptionsSettingsTest {
protected:
    void SetUp() override {
        OptionsSettingsTest::SetUp();
        previous_ = App().m_CurrentPlayer;
    }
    // Returns to the title before deleting the player, because a test can end inside a running
    // game. The earlier player is selected again before the game is reset, and the base class
    // restores the settings last.
    void TearDown() override {
        Game().StartAtTitle();
        if (player_ >= 0) App().DeletePlayer(player_);
        App().SelectPlayer(previous_);
        App().m_Game.Reset();
        OptionsSettingsTest::TearDown();
    }
    // A profile written by hand, with only a name and the lines given.
    void HandWrittenPlayer(const std::string& lines) {
        // Finds the first free profile number by counting up from 0, so existing players are not
        // overwritten.
        int n = 0;
        while (App().PlayerExists(n)) ++n;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before SelectPlayer is called.
        std::ofstream(App().Profiles().ProfilePath(n), std::ios::binary) << "Name=Hand Written\n" << lines;
        player_ = n;
        App().SelectPlayer(n);
    }
    // The player options opened from the options, their boxes read, closed
    // with OK, and the options with APPLY.
    std::vector<int> ShownBoxes() {
        std::vector<int> boxes;
        DialogScript script(App());
        script.Wait(25);
        ClickOn(script, App(), [&](KrDxDialog&) { return &Options().PlayerOptionsButton(); });
        script.Wait(5).Then([&](KrDxDialog& d) {
            auto* player = dynamic_cast<PlayerOptionsDlg*>(&d);
            // Reporting the step as done lets the script go on to close the dialogs; the caller
            // then notices the wrong dialog by the empty result.
            if (player == nullptr) return true;
            for (int i = 0; i < 6; ++i) boxes.push_back(player->CheckBox(i).checked);
            return true;
        });
        ClickOn(script, App(), [](KrDxDialog& d) { return RowButton(d, "OK"); });
        script.Wait(5);
        ClickOn(script, App(), [](KrDxDialog& d) { return RowButton(d, "APPLY"); });
        EXPECT_EQ(App().ShowOptionsDialog(), 5);
        EXPECT_FALSE(script.Stuck());
        EXPECT_TRUE(script.Done());
        return boxes;
    }

    // Minus one in player_ means that no profile has been made yet, and there is nothing to
    // delete.
    int previous_ = -1;
    int player_ = -1;
};

// Compares three things for each way the frenzy line can be written: the box, the untouched
// profile and registry files, and what the arcade game then does.
TEST_F(PlayerOptionsShownTest, TheFrenzyBoxShowsWhetherArcadePlaysTheFrenzyPhaseAndOkChangesNothing) {
    // Just 0 and false, in either case shown, turn the phase off. A missing line, an empty value
    // and an unreadable one such as "yes" leave it on.
    const struct {
        const char* line;  // the profile's frenzy line; null: a player made in the game
        bool frenzy;
    } cases[] = {{nullptr, true},
                 {"", true},
                 {"EnableArcadeFrenzyMode=\n", true},
                 {"EnableArcadeFrenzyMode=yes\n", true},
                 {"EnableArcadeFrenzyMode=1\n", true},
                 {"EnableArcadeFrenzyMode=TRUE\n", true},
                 {"EnableArcadeFrenzyMode=0\n", false},
                 {"EnableArcadeFrenzyMode=false\n", false},
                 {"EnableArcadeFrenzyMode=FALSE\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line != nullptr ? c.line : "(made in the game)");
        // The previous case ended inside an arcade game, so it is left before that case's player
        // is deleted. Deleting here also means TearDown has a single profile to remove.
        Game().StartAtTitle();
        if (player_ >= 0) App().DeletePlayer(player_);
        if (c.line == nullptr) {
            player_ = App().CreatePlayer("Frenzy Tester");
        } else {
            HandWrittenPlayer(c.line);
        }
        ASSERT_GE(player_, 0);
        const std::string path = App().Profiles().ProfilePath(player_);
        // Both snapshots are taken once the player exists, so creating it doesn't count as a
        // change made by the dialogs.
        const std::string profile = FileText(path);
        const std::string registry = FileText(Game().RegistryFile());

        const std::vector<int> boxes = ShownBoxes();
        // A shorter list means the player options dialog was not reached, and the remaining checks
        // would say nothing.
        ASSERT_EQ(boxes.size(), 6u);
        EXPECT_EQ(FileText(path), profile);
        EXPECT_EQ(FileText(Game().RegistryFile()), registry);
        // The other boxes are off while their keys are missing, as the game
        // reads them; "Don't show Auto Playing Instructions" among them.
        EXPECT_EQ(boxes, (std::vector<int>{0, 0, 0, c.frenzy ? 1 : 0, 0, 0}));
        EXPECT_EQ(App().StartTarget(kArcadeGame, false), kTutorialState);

        // Started last, after the files have been compared. m_FrenzyOff has the opposite sense to
        // the box, hence the negation.
        const Playing& playing = Game().StartMode(kArcadeGame);
        EXPECT_EQ(!playing.m_FrenzyOff, c.frenzy);
    }
}

}  // namespace

namespace {

// The game started again over the settings an APPLY stored.
class SoundVolumeAfterRestartTest : public game_testing::FreshGameTest {
protected:
    // Puts in place what dragging the sound slider to its left end and applying would store. The
    // value comes first, then the name.
    void Prepare(game_testing::GameHarness& game) override { game.App().WriteDword(0, "SoundVolume"); }
};

TEST_F(SoundVolumeAfterRestartTest, TheSoundVolumeStoredIsTheOneTheGamesSoundsGet) {
    EXPECT_EQ(App().m_SoundGroup.Volume(), 0);
    // Starts at 1 so that a read that leaves it untouched can't pass for the expected 0.
    std::uint32_t stored = 1;
    EXPECT_TRUE(App().ReadDword("SoundVolume", stored));
    EXPECT_EQ(stored, 0u);
    // A sound loaded now, as the loading list loads the game's, gets it.
    SoundHandle* merge = App().m_SoundGroup.AddSound(kMergeSound, false, 1);
    ASSERT_NE(merge, nullptr);
    ASSERT_NE(merge->GetSound(), nullptr);
    // The sound was given no volume here, so a match with the separately measured 0 must come from
    // the group it was added to.
    EXPECT_EQ(VolumeOf(*merge), VolumeFor(0));
}

}  // namespace
