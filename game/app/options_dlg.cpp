/*
 * Lays out and runs the options dialog, its two nested dialogs and the tip page. Each is built on
 * a background made by Setup, and pieces are placed in screen coordinates while captions are given
 * relative to that background. Volume drags and player options take effect at once, whereas the
 * display options wait until their dialog is applied. The options dialog and the tip page can be
 * built again, so they remove their pieces before adding them. Caption fonts belong to the dialogs
 * and are handed over as plain pointers, so they have to be applied again whenever they are
 * remade.
 */
#include "game/app/options_dlg.h"

#include <algorithm>
#include <cstdint>

#include "foundation/math/kr_math.h"
#include "game/app/tuzzles_base.h"
#include "sound/sound_handle.h"

namespace {

constexpr std::uint32_t kOptionsCaptionBlue = 0x0485E8;
constexpr std::uint32_t kOptionsCaptionHighlight = 0xDCDCDC;
// Both captions also serve as search text: ShowScreenModeCaption finds one and puts the other in
// its place, so Build has to draw exactly one of them.
constexpr const char* kPlayWindowed = "PLAY WINDOWED";
constexpr const char* kPlayFullScreen = "PLAY FULL SCREEN";
// Plays the preview sound once at the slider's volume, unless it is still
// playing from the last move (or there is no sound output).
void PreviewSoundVolume(int v) {
    SoundHandle* preview = TheApp().FindLoadedSound(OptionsDlg::kPreviewSound);
    // The order of the tests matters, as each one uses what the one before it found. Skipping a
    // sound that still plays keeps a drag from restarting it on every move.
    if (preview == nullptr || preview->GetSound() == nullptr || preview->GetSound()->IsPlaying()) return;
    preview->SetVolume(v / 100.0);
    // Keeps the volume set on the line above, which is the slider's value as a fraction: 50 gives
    // 0.5.
    preview->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
}

}  // namespace

// Makes three separate copies of the text font, so colour and transparency can differ without
// touching the original. Fonts from an earlier call are freed here, so Apply must follow for each
// dialog that uses them.
void CaptionFonts::Make(const KrMonoFont& text) {
    shadow = std::make_unique<KrMonoFont>(text);
    shadow->SetTransparency(60);
    main = std::make_unique<KrMonoFont>(text);
    main->SetColour(kOptionsCaptionBlue);
    highlight = std::make_unique<KrMonoFont>(text);
    highlight->SetColour(kOptionsCaptionHighlight);
    highlight->SetTransparency(60);
}

// The dialog gets plain pointers and does not own the fonts; this object must outlive their use.
void CaptionFonts::Apply(FancyDlg& dialog) const {
    dialog.shadowFont = shadow.get();
    dialog.mainFont = main.get();
    dialog.highlightFont = highlight.get();
}

// How far the thumb's left edge can travel: half the thumb may hang over the end of the track. A
// track of 200 and a thumb of 20 give 190; a thumb too wide for its track gives 0 and not a
// negative range.
int SliderRange(int trackWidth, int thumbWidth) { return std::max(0, trackWidth - thumbWidth / 2); }

// Turns the left edge of the thumb into 0 to 100. With a range of 190, an edge 95 into the track
// gives 9500 / 190 = 50; places outside the track are pulled to its ends first.
int SliderValueAt(int x, int trackX, int trackWidth, int thumbWidth) {
    const int range = SliderRange(trackWidth, thumbWidth);
    // Without any travel there is nothing to divide by, so the value is 0.
    if (range <= 0) return 0;
    x = std::clamp(x, trackX, trackX + range);
    return (x - trackX) * 100 / range;
}

// The way back from a value to an offset: 50 on a range of 190 gives 95. Both directions cut off
// fractions, so a round trip can lose one: 33 gives 62, and 62 gives 32.
int SliderOffset(int v, int trackWidth, int thumbWidth) {
    return std::clamp(v, 0, 100) * SliderRange(trackWidth, thumbWidth) / 100;
}

OptionsDlg::OptionsDlg() : FancyDlg(0) {}

OptionsDlg::~OptionsDlg() = default;

