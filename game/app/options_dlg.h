#pragma once
// The options dialog: music and sound volume sliders, the full-screen
// toggle, the "Advanced Display Options" and "Player options" buttons and a
// close button.  One long-lived member of the application, laid out once
// after loading (Build) and run modally from the title and in-game menus.
//
// A slider is a track with a thumb that grows from scale 1.0 at volume 0 to
// 2.0 at 100; from 51 on a big thumb replaces the small one.  Dragging
// sets the volume live.  Main thread only.

#include <array>
#include <memory>
#include <string>

#include "engine/widgets/kr_button.h"
#include "engine/text/kr_font.h"
#include "engine/widgets/kr_font_button.h"
#include "engine/text/text_box.h"
#include "game/app/dialog_kit.h"

// The distance a thumb of thumbWidth (as drawn) travels along a track of
// trackWidth: trackWidth - thumbWidth / 2.  Never below 0.
int SliderRange(int trackWidth, int thumbWidth);
// The volume 0..100 for a thumb dragged to x on a track starting at trackX
// (x limited to the track's range); 0 when the range is empty, so no art
// size can divide by zero.
int SliderValueAt(int x, int trackX, int trackWidth, int thumbWidth);
// How far right of the track's left edge the thumb sits at volume v.
int SliderOffset(int v, int trackWidth, int thumbWidth);

// The three fonts a dialog draws its labels with (shadow, main colour,
// highlight), each its own copy of the dialog text font.
struct CaptionFonts {
    void Make(const KrMonoFont& text);
    // Points the dialog's label fonts at these.
    void Apply(FancyDlg& dialog) const;

    std::unique_ptr<KrMonoFont> shadow;
    std::unique_ptr<KrMonoFont> main;
    std::unique_ptr<KrMonoFont> highlight;
};

// The player's own options, kept in the profile: six check boxes and the
// Normal / Expert pair that "Always play" enables.
class PlayerOptionsDlg : public FancyDlg {
public:
    struct Box {
        const char* label;
        const char* key;
        // What the game does while the key is missing or unreadable: the
        // box shows that.
        bool missing;
    };
    // In layout order, top to bottom; the last is "Always play".
    static const Box kBoxes[6];
    static constexpr int kFirstBoxId = 30;
    static constexpr int kNormalId = 40;
    static constexpr int kExpertId = 41;

    PlayerOptionsDlg();
    ~PlayerOptionsDlg() override;

    // Lays the dialog out and sets every box from the current profile.
    void Build();
    // With "Always play" ticked both radio buttons take input and the one of
    // "DifficultyToPlay" is latched; otherwise both are off.
    void UpdateDifficultyButtons();
    void OnButtonReleased(EngineButton* button) override;

    KrButton& CheckBox(int i) { return boxes_[static_cast<std::size_t>(i)]; }
    KrButton& NormalButton() { return normal_; }
    KrButton& ExpertButton() { return expert_; }

private:
    KrOverlay frame_{31};
    KrOverlay title_{31};
    KrOverlay groupBox_{31};
    std::array<KrButton, 6> boxes_;
    KrButton normal_;
    KrButton expert_;
    CaptionFonts captions_;
};

// The tip page shown at start-up: one tip chosen at random, the tip
// pictures and the "Always show tips at startup" box (ticked at first).
class TipDlg : public FancyDlg {
public:
    static constexpr const char* kNoTips = "ERROR NO TIPS FOUND!";

    TipDlg();
    ~TipDlg() override;

    // Lays the page out with one of the tips' non-blank lines (a "\\n" in a
    // tip breaks its line; every line is centred).
    void BuildTipPage(const std::string& tips);
    // Enter ends the page like OK (id 2).
    void HandleKey(int key) override;
    // What the caller stores in "ShowTipsAtStartup".
    bool ShowTipsAtStartup() const { return showTips_.checked == 1; }
    KrButton& ShowTipsBox() { return showTips_; }
    const KrTextBox& TextBox() const { return textBox_; }

    // The tip line in text box form for a pick out of the tips (index r of
    // the non-blank lines); kNoTips when there is none.
    static std::string TipText(const std::string& tips, int pick);
    // The number of non-blank lines of the tips.
    static int TipCount(const std::string& tips);

private:
    KrOverlay inner_{31};
    KrOverlay glorp_{31};
    KrOverlay tipsTitle_{31};
    KrTextBox textBox_;
    KrButton showTips_;
    CaptionFonts captions_;
};

