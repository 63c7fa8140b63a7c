#pragma once
// The game's dialog kit: the look every game dialog shares.
//
// FancyDlg is the base of the game's dialogs (options, players, highscores,
// awards, tips, questions): a stretched nine-part frame as background, a
// row of equally wide text buttons on a stretched button bar, shortcut keys
// from a label table, message text centred or wrapped inside a frame, and
// three-layer text (shadow, main, highlight).
//
// Built frames and sized buttons are kept in the application object's
// caches by image set and size for the whole run: dialogs are laid out
// often and pictures are dear to make.  Cached pieces are never shown
// themselves; dialogs copy them.  Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/dx_dialog.h"
#include "engine/app/engine_key_codes.h"
#include "engine/text/kr_font.h"
#include "engine/widgets/kr_font_button.h"
#include "engine/widgets/sizeable_button.h"

// Shortcut key codes of the label tables (engine key codes).
inline constexpr int kDlgKeyEscape = 0x1B;
inline constexpr int kDlgKeyEnter = 0x0D;
inline constexpr int kDlgKeyDelete = engine_keys::kDelete;
inline constexpr int kDlgKeyInsert = engine_keys::kInsert;
// The CANCEL shortcut of the options tables: passed as stored (Ctrl+C types it).
inline constexpr int kDlgKeyCancelOptions = 3;

// One button of a row: its caption, the id it ends the dialog with and its
// shortcut key (0: none).  A table ends with an entry without a label.
struct ButtonLabel {
    const char* label;
    int id;
    int key;
};

// The label tables of the game.
extern const ButtonLabel kLabelsOkClose[];         // "OK" = 2, Escape
extern const ButtonLabel kLabelsOkEnter[];         // "OK" = 1, Enter (trophy room)
extern const ButtonLabel kLabelsOkEscape[];        // "OK" = 1, Escape (award popup)
extern const ButtonLabel kLabelsOkPlain[];         // "OK" = 0 (information popups)
extern const ButtonLabel kLabelsApplyCancel[];     // "APPLY" = 5; "CANCEL" = 2, key 3
extern const ButtonLabel kLabelsApplyQuit[];       // "APPLY" = 5; "QUIT" = 6
extern const ButtonLabel kLabelsApplySaveQuit[];   // "APPLY" = 5; "SAVE AND QUIT" = 6
extern const ButtonLabel kLabelsContinueOrNew[];   // "CANCEL" = 2, Escape; "NEW GAME" = 9; "CONTINUE" = 10
extern const ButtonLabel kLabelsCancelOk[];        // "CANCEL" = 2; "OK" = 1
extern const ButtonLabel kLabelsPlayers[];         // "DELETE" = 8, Delete; "NEW PROFILE" = 9, Insert; "OK" = 1, Escape
extern const ButtonLabel kLabelsDifficulty[];      // "EXPERT" = 12; "NORMAL" = 11
extern const ButtonLabel kLabelsNone[];            // the terminator alone

// The entries before the terminator (a null table has none).
int LabelCount(const ButtonLabel* labels);

// The nine-part frame sets the application holds (TuzzlesBase::m_DialogFrames).
enum DialogFrameSet : int {
    kFrameDialog = 0,   // "UI/dialogbox_art/dialog.png"
    kFramePurpleBox,    // "UI/dialogbox_art/purple_box.png"
    kFrameSunkenBox,    // "UI/dialogbox_art/sunken_box.png"
    kFrameDisplay,      // "UI/dialogbox_art/dialog_display.png"
    kFrameSetCount,
};

// Looks of the sized buttons.
enum SizedButtonStyle : int {
    kSizedButtonSmall = 0,         // "UI/dialogbox_art/btn_small", hover and disabled looks
    kSizedButtonDialog = 1,        // "UI/dialogbox_art/btn_dialog", hover look
    kSizedButtonDialogOrange = 2,  // "UI/dialogbox_art/btn_dialog_orange", hover look
};

// The image base name of a sized button style (styles outside 0..2 give style 1's).
const char* SizedButtonBase(int style);
// The button style flags a style's parts are loaded with.
int SizedButtonFlags(int style);