// Needs the dialog font to be loaded, since it is used without a test. Art is taken on the first
// call only; sizes, places, captions and buttons are redone on each call.
void OptionsDlg::Build() {
    TuzzlesBase& app = TheApp();
    // Fonts: three-layer captions over the dialog text font.
    const KrMonoFont& text = *app.m_pDialogFont;
    captions_.Make(text);

    // Without this a second Build would draw every caption twice.
    DeleteTexts();
    Setup(&text, app.m_fntMono14, 512, 350, kLabelsApplyCancel);
    captions_.Apply(*this);
    // Read after Setup, which makes the background that everything below is measured from.
    const KrRect bg = Background()->GetRect();
    const int bgW = bg.right - bg.left;
    const int bgH = bg.bottom - bg.top;

    if (!built_) {
        TakeDialogArt(title_, "UI/dialogbox_art/options/title_options.png");
        TakeDialogArt(decor1_, "UI/dialogbox_art/options/decor_01.png");
        TakeDialogArt(decor2_, "UI/dialogbox_art/options/decor_02.png");
        TakeDialogArt(musicTrack_, "UI/dialogbox_art/options/volume.png");
        // The sound slider's pieces are copies of the music slider's, so the music art must be
        // taken first.
        soundTrack_.CopyAttributes(musicTrack_);
        TakeDialogArt(musicThumb_, "UI/dialogbox_art/options/volume_thumb_small.png");
        soundThumb_.CopyAttributes(musicThumb_);
        TakeDialogArt(musicBig_, "UI/dialogbox_art/options/volume_thumb_big.png");
        soundBig_.CopyAttributes(musicBig_);
    }
    // A piece added twice would be in the dialog twice, so all are taken out before the code below
    // adds them again.
    for (KrOverlay* piece : {&title_, &decor1_, &decor2_, &musicTrack_, &soundTrack_, &musicThumb_, &soundThumb_,
                             &musicBig_, &soundBig_}) {
        RemoveChild(piece);
    }

    title_.AlignTopCenter(bg);
    // Moves the title up by half its height, so its middle lies on the frame's top edge.
    title_.MoveBy(0, -title_.ScaledHeight() / 2);
    AddChild(&title_, kKeepOffset, kKeepOffset, true);
    decor1_.AlignBottomLeft(bg);
    // The decoration hangs outside the frame and overlaps it by 20: an image 120 wide, aligned to
    // the left edge, moves by 20 - 120 = -100. The one on the right overlaps by 10 in the same
    // way.
    decor1_.MoveBy(20 - decor1_.GetImageWidth(), 50 - bgH / 2);
    decor2_.AlignBottomRight(bg);
    decor2_.MoveBy(decor2_.GetImageWidth() - 10, decor2_.GetImageHeight() / 2 - bgH / 2 - 10);
    AddChild(&decor1_, kKeepOffset, kKeepOffset, true, true);
    AddChild(&decor2_, kKeepOffset, kKeepOffset, true, true);

    // The full-screen toggle and its caption.
    if (!built_) {
        KrTiledOverlay* check = static_cast<KrTiledOverlay*>(app.FindLoadedArt("UI/dialogbox_art/btn_checkmark.png"));
        // Art that is already loaded is shared by the three toggles; otherwise each makes its
        // strip from the file.
        if (check != nullptr) {
            fullScreen_.InitFromStripOverlay(*check, EngineButton::kToggle);
            lessMemory_.InitFromStripOverlay(*check, EngineButton::kToggle);
            widescreen_.InitFromStripOverlay(*check, EngineButton::kToggle);
        } else {
            fullScreen_.InitFromStrip(EngineButton::kToggle, "UI/dialogbox_art/btn_checkmark.png");
            lessMemory_.InitFromStrip(EngineButton::kToggle, "UI/dialogbox_art/btn_checkmark.png");
            widescreen_.InitFromStrip(EngineButton::kToggle, "UI/dialogbox_art/btn_checkmark.png");
        }
        fullScreen_.id = kFullScreenId;
    }
    RemoveButton(&fullScreen_);
    fullScreen_.SetPos(bg.left + 50, bg.top + 45);
    AddButton(&fullScreen_);
    // Relative to the frame, unlike SetPos two lines up, so bg.left is not added. The text is
    // centred on the toggle's height: a toggle of 40 and a line of 20 give 45 + 10 = 55. Run
    // corrects the wording to the current mode.
    DrawText3(kPlayWindowed, 50 + fullScreen_.ScaledWidth() + 10,
              45 + (fullScreen_.ScaledHeight() - text.GetLineHeight()) / 2, KrFont::kLeft);

    // "Advanced Display Options".
    RemoveButton(&advancedButton_);
    const char* advancedCaption = "Advanced Display Options";
    // The button is cut to its caption plus 60 pixels of room for the two ends.
    advancedButton_.CopyFrom(GetSizedButton(kSizedButtonDialogOrange, labelFont.TextWidth(advancedCaption) + 60));
    advancedButton_.SetFont(labelFont);
    advancedButton_.captionOffsetY = 2;
    advancedButton_.captionOffsetX = 0;
    advancedButton_.SetCaption(advancedCaption);
    advancedButton_.id = kAdvancedId;
    advancedButton_.SetPos(bg.left + 50, bg.top + 105);
    AddButton(&advancedButton_);

    // The sliders.
    musicTrack_.AlignBottomRight(bg);
    musicTrack_.MoveBy(-50, -130);
    soundTrack_.AlignBottomLeft(bg);
    soundTrack_.MoveBy(50, -130);
    for (KrOverlay* track : {&musicTrack_, &soundTrack_}) AddChild(track, kKeepOffset, kKeepOffset, true);
    // Both sizes of each thumb become children; SetSlider decides which of the two is enabled.
    for (KrOverlay* thumb : {&musicThumb_, &musicBig_, &soundThumb_, &soundBig_}) {
        AddChild(thumb, kKeepOffset, kKeepOffset, false);
    }
    // Centres the words 3 pixels under the track, turning its screen rectangle into places
    // relative to the frame.
    const auto caption = [&](const char* words, const KrOverlay& track) {
        const KrRect r = track.GetRect();
        DrawText3(words, (r.left + r.right) / 2 - bg.left, r.bottom + 3 - bg.top, KrFont::kCentre);
    };
    caption("SOUND VOLUME", soundTrack_);
    caption("MUSIC VOLUME", musicTrack_);
    // Must follow the placing of the tracks, because the thumbs are aligned to them.
    LoadVolumes();

    // "Player options".
    RemoveButton(&playerOptions_);
    playerFont_ = std::make_unique<KrMonoFont>(app.m_fntMono12);
    playerFont_->SetColour(0xC8C8C8);
    // A second, grey copy is used while the button is disabled, which SetPlayerOptionsEnabled
    // controls.
    playerFontDisabled_ = std::make_unique<KrMonoFont>(app.m_fntMono12);
    playerFontDisabled_->SetColour(0x808080);
    const char* playerCaption = "Player options";
    playerOptions_.CopyFrom(GetSizedButton(kSizedButtonSmall, playerFont_->TextWidth(playerCaption) + 60));
    playerOptions_.SetFont(*playerFont_);
    playerOptions_.SetDisabledFont(*playerFontDisabled_);
    playerOptions_.captionOffsetY = 1;
    playerOptions_.captionOffsetX = 0;
    playerOptions_.SetCaption(playerCaption);
    playerOptions_.id = kPlayerOptionsId;
    playerOptions_.AlignBottomCenter(bg);
    playerOptions_.MoveBy(0, -45);
    AddButton(&playerOptions_);

    // The close button.
    RemoveButton(&close_);
    close_.InitFromStripOverlay(app.m_Overlays.BtnClose, EngineButton::kHoverHighlight);
    close_.id = kCloseId;
    close_.AlignTopRight(bg);
    close_.MoveBy(-35, 25);
    AddButton(&close_);

    // The advanced dialog.
    advanced_.DeleteTexts();
    advanced_.Setup(&text, app.m_fntMono14, 500, 250, kLabelsApplyCancel);
    captions_.Apply(advanced_);
    const int advancedWidth = advanced_.Background()->ScaledWidth();
    advanced_.DrawText3("Advanced Display Options", advancedWidth / 2, 30, KrFont::kCentre);
    const KrRect abg = advanced_.Background()->GetRect();
    const struct {
        KrButton* box;
        const char* caption;
        int y;
    } boxes[] = {{&lessMemory_, "USE LESS VIDEO MEMORY", 80}, {&widescreen_, "CORRECT FOR WIDESCREEN", 145}};
    for (const auto& b : boxes) {
        advanced_.RemoveButton(b.box);
        b.box->SetPos(abg.left + 50, abg.top + b.y);
        advanced_.AddButton(b.box);
        advanced_.DrawText3(b.caption, 50 + b.box->ScaledWidth() + 10, b.y, KrFont::kLeft);
    }
    (void)bgW;
    built_ = true;
}

