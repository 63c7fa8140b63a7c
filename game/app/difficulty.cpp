/*
 * Settles whether a game starts as normal or expert, and shows the information and lock popups.
 * ChooseDifficulty reads the player's profile, lets DecideDifficulty judge it, and opens the
 * AskExpert question when the profile leaves the choice open. A ticked box in that question writes
 * the profile values the next decision reads, so the question is then skipped. The dialog
 * functions build their widgets as locals, hand the dialog their addresses and wait in DoModal
 * until it ends.
 */
#include "game/app/difficulty.h"

#include <cstdint>

#include "engine/widgets/kr_button.h"
#include "engine/text/text_box.h"
#include "engine/overlays/tiled_overlay.h"
#include "game/app/dialog_kit.h"
#include "game/app/message_box.h"
#include "game/app/tuzzles_base.h"

namespace {

constexpr std::uint32_t kCaptionBlue = 0x0485E8;       // red 4, green 133, blue 232
constexpr std::uint32_t kCaptionHighlight = 0xDCDCDC;  // 220, 220, 220

// The difficulty question: Escape ends it with 2, other keys are its shortcuts.
class AskExpertDlg : public FancyDlg {
public:
    // The difficulty table offers just EXPERT and NORMAL, so the Escape handling below is what
    // lets the player leave without choosing.
    AskExpertDlg() : FancyDlg(1) {}
    void HandleKey(int key) override {
        if (key == kDlgKeyEscape) {
            EndDialog(static_cast<int>(kAskExpertCancel));
            return;
        }
        FancyDlg::HandleKey(key);
    }
};

// The information popups: Escape or Enter ends them with 1; no other key does.
class MessageDlg : public FancyDlg {
public:
    MessageDlg() : FancyDlg(1) {}
    void HandleKey(int key) override {
        if (key == kDlgKeyEscape || key == kDlgKeyEnter) EndDialog(1);
    }
};

// Sets the drawn state and the checked field together. Ticked looks at checked alone, so changing
// one without the other would show a box that disagrees with its answer.
void MakeToggle(KrButton& box, bool ticked) {
    box.InitFromStripOverlay(TheApp().m_Overlays.SmallCheckbox, EngineButton::kToggle);
    box.SetState(ticked ? EngineButton::kPressed : EngineButton::kNormal);
    box.checked = ticked ? 1 : 0;
}

bool Ticked(const KrButton& box) { return box.checked == 1; }

// Centres by the frame alone, so ornaments hanging over its edges do not count. On a screen 800
// wide, a frame of 495 lands at 400 - 247 = 153.
int CentredX(const KrDxDialog& dialog) {
    return TheApp().ScreenWidth() / 2 - dialog.Background()->ScaledWidth() / 2;
}

}  // namespace

// The order of the tests matters. A first game of its type is normal whatever else is stored, and
// a stored answer is used before expertUnlocked is looked at. The question is left for players who
// have expert unlocked and no stored answer.
DifficultyDecision DecideDifficulty(int gameType, const DifficultyProfile& profile) {
    if (gameType != kArcadeGame && gameType != kKarmaGame && gameType != kSpeedyGame) return DifficultyDecision::kNormal;
    if (!profile.playedBefore) return DifficultyDecision::kNormal;
    if (profile.alwaysPlay) {
        return profile.difficultyToPlay == 1 ? DifficultyDecision::kExpert : DifficultyDecision::kNormal;
    }
    if (!profile.expertUnlocked) return DifficultyDecision::kNormal;
    return DifficultyDecision::kAsk;
}

// The played flag is kept per game type, so type 2 reads "HasPlayedBefore2". The other values are
// shared, so an answer stored in one type also holds for the others once they have been played.
DifficultyProfile ReadDifficultyProfile(int gameType) {
    TuzzlesBase& app = TheApp();
    DifficultyProfile profile;
    const std::string played = "HasPlayedBefore" + std::to_string(gameType);
    profile.playedBefore = app.GetProfileFlag(nullptr, played.c_str());
    profile.alwaysPlay = app.GetProfileFlag(nullptr, "AlwaysPlayDifficulty");
    profile.difficultyToPlay = app.GetProfileInt(nullptr, "DifficultyToPlay");
    profile.expertUnlocked = app.GetProfileFlag(nullptr, "ExpertUnlocked");
    return profile;
}