// The cached sized button of style and width: made the first time, from the
// parts of an already cached button of the style when there is one (else
// loaded from the style's files), stretched to width.
KrSizeableButton& GetSizedButton(int style, int width);
// The cached nine-part frame of the set at width x height (a set outside
// the range gives the dialog frame).
KrOverlay& GetFrame9(int set, int width, int height);
// The cached button holder ("UI/dialogbox_art/btnholder.png") at width.
KrOverlay& GetFrame3(int width);
// How many sized buttons were loaded from their files (not copied), for tests.
int SizedButtonLoads();

// target shares a picture of the dialogs ("UI/dialogbox_art/attachement.png"
// ...): the one the loading list loaded when the application has it,
// otherwise the file loaded into target (a missing file gives the engine's
// placeholder).
void TakeDialogArt(KrOverlay& target, std::string_view path);

// The lines of a message: split at "\n", each trimmed of " \t\n\r".
std::vector<std::string> MessageLines(const std::string& text);

class FancyDlg : public KrDxDialog {
public:
    // Style 0: the button bar hangs centred below the frame from the
    // attachment.  Style 1: the bar sits at the frame's bottom right with two
    // ornaments.
    explicit FancyDlg(int style = 0);
    ~FancyDlg() override;

    // Clears the three-layer fonts, takes the label font (and the text font
    // as the dialog font when given), puts the cached dialog frame of that
    // size behind and builds the button row of labels.
    void Setup(const KrFont* textFont, const KrFont& labelFont, int width, int height, const ButtonLabel* labels);
    // The row of labels on the button holder: buttons as wide as the widest
    // caption + 50 (at least 140), reusing the buttons of an earlier row.
    void BuildButtonRow(const ButtonLabel* labels);
    // The first button of the row with id 8 (DELETE), or null.
    KrFontButton* FindButtonWithId8();
    // The text's lines in frame: centred as a block (in the frame less its
    // bottom 20 pixels unless flag), or, when a line is wider than the frame
    // less 20, wrapped into the frame with margins 10 left, 20 top, 10 right.
    void AddMessageText(const std::string& text, const KrOverlay& frame, bool flag, const KrFont& font);
    // The text three times: shadow at (-1, -1), highlight at (+1, +1), main
    // at (0, 0) (null fonts: the dialog font).
    void DrawText3(const std::string& text, int x, int y, int alignment);
    // The frame to (x, y) with everything at its place; a button row that
    // would then reach past the screen's edge is moved back onto the screen
    // by the least amount, its buttons and ornaments with it.  The move is
    // worked out where the dialog stands each time and is never kept in the
    // offsets, so a row moved while the dialog was built elsewhere goes back
    // to its place under the frame.  Of the game's dialogs, the highscores'
    // and the trophy room's rows need it.
    void Move(int x, int y) override;
    // As the dialog's, leaving the row's move out of the offsets.
    void RecomputeOffsets() override;

    int Style() const { return style_; }
    // The row's width for each button (the last BuildButtonRow's W).
    int ButtonWidthAsked() const { return buttonWidth_; }
    const std::vector<std::unique_ptr<KrFontButton>>& OwnedButtons() const { return ownedButtons_; }
    KrOverlay& ButtonBar() { return buttonBar_; }
    KrOverlay& Attachment() { return attachment_; }
    KrOverlay& LeftDecoration() { return decorLeft_; }
    KrOverlay& RightDecoration() { return decorRight_; }

    // Three-layer text fonts (not owned; null until a dialog sets them).
    const KrFont* shadowFont = nullptr;
    const KrFont* mainFont = nullptr;
    const KrFont* highlightFont = nullptr;
    KrFont labelFont;

private:
    void KeepButtonRowOnScreen();
    void ShiftButtonRow(int dx, int dy);

    std::vector<std::unique_ptr<KrFontButton>> ownedButtons_;
    KrOverlay attachment_{31};
    KrOverlay decorLeft_{31};
    KrOverlay decorRight_{31};
    KrOverlay buttonBar_{31};
    int style_ = 0;
    int buttonWidth_ = 0;
    // How far KeepButtonRowOnScreen moved the row from its written place.
    KrPoint rowShift_{};
};

// The award popup's dialog: the bar at the bottom right.
class FancyDlg_BR : public FancyDlg {
public:
    FancyDlg_BR() : FancyDlg(1) {}
};