// Puts both sliders at the volumes the groups are using, without changing those volumes.
void OptionsDlg::LoadVolumes() {
    TuzzlesBase& app = TheApp();
    SetSlider(musicThumb_, musicBig_, musicTrack_, app.m_MusicGroup.VolumeInUse());
    SetSlider(soundThumb_, soundBig_, soundTrack_, app.m_SoundGroup.VolumeInUse());
}

// Shows a value on one slider. The small thumb grows with the value and the big one takes over
// from 51: at 50 the small scale is 1.5, and at 100 the big scale is 0.7 + 0.3 = 1.0. The small
// thumb is placed even while it is disabled, because the big one is centred on it and drags are
// measured from it.
void OptionsDlg::SetSlider(KrOverlay& thumb, KrOverlay& big, KrOverlay& track, int v) {
    v = std::clamp(v, 0, 100);
    thumb.SetUniformScale(v / 100.0 + 1.0);
    big.SetUniformScale(0.7 + 0.3 * v / 100.0);
    // Scaling has to come first, since the offset depends on the thumb's scaled width.
    thumb.AlignBottomLeft(track.GetRect());
    thumb.MoveBy(SliderOffset(v, track.ScaledWidth(), thumb.ScaledWidth()), 0);
    big.AlignBottomCenter(thumb.GetRect());
    if (v < 51) {
        thumb.Enable();
        big.Disable();
    } else {
        big.Enable();
        thumb.Disable();
    }
    // The slider is told by the thumb's address; the kept value later tells MouseInput which thumb
    // is showing.
    if (&thumb == &musicThumb_) musicValue_ = v;
    if (&thumb == &soundThumb_) soundValue_ = v;
    // The thumbs were just moved inside the dialog, so the places it holds for its children have
    // to be worked out again.
    RecomputeOffsets();
}