class OptionsDlg : public FancyDlg {
public:
    // Ids of the dialog's own buttons.
    static constexpr int kPlayerOptionsId = 20;
    static constexpr int kAdvancedId = 21;
    static constexpr int kFullScreenId = 22;
    static constexpr int kCloseId = 2;
    // Dragging the sound slider plays this once at the new volume, and not
    // again while it is still playing.
    static constexpr const char* kPreviewSound = "states/playing/frenzy/coin.ogg";

    OptionsDlg();
    ~OptionsDlg() override;

    // Lays the dialog out once the pictures are loaded.
    void Build();
    // The music and sound groups' volumes, the ones the game plays at, onto
    // the sliders.
    void LoadVolumes();
    // Scales and places thumb (with its big thumb inside) on track for
    // volume v (0..100).
    void SetSlider(KrOverlay& thumb, KrOverlay& big, KrOverlay& track, int v);
    void SetPlayerOptionsEnabled(bool on);
    // The toggle's caption names the mode it switches to; modal, fading in
    // over 20 updates; the id of the button that ended it.
    int Run();

    // A screen mode changed while the dialog is open (Alt+Enter) turns the
    // toggle's caption to the other mode and releases it.
    void Tick() override;
    void HandleKey(int key) override;
    void OnButtonReleased(EngineButton* button) override;
    void MouseInput(int x, int y, bool leftHeld, bool rightHeld) override;

    // The pieces (tests read them).
    KrOverlay& MusicTrack() { return musicTrack_; }
    KrOverlay& SoundTrack() { return soundTrack_; }
    KrOverlay& MusicThumb() { return musicThumb_; }
    KrOverlay& SoundThumb() { return soundThumb_; }
    KrOverlay& MusicBigThumb() { return musicBig_; }
    KrOverlay& SoundBigThumb() { return soundBig_; }
    KrFontButton& PlayerOptionsButton() { return playerOptions_; }
    KrFontButton& AdvancedButton() { return advancedButton_; }
    // The full-screen toggle: latched, APPLY switches to the mode its caption names.
    KrButton& FullScreenToggle() { return fullScreen_; }
    bool FullScreenToggleLatched() const { return fullScreen_.checked == 1; }
    // The volume the slider shows (the last SetSlider of it).
    int MusicValue() const { return musicValue_; }
    int SoundValue() const { return soundValue_; }
    // The advanced dialog's boxes.
    KrButton& LessMemoryBox() { return lessMemory_; }
    KrButton& WidescreenBox() { return widescreen_; }

private:
    enum Drag { kNone, kMusic, kSound };
    enum CaptionMode { kNoCaption, kCaptionWindowed, kCaptionFullScreen };

    // The toggle's caption for the screen mode the game is in now.
    void ShowScreenModeCaption();

    // The advanced dialog: Escape ends it with 2.
    class AdvancedDlg : public FancyDlg {
    public:
        AdvancedDlg() : FancyDlg(0) {}
        void HandleKey(int key) override;
    };
    AdvancedDlg advanced_;
    KrOverlay title_{31};
    KrOverlay decor1_{31};
    KrOverlay decor2_{31};
    CaptionFonts captions_;
    KrOverlay musicTrack_{31};
    KrOverlay soundTrack_{31};
    KrOverlay musicThumb_{31};
    KrOverlay soundThumb_{31};
    KrOverlay musicBig_{31};
    KrOverlay soundBig_{31};
    Drag drag_ = kNone;
    int grab_ = 0;
    int musicValue_ = 0;
    int soundValue_ = 0;
    std::unique_ptr<KrMonoFont> playerFont_;
    std::unique_ptr<KrMonoFont> playerFontDisabled_;
    KrFontButton playerOptions_;
    KrButton close_;
    KrFontButton advancedButton_;
    KrButton fullScreen_;
    KrButton lessMemory_;
    KrButton widescreen_;
    bool built_ = false;
    // The screen mode the toggle's caption was last set for.
    CaptionMode captionMode_ = kNoCaption;
};
