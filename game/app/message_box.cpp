/*
 * Builds one modal question on the stack, runs it and turns its end code into a bool. The text is
 * split first, so that the check box, if there is one, can start from the stored value. The frame
 * is then set and the other pieces are placed against it, and the whole dialog is moved to its
 * final position just before the modal loop. Two file-level variables say whether a box is open
 * and publish its pieces; a guard resets both on the way out. After the loop the box's state goes
 * back to the application key, and only then is the answer returned.
 */
#include "game/app/message_box.h"

#include <cctype>
#include <cstring>

#include "engine/widgets/kr_button.h"
#include "engine/widgets/kr_font_button.h"
#include "game/app/dialog_kit.h"
#include "game/app/tuzzles_base.h"

namespace {

bool g_messageBoxOpen = false;
const MessageBoxParts* g_openParts = nullptr;

// Strips blanks from both ends in place; a string of nothing but blanks becomes empty. For " ab "
// the first kept index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
void Trim(std::string& s) {
    const char* blanks = " \t\n\r";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) {
        s.clear();
        return;
    }
    s = s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool EqualsNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for a negative char, which a byte above 0x7F can
        // be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

CheckClause ParseCheckClause(const std::string& text) {
    CheckClause clause;
    const std::size_t at = text.find("[CHECK=");
    if (at == std::string::npos) {
        clause.message = text;
        return clause;
    }
    clause.present = true;
    clause.message = text.substr(0, at);
    // Skips the seven characters of "[CHECK=". In "Q[CHECK=L|V|1]" the clause is at 1, so the body
    // starts at 8 and is "L|V|1" once cut at the bracket. Without a closing bracket the body runs
    // to the end of the text.
    std::string body = text.substr(at + 7);
    const std::size_t close = body.find(']');
    if (close != std::string::npos) body.resize(close);
    std::string* parts[3] = {&clause.label, &clause.valueName, nullptr};
    std::string defaultText;
    parts[2] = &defaultText;
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // The third part looks for no further bar and takes all that is left, so "true|x" would be
        // its whole text and would not count as on.
        const std::size_t bar = i < 2 ? body.find('|', start) : std::string::npos;
        *parts[i] = body.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        Trim(*parts[i]);
        // Parts that were never reached stay empty, and an empty default means off.
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    clause.defaultOn = EqualsNoCase(defaultText, "true") || defaultText == "1";
    return clause;
}

bool IsPlainValueName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    for (const char c : name) {
        // Compared as unsigned, because bytes above 0x7F would be negative in a signed char and
        // would be taken for control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

bool IsMessageBoxOpen() { return g_messageBoxOpen; }

const MessageBoxParts* OpenMessageBoxParts() { return g_openParts; }

bool ShowMessageBox(const MessageBoxArgs& args) {
    // This test has to come before the guard exists; otherwise a refused nested call would clear
    // the state of the box that is still open.
    if (g_messageBoxOpen) return false;
    g_messageBoxOpen = true;
    struct Guard {
        ~Guard() {
            g_messageBoxOpen = false;
            g_openParts = nullptr;
        }
    } guard;

    TuzzlesBase& app = TheApp();
    Overlays& bank = app.m_Overlays;
    const CheckClause clause = ParseCheckClause(args.text);
    // With a name that is not accepted the question is still asked, and the clause is still gone
    // from its message; only the box and the storing are dropped.
    const bool withCheck = clause.present && IsPlainValueName(clause.valueName);

    // The pieces outlive the dialog that points at them.
    KrOverlay shadow(31);
    KrOverlay inner(31);
    KrButton check;
    KrOverlay decor[3] = {KrOverlay(31), KrOverlay(31), KrOverlay(31)};
    KrOverlay bar(31);
    KrFontButton yes;
    KrFontButton no;
    KrOverlay icon(31);
    FancyDlg dialog(0);

    dialog.SetBackground(GetFrame9(kFrameDialog, 495, 280));
    const KrOverlay& background = *dialog.Background();
    // All places below are worked out from the frame where it stands now, so the background must
    // be set first.
    const KrRect bg = background.GetRect();

    shadow.CopyAttributes(bank.Dialog.YesNoShadow);
    shadow.SetPos(bg.left - 39, bg.top - 70);
    dialog.AddChild(&shadow, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true, true);

    inner.CopyAttributes(GetFrame9(kFramePurpleBox, 392, 176));
    inner.CenterIn(bg);
    inner.MoveBy(0, -5);
    dialog.AddChild(&inner, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);

    if (withCheck) {
        std::uint32_t stored = 0;
        // A failed read falls back to the clause's default; any stored number other than 0 counts
        // as ticked.
        const bool ticked = app.ReadDword(clause.valueName.c_str(), stored) ? stored != 0 : clause.defaultOn;
        check.InitFromStripOverlay(bank.SmallCheckbox, EngineButton::kToggle);
        check.AlignBottomLeft(inner.GetRect());
        check.MoveBy(15, -15);
        check.SetState(ticked ? EngineButton::kPressed : EngineButton::kNormal);
        check.checked = ticked ? 1 : 0;
        dialog.AddButton(&check);
        dialog.AddText(&app.m_fntMono12, clause.label, check.GetRect().right - bg.left + 10, check.GetY() - bg.top,
                       KrFont::kLeft);
    }

    static const int kDecorPlaces[3][2] = {{-23, -60}, {178, 246}, {460, 223}};
    for (int i = 0; i < 3; ++i) {
        decor[i].CopyAttributes(bank.Dialog.YesNoDecor[static_cast<std::size_t>(i)]);
        decor[i].SetPos(bg.left + kDecorPlaces[i][0], bg.top + kDecorPlaces[i][1]);
        dialog.AddChild(&decor[i], KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);
    }

    bar.CopyAttributes(GetFrame3(350));
    bar.AlignBottomRight(bg);
    bar.MoveBy(30, 60);
    dialog.AddChild(&bar, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);

    KrSizeableButton& prototype = GetSizedButton(kSizedButtonDialog, 130);
    // Left margin of the answers on the bar: with a bar 350 wide and buttons 130 wide it is (350 -
    // 280) / 2 = 35.
    const int offset = (bar.ScaledWidth() - (2 * prototype.ScaledWidth() + 20)) / 2;
    KrFontButton* answers[2] = {&yes, &no};
    const char* captions[2] = {"YES", "NO"};
    const int ids[2] = {kMessageBoxYes, kMessageBoxNo};
    for (int i = 0; i < 2; ++i) {
        KrFontButton& button = *answers[i];
        button.CopyFrom(prototype);
        button.SetFont(app.m_fntMono14);
        button.captionOffsetY = 2;
        button.captionOffsetX = 0;
        button.SetCaption(captions[i]);
        button.id = ids[i];
    }
    // Centring is wanted only for the height; the next line replaces x and lifts the button by 20.
    yes.CenterIn(bar.GetRect());
    yes.SetPos(bar.GetX() + offset, yes.GetY() - 20);
    dialog.AddButtonWithKey(&yes, 'y');
    if (args.enterMeansYes) dialog.BindKeyForButton(&yes, kDlgKeyEnter);
    no.SetPos(yes.GetX() + yes.ScaledWidth() + 10, yes.GetY());
    dialog.AddButtonWithKey(&no, kDlgKeyEscape);
    dialog.BindKeyForButton(&no, 'n');

    if (args.icon != nullptr) {
        icon.CopyAttributes(*args.icon);
        icon.AlignTopCenter(bg);
        // The icon's top is on the frame's top edge here. With an offset of -20 and a height of 60
        // it moves by -50, which puts its centre 20 above the edge.
        icon.MoveBy(0, args.iconOffset - icon.ScaledHeight() / 2);
        dialog.AddChild(&icon, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);
    }

    if (app.m_pDialogFont != nullptr) dialog.AddMessageText(clause.message, inner, withCheck, *app.m_pDialogFont);

    // A centred box takes y as given; only an explicit position is pushed back onto the screen.
    if (args.x == kMessageBoxCentre) {
        dialog.Move(app.ScreenWidth() / 2 - background.ScaledWidth() / 2, args.y);
    } else {
        dialog.Move(args.x, args.y);
        dialog.KeepOnScreen();
    }

    // These parts live on this stack frame, so the published pointer is valid only while the modal
    // loop runs and is cleared right after it.
    const MessageBoxParts parts{&dialog, &yes, &no, withCheck ? &check : nullptr};
    g_openParts = &parts;
    const int result = dialog.DoModal(0);
    g_openParts = nullptr;
    // The state is stored after NO as well as after YES.
    if (withCheck) {
        const std::uint32_t state = check.checked == 1 ? 1u : 0u;
        if (!app.WriteDword(state, clause.valueName.c_str())) app.DeleteValue(clause.valueName.c_str());
    }
    // Any other end code, such as the 0 a test passes to EndDialog, counts as NO.
    return result == kMessageBoxYes;
}

bool ShowYesNoMessage(const std::string& text) {
    MessageBoxArgs args;
    args.text = text;
    args.y = 120;
    args.x = kMessageBoxCentre;
    args.icon = nullptr;
    args.iconOffset = -20;
    args.enterMeansYes = false;
    return ShowMessageBox(args);
}