void OptionsDlg::SetPlayerOptionsEnabled(bool on) { playerOptions_.SetEnabled(on); }

// The wording is set before the loop starts, which also gives Tick a mode to compare with.
int OptionsDlg::Run() {
    ShowScreenModeCaption();
    return DoModal(20);
}

// The caption names the mode the toggle leads to, not the current one: a windowed game offers
// "PLAY FULL SCREEN". The mode is remembered so that Tick can notice a change made elsewhere.
void OptionsDlg::ShowScreenModeCaption() {
    if (TheApp().windowed) {
        ReplaceText(kPlayWindowed, kPlayFullScreen);
        captionMode_ = kCaptionWindowed;
    } else {
        ReplaceText(kPlayFullScreen, kPlayWindowed);
        captionMode_ = kCaptionFullScreen;
    }
}

void OptionsDlg::Tick() {
    FancyDlg::Tick();
    // Until the caption has been set once there is no earlier mode to compare with.
    if (captionMode_ == kNoCaption) return;
    const CaptionMode now = TheApp().windowed ? kCaptionWindowed : kCaptionFullScreen;
    if (now == captionMode_) return;
    // The mode changed under the dialog: a latched toggle would now switch
    // back to the mode the player just left.
    ShowScreenModeCaption();
    fullScreen_.SetState(EngineButton::kNormal);
    fullScreen_.checked = 0;
}

// Escape does the same as the close button and ends with its id.
void OptionsDlg::HandleKey(int key) {
    if (key == kDlgKeyEscape) {
        EndDialog(kCloseId);
        return;
    }
    FancyDlg::HandleKey(key);
}