// Returns false when the question ends with neither difficulty, and then leaves expert as the
// caller set it.
bool ChooseDifficulty(int gameType, bool& expert) {
    switch (DecideDifficulty(gameType, ReadDifficultyProfile(gameType))) {
        case DifficultyDecision::kNormal:
            expert = false;
            return true;
        case DifficultyDecision::kExpert:
            expert = true;
            return true;
        case DifficultyDecision::kAsk:
            break;
    }
    TuzzlesBase& app = TheApp();
    app.m_ScreenFader.FadeTo(30, 50);
    const unsigned answer = AskExpert();
    // Runs before the answer is examined, so that a cancelled question goes through it too.
    app.m_ScreenFader.FadeOut();
    if (answer == kAskExpertExpert) {
        expert = true;
        return true;
    }
    if (answer == kAskExpertNormal) {
        expert = false;
        return true;
    }
    return false;
}

unsigned AskExpert() {
    TuzzlesBase& app = TheApp();
    Overlays& bank = app.m_Overlays;

    KrOverlay shadow(31);
    KrOverlay decor(31);
    KrOverlay inner(31);
    KrButton check;
    KrMonoFont shadowFont(app.m_fntMono12);
    KrMonoFont mainFont(app.m_fntMono12);
    KrMonoFont highlightFont(app.m_fntMono12);
    // Declared after the widgets and fonts it is given pointers to, so that it is destroyed before
    // them.
    AskExpertDlg dialog;

    dialog.Setup(nullptr, app.m_fntMono14, 495, 280, kLabelsDifficulty);
    // Children are placed against the frame where it stands now and added with kept offsets, and
    // the Move at the end carries them along. After that Move, bg no longer tells where the frame
    // is.
    const KrRect bg = dialog.Background()->GetRect();

    shadow.CopyAttributes(bank.Dialog.YesNoShadow);
    shadow.SetPos(bg.left - 39, bg.top - 70);
    dialog.AddChild(&shadow, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true, true);
    decor.CopyAttributes(bank.Dialog.YesNoDecor[0]);
    decor.SetPos(bg.left - 23, bg.top - 60);
    dialog.AddChild(&decor, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);

    inner.CopyAttributes(GetFrame9(kFramePurpleBox, 392, 135));
    inner.CenterIn(bg);
    inner.MoveBy(0, -20);
    dialog.AddChild(&inner, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);

    MakeToggle(check, false);
    check.AlignBottomLeft(bg);
    check.MoveBy(55, -70);
    dialog.AddButton(&check);
    shadowFont.SetTransparency(60);
    mainFont.SetColour(kCaptionBlue);
    highlightFont.SetColour(kCaptionHighlight);
    highlightFont.SetTransparency(60);
    dialog.shadowFont = &shadowFont;
    dialog.mainFont = &mainFont;
    dialog.highlightFont = &highlightFont;
    // DrawText3 counts from the frame's corner, so bg.left and bg.top are taken off the box's
    // screen position. The caption starts 10 pixels right of the box.
    dialog.DrawText3("Don't Ask Again", check.GetRect().right - bg.left + 10, check.GetY() - bg.top, KrFont::kLeft);

    if (app.m_pDialogFont != nullptr) {
        dialog.AddMessageText("Would you like to play a NORMAL game or EXPERT game?", inner, true, *app.m_pDialogFont);
    }

    dialog.Move(CentredX(dialog), 100);
    const int result = dialog.DoModal(0);
    if (Ticked(check)) {
        // The two values belong together: the flag makes DecideDifficulty use the stored number,
        // which it takes as expert for 1 and as normal for anything else.
        app.SetProfileFlag(nullptr, "AlwaysPlayDifficulty");
        app.SetProfileInt(nullptr, "DifficultyToPlay", result == static_cast<int>(kAskExpertExpert) ? 1 : 0);
    }
    return static_cast<unsigned>(result);
}