// Handles the two buttons that open nested dialogs first, then the ones that end this dialog. A
// toggle only changes its own state and leaves the dialog open.
void OptionsDlg::OnButtonReleased(EngineButton* engineButton) {
    auto* button = dynamic_cast<KrButton*>(engineButton);
    if (button == nullptr) return;
    TuzzlesBase& app = TheApp();
    if (button == &advancedButton_) {
        advanced_.Center(Background()->GetRect().left, Background()->GetRect().top, Background()->GetRect().right,
                         Background()->GetRect().bottom);
        const auto tick = [](KrButton& box, bool on) {
            box.SetState(on ? EngineButton::kPressed : EngineButton::kNormal);
            box.checked = on ? 1 : 0;
        };
        // The starting values are kept for the comparison after the dialog; a depth of 16 bits is
        // what "less video memory" stands for.
        const bool lessMemory = app.AppBitDepth() == 16;
        const bool widescreen = app.WidescreenCorrection();
        tick(lessMemory_, lessMemory);
        tick(widescreen_, widescreen);
        // This dialog changes its layer while the nested one runs and goes back to the normal
        // dialog layer afterwards.
        SetLayer(4);
        const int answer = advanced_.DoModal(10);
        SetLayer(KrDxDialog::DialogLayer());
        // Applied unchanged, the stored settings stay as they are.
        const bool changed = (lessMemory_.checked == 1) != lessMemory || (widescreen_.checked == 1) != widescreen;
        // Needs both the applying answer and a real change: ticking a box and unticking it again
        // leaves the settings alone.
        if (answer == 5 && changed) {
            app.SetFullscreenOptions(lessMemory_.checked == 1 ? 16 : 32, widescreen_.checked == 1);
        }
        return;
    }
    if (button == &playerOptions_) {
        // A new object for each click, so its boxes are read from the profile each time. The
        // result is not looked at, because that dialog stores every change as it is made.
        PlayerOptionsDlg player;
        player.Build();
        const KrRect bg = Background()->GetRect();
        player.Center(bg.left, bg.top, bg.right, bg.bottom);
        player.MoveBy(20, 0);
        SetLayer(4);
        player.DoModal(0);
        SetLayer(KrDxDialog::DialogLayer());
        return;
    }
    // The same id that applies the nested dialog applies both volumes here, before the dialog
    // ends.
    if (button->id == 5) {
        app.m_MusicGroup.ApplyVolume();
        app.m_SoundGroup.ApplyVolume();
    }
    if (!button->IsToggle()) EndDialog(button->id);
}

// Follows a thumb while the left button is held. The base class sees the input first, so a drag of
// the dialog itself is known before a slider is grabbed; letting go of the button ends the
// slider's drag.
void OptionsDlg::MouseInput(int x, int y, bool leftHeld, bool rightHeld) {
    FancyDlg::MouseInput(x, y, leftHeld, rightHeld);
    if (!leftHeld) {
        drag_ = kNone;
        return;
    }
    const auto inside = [x, y](const KrOverlay& o) {
        const KrRect r = o.GetRect();
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    if (drag_ == kNone && !IsDragging()) {
        // Only the thumb on show may be grabbed, by the same limit of 51 that SetSlider uses.
        KrOverlay& music = musicValue_ < 51 ? musicThumb_ : musicBig_;
        KrOverlay& sound = soundValue_ < 51 ? soundThumb_ : soundBig_;
        if (inside(music)) {
            drag_ = kMusic;
            // The distance is taken from the small thumb even when the big one was hit, because
            // the value is worked out from the small one's left edge. Pressed at 130 with that
            // edge at 120, it is 10, so the thumb does not jump to the mouse.
            grab_ = x - musicThumb_.GetX();
        } else if (inside(sound)) {
            drag_ = kSound;
            grab_ = x - soundThumb_.GetX();
        } else {
            return;
        }
    }
    if (drag_ == kNone) return;
    KrOverlay& track = drag_ == kMusic ? musicTrack_ : soundTrack_;
    KrOverlay& thumb = drag_ == kMusic ? musicThumb_ : soundThumb_;
    KrOverlay& big = drag_ == kMusic ? musicBig_ : soundBig_;
    const int v = SliderValueAt(x - grab_, track.GetX(), track.ScaledWidth(), thumb.ScaledWidth());
    SetSlider(thumb, big, track, v);
    TuzzlesBase& app = TheApp();
    // Either volume is applied while the mouse moves. Only the sound slider plays a preview.
    if (drag_ == kMusic) {
        app.m_MusicGroup.SetVolume(v);
        app.m_MusicGroup.ApplyVolume();
    } else {
        app.m_SoundGroup.SetVolume(v);
        app.m_SoundGroup.ApplyVolume();
        PreviewSoundVolume(v);
    }
}

void OptionsDlg::AdvancedDlg::HandleKey(int key) {
    if (key == kDlgKeyEscape) {
        EndDialog(kCloseId);
        return;
    }
    FancyDlg::HandleKey(key);
}

// ---- Player options.

const PlayerOptionsDlg::Box PlayerOptionsDlg::kBoxes[6] = {
    {"Show tutorial on every new game", "AlwaysPlayTutorial", false},
    {"Always show tips at startup", "ShowTipsAtStartup", false},
    {"Don't show movies I've already seen", "OnlyPlayNewMovies", false},
    // A player plays with the frenzy phase until they switch it off.
    {"Enable Arcade Frenzy mode", "EnableArcadeFrenzyMode", true},
    {"Don't show Auto Playing Instructions", "ShowSelfPlayingDemo", false},
    {"Always play", "AlwaysPlayDifficulty", false},
};

PlayerOptionsDlg::PlayerOptionsDlg() : FancyDlg(1) {}

PlayerOptionsDlg::~PlayerOptionsDlg() = default;

namespace {

// Sets the look and the checked flag together; the code here reads the flag, so setting the state
// alone would not be enough.
void Latch(KrButton& button, bool on) {
    button.SetState(on ? EngineButton::kPressed : EngineButton::kNormal);
    button.checked = on ? 1 : 0;
}

}  // namespace

// The check boxes are prepared before Setup because their width decides how wide the dialog must
// be.
void PlayerOptionsDlg::Build() {
    TuzzlesBase& app = TheApp();
    Overlays& bank = app.m_Overlays;
    const KrMonoFont& text = *app.m_pDialogFont;
    KrMonoFont label(app.m_fntMono14);

    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i].InitFromStripOverlay(bank.SmallCheckbox, EngineButton::kToggle);
        boxes_[i].id = kFirstBoxId + static_cast<int>(i);
    }
    const int checkWidth = boxes_[0].ScaledWidth();
    // Room for the last row, measured from the right edge of its check box. The group box begins
    // 158 right of the row's start, as the radio offset of 162 less 4 below shows, so its far edge
    // is at 158 plus its width.
    const int minimum = bank.SunkenGroupBox.ScaledWidth() - checkWidth + 158;
    int widest = minimum;
    for (const Box& box : kBoxes) widest = std::max(widest, label.TextWidth(box.label));
    // The 70 is 30 left of the check box, 10 between box and label, and 30 on the right. A check
    // box of 30 and a label of 400 give 500, and the dialog is then 600 wide.
    const int boxWidth = std::max(400, checkWidth + widest + 70);
    const int boxHeight = 290;
    Setup(&text, label, std::max(510, boxWidth + 100), 420, kLabelsOkClose);

    captions_.Make(text);
    captions_.Apply(*this);

    const KrRect bg = Background()->GetRect();
    frame_.CopyAttributes(GetFrame9(kFrameSunkenBox, boxWidth, boxHeight));
    frame_.AlignTopCenter(bg);
    frame_.MoveBy(0, 40);
    AddChild(&frame_, kKeepOffset, kKeepOffset, true);

    int x = frame_.GetX() + 30;
    int y = frame_.GetY() + 25;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        KrButton& box = boxes_[i];
        box.SetPos(x, y);
        AddButton(&box);
        DrawText3(kBoxes[i].label, box.GetRect().right + 10 - bg.left, box.GetY() - bg.top, KrFont::kLeft);
        // A key that is not in the profile takes the default from the table.
        Latch(box, app.GetProfileFlag(nullptr, kBoxes[i].key, kBoxes[i].missing));
        y += box.ScaledHeight() + 25;
    }
    // The last row is the one the two difficulty choices belong to, so they are placed on its
    // height.
    const KrButton& always = boxes_[5];
    const struct {
        KrButton* radio;
        const char* caption;
        int dx;
        int id;
    } radios[] = {{&normal_, "Normal", 162, kNormalId}, {&expert_, "Expert", 285, kExpertId}};
    for (const auto& r : radios) {
        r.radio->InitFromStripOverlay(bank.RadioButton, EngineButton::kToggle | EngineButton::kHoverHighlight);
        r.radio->id = r.id;
        r.radio->SetPos(always.GetX() + r.dx, always.GetY());
        AddButton(r.radio);
        DrawText3(r.caption, r.radio->GetRect().right + 10 - bg.left, r.radio->GetY() - bg.top, KrFont::kLeft);
    }
    groupBox_.CopyAttributes(bank.SunkenGroupBox);
    groupBox_.SetPos(normal_.GetX() - 4, normal_.GetY() - 5);
    AddChild(&groupBox_, kKeepOffset, kKeepOffset, true);
    // Has to wait until the last check box is latched and both radio buttons exist.
    UpdateDifficultyButtons();

    TakeDialogArt(title_, "UI/dialogbox_art/options/title_player_options.png");
    title_.AlignTopCenter(bg);
    title_.MoveBy(0, -45);
    AddChild(&title_, kKeepOffset, kKeepOffset, true);
}