void DisplayMessage(const std::string& text, int type, const char* valueName) {
    TuzzlesBase& app = TheApp();
    Overlays& bank = app.m_Overlays;
    // A name that could reach beyond a plain value of the application key
    // counts as none.
    const bool withValue = valueName != nullptr && IsPlainValueName(valueName);
    // A value that cannot be read is written as 0 and the popup goes on; a stored value other than
    // 0 ends the call before any dialog is built. If a write fails, the value is deleted and the
    // write tried once more.
    if (withValue) {
        std::uint32_t stored = 0;
        if (!app.ReadDword(valueName, stored)) {
            if (!app.WriteDword(0, valueName)) {
                app.DeleteValue(valueName);
                app.WriteDword(0, valueName);
            }
        } else if (stored != 0) {
            return;
        }
    }

    KrMonoFont textFont;
    // Without a dialog font, textFont stays as constructed and the popup still opens.
    if (app.m_pDialogFont != nullptr) textFont.TakeFont(*app.m_pDialogFont);
    KrMonoFont labelFont(app.m_fntMono14);
    KrOverlay inner(31);
    KrTextBox textBox;
    KrButton check;
    KrOverlay icon(31);
    MessageDlg dialog;

    dialog.Setup(&textFont, labelFont, 495, 280, kLabelsOkPlain);
    const KrRect bg = dialog.Background()->GetRect();

    inner.CopyAttributes(GetFrame9(kFramePurpleBox, 392, 176));
    inner.CenterIn(bg);
    inner.MoveBy(0, -5);
    dialog.AddChild(&inner, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);

    // Without a tick box the text area matches the panel: 176 tall, centred 5 above the frame's
    // middle. With one it is 20 shorter and centred 20 higher, so its bottom edge ends 10 + 20 =
    // 30 pixels further up and leaves room for the box.
    textBox.Create(392, withValue ? 156 : 176, textFont);
    textBox.SetWrap(true);
    textBox.SetCentreAll(true);
    textBox.SetCentreVertically(true);
    textBox.CenterIn(bg);
    textBox.MoveBy(0, withValue ? -25 : -5);
    textBox.SetText(text);
    dialog.AddChild(&textBox, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);

    if (withValue) {
        MakeToggle(check, false);
        check.AlignBottomLeft(inner.GetRect());
        check.MoveBy(15, -15);
        dialog.AddButton(&check);
        dialog.AddText(&app.m_fntMono12, "Never display this message again", check.GetRect().right - bg.left + 10,
                       check.GetY() - bg.top, KrFont::kLeft);
    }

    // A type outside this range gets no icon and is never used as an index into the pictures.
    if (type >= kMessageInfo && type <= kMessageExclamation) {
        icon.CopyAttributes(bank.Dialog.MessageBoxDecor[static_cast<std::size_t>(type)]);
        icon.AlignTopLeft(bg);
        icon.MoveBy(-30, -60);
        dialog.AddChild(&icon, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);
    }

    dialog.CenterHorizontally(120);
    dialog.DoModal(0);
    // How the popup was closed is ignored; the tick alone decides. The 1 written here is what
    // makes later calls with the same name return early.
    if (withValue && Ticked(check)) {
        if (!app.WriteDword(1, valueName)) {
            app.DeleteValue(valueName);
            app.WriteDword(1, valueName);
        }
    }
}

void DisplayLockedMessage(const std::string& text, bool flag) {
    TuzzlesBase& app = TheApp();
    KrMonoFont textFont;
    if (app.m_pDialogFont != nullptr) textFont.TakeFont(*app.m_pDialogFont);
    KrMonoFont labelFont(app.m_fntMono14);
    KrOverlay box(31);
    KrTextBox textBox;
    KrOverlay sunken(31);
    KrTiledOverlay lock(31);
    MessageDlg dialog;

    dialog.Setup(&textFont, labelFont, 595, 280, kLabelsOkPlain);
    const KrRect bg = dialog.Background()->GetRect();

    box.CopyAttributes(GetFrame9(kFramePurpleBox, 300, 196));
    box.AlignRightCenter(bg);
    box.MoveBy(-40, -15);
    dialog.AddChild(&box, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);
    // Taking 20 off each dimension leaves a margin of 10 on every side once the text is centred in
    // its panel.
    textBox.Create(300 - 20, 196 - 20, textFont);
    textBox.SetWrap(true);
    textBox.SetCentreAll(true);
    textBox.SetCentreVertically(true);
    textBox.CenterIn(box.GetRect());
    textBox.SetText(text);
    dialog.AddChild(&textBox, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);

    sunken.CopyAttributes(GetFrame9(kFrameSunkenBox, 200, 196));
    // At the asked sizes, in a frame 595 wide, this panel spans 40 to 240 and the text panel 255
    // to 555, leaving 15 between them. Both are raised by 15 so that they line up.
    sunken.AlignLeftCenter(bg);
    sunken.MoveBy(40, -15);
    dialog.AddChild(&sunken, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);
    lock.CopyAttributes(app.m_Overlays.Lock);
    lock.SetTiles(2, 1, 2);
    lock.SetTile(flag ? 0 : 1);
    lock.CenterIn(sunken.GetRect());
    dialog.AddChild(&lock, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);

    dialog.Move(CentredX(dialog), 100);
    dialog.DoModal(0);
}