// The two choices can be used only while "Always play" is ticked. Unticking it clears both on
// screen but leaves the stored difficulty, so ticking it again brings the old choice back; any
// stored number other than 1 shows as Normal.
void PlayerOptionsDlg::UpdateDifficultyButtons() {
    TuzzlesBase& app = TheApp();
    const bool always = boxes_[5].checked == 1;
    for (KrButton* radio : {&normal_, &expert_}) radio->SetEnabled(always);
    if (always) {
        const bool expert = app.GetProfileInt(nullptr, "DifficultyToPlay") == 1;
        Latch(expert_, expert);
        Latch(normal_, !expert);
    } else {
        Latch(expert_, false);
        Latch(normal_, false);
    }
}

void PlayerOptionsDlg::OnButtonReleased(EngineButton* engineButton) {
    auto* button = dynamic_cast<KrButton*>(engineButton);
    if (button == nullptr) return;
    TuzzlesBase& app = TheApp();
    if (button == &expert_ || button == &normal_) {
        const bool expert = button == &expert_;
        // Both are set by hand because they are toggles: a click on the chosen one would otherwise
        // release it and leave neither chosen.
        Latch(expert_, expert);
        Latch(normal_, !expert);
        app.SetProfileInt(nullptr, "DifficultyToPlay", expert ? 1 : 0);
        return;
    }
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (button == &boxes_[i]) {
            // Stored at once, so closing the dialog in whatever way does not undo it.
            app.SetProfileInt(nullptr, kBoxes[i].key, boxes_[i].checked == 1 ? 1 : 0);
            UpdateDifficultyButtons();
            return;
        }
    }
    if (!button->IsToggle()) EndDialog(button->id);
}

// ---- The tip page.

namespace {

// Splits the tips and drops empty lines. Counting and picking both go through here, so an index
// below TipCount always meets a tip.
std::vector<std::string> TipLines(const std::string& tips) {
    std::vector<std::string> lines;
    for (std::string& line : MessageLines(tips)) {
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

TipDlg::TipDlg() : FancyDlg(1) {}

TipDlg::~TipDlg() = default;

int TipDlg::TipCount(const std::string& tips) { return static_cast<int>(TipLines(tips).size()); }

// Gives one tip ready for the text box. A pick outside the list is pulled to its nearest end: of
// three tips, 7 gives the last and -1 the first.
std::string TipDlg::TipText(const std::string& tips, int pick) {
    const std::vector<std::string> lines = TipLines(tips);
    if (lines.empty()) return kNoTips;
    const std::string& line = lines[static_cast<std::size_t>(std::clamp(pick, 0, static_cast<int>(lines.size()) - 1))];
    std::string text = "[CENTER]";
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A tip marks a break with two characters, a backslash and an n. Each new line gets its
        // own [CENTER], so a tip "a", break, "b" becomes two centred lines; a backslash before
        // anything else is copied as it is.
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
            text += "\n[CENTER]";
            ++i;
        } else {
            text += line[i];
        }
    }
    return text;
}

// Picks a tip at random and sizes the text box to it, so each call may show another tip.
void TipDlg::BuildTipPage(const std::string& tips) {
    TuzzlesBase& app = TheApp();
    const KrMonoFont& text = *app.m_pDialogFont;
    DeleteTexts();
    captions_.Make(text);
    Setup(&text, app.m_fntMono14, 510, 300, kLabelsOkClose);
    captions_.Apply(*this);
    const KrRect bg = Background()->GetRect();

    for (KrOverlay* piece : {&inner_, &glorp_, &tipsTitle_, static_cast<KrOverlay*>(&textBox_)}) RemoveChild(piece);
    RemoveButton(&showTips_);

    inner_.CopyAttributes(GetFrame9(kFramePurpleBox, 410, 200));
    inner_.CenterIn(bg);
    inner_.MoveBy(0, -15);
    AddChild(&inner_, kKeepOffset, kKeepOffset, true);

    const int count = TipCount(tips);
    // With no tips the range would end at -1, so the draw is skipped and TipText supplies its
    // stand-by text.
    const int pick = count > 0 ? RandomInt(0, count - 1) : 0;
    const std::string tip = TipText(tips, pick);
    const int breaks = static_cast<int>(std::count(tip.begin(), tip.end(), '\n'));
    // Never taller than the panel, however many breaks a damaged tip holds.
    const int fit = inner_.ScaledHeight() - 20;
    // Two breaks at a line height of 20 need 3 * 20 + 10 = 70. The stand-by text gets the full
    // height, which is 180 in a panel of 200.
    const int height = count > 0 ? std::min((breaks + 1) * text.GetLineHeight() + 10, fit) : fit;
    textBox_.Create(inner_.ScaledWidth() - 20, height, text);
    textBox_.SetText(tip);
    textBox_.CenterIn(inner_.GetRect());
    AddChild(&textBox_, kKeepOffset, kKeepOffset, true);

    TakeDialogArt(glorp_, "UI/dialogbox_art/tips/smart_glorp.png");
    glorp_.AlignTopLeft(bg);
    glorp_.MoveBy(-25, -15 - glorp_.ScaledHeight() / 2);
    TakeDialogArt(tipsTitle_, "UI/dialogbox_art/tips/tips_text.png");
    // The picture starts 25 left of the frame and this title 15 left of the frame plus the
    // picture's width, which leaves a gap of 10 between them.
    tipsTitle_.SetPos(bg.left + glorp_.ScaledWidth() - 15, bg.top - 13 - tipsTitle_.ScaledHeight() / 2);
    AddChild(&glorp_, kKeepOffset, kKeepOffset, true);
    AddChild(&tipsTitle_, kKeepOffset, kKeepOffset, true);

    showTips_.InitFromStripOverlay(app.m_Overlays.SmallCheckboxDlg, EngineButton::kToggle);
    // Starts ticked on each build; no stored setting is read here.
    Latch(showTips_, true);
    showTips_.AlignBottomLeft(bg);
    showTips_.MoveBy(40, -45);
    AddButton(&showTips_);
    // The check box is 40 from the frame's left edge, so the label begins 5 pixels after it.
    DrawText3("Always show tips at startup", showTips_.ScaledWidth() + 45, (bg.bottom - bg.top) - 65, KrFont::kLeft);
}

// Enter ends the page with code 2; every other key goes to the base class.
void TipDlg::HandleKey(int key) {
    if (key == kDlgKeyEnter) {
        EndDialog(2);
        return;
    }
    FancyDlg::HandleKey(key);
}
