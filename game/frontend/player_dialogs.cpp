/*
 * Runs two modal dialogs: one takes a new player's name, the other lists the profiles and manages
 * them. The chooser keeps the rows of its list and the vector of player numbers in step, so a row
 * index leads to a player. A change of selection comes back as an event, sets the current player
 * in the application object and is passed on to the chooser's own listeners. OK, DELETE and NEW
 * PROFILE post key codes to the application, and the key handlers hold the actions for those
 * codes. Each dialog has to be built before it is run.
 */
#include "game/frontend/player_dialogs.h"

#include <algorithm>

#include "engine/app/orvex_app.h"
#include "foundation/text/kr_string.h"
#include "game/app/difficulty.h"
#include "game/app/message_box.h"
#include "game/app/options_dlg.h"
#include "game/app/profiles.h"
#include "game/app/tuzzles_base.h"

namespace {

// The chooser's layer while a dialog or message of its own runs; each path that sets it goes back
// to DialogLayer() afterwards.
constexpr int kNestedLayer = 4;

void PostToMainWindow(int code) {
    if (KrOrvexApp* app = KrOrvexApp::Instance()) app->PostKey(code);
}

}  // namespace

// The order matters: first is copied after text is recoloured and keeps that colour, while second
// gets its own. The dialog receives plain pointers, so this struct and text must live as long as
// the dialog uses them. A second call frees the earlier pair and points the dialog at the new one.
void EmbossedTitleFonts::Make(FancyDlg& dialog, KrMonoFont& text) {
    text.SetColour(0x0485E8);
    first = std::make_unique<KrMonoFont>(text);
    first->SetTransparency(60);
    second = std::make_unique<KrMonoFont>(text);
    second->SetColour(0xDCDCDC);
    second->SetTransparency(60);
    dialog.shadowFont = first.get();
    dialog.highlightFont = second.get();
    dialog.mainFont = &text;
}

// ---- The name entry.

CreatePlayerDlg::CreatePlayerDlg() : FancyDlg(0) {}
CreatePlayerDlg::~CreatePlayerDlg() = default;

void CreatePlayerDlg::Build() {
    TuzzlesBase& app = TheApp();
    labelFont_ = std::make_unique<KrMonoFont>(app.m_fntMono14);
    labelFont_->SetColour(0xFFF883);
    // A copy, because Make recolours it and the application's shared dialog font must keep its
    // colour.
    textFont_ = std::make_unique<KrMonoFont>(*app.m_pDialogFont);
    titleFonts_.Make(*this, *textFont_);
    Setup(textFont_.get(), *labelFont_, 600, 225, kLabelsCancelOk);
    // Made again after Setup, so the dialog ends with fresh title fonts and its three pointers
    // set, whatever Setup did with them.
    titleFonts_.Make(*this, *textFont_);
    const KrRect bg = Background()->GetRect();
    const int bgHeight = bg.bottom - bg.top;

    TakeDialogArt(title_, "UI/dialogbox_art/intro/new_player/title_newplayer.png");
    title_.CenterIn(bg);
    // Raised from the centre by half its own height plus 70: a title 60 high moves up by 100.
    title_.MoveBy(0, -(title_.ScaledHeight() / 2 + 70));
    TakeDialogArt(decor1_, "UI/dialogbox_art/intro/new_player/decor_0x1.png");
    decor1_.AlignBottomLeft(bg);
    // Leaves 20 pixels of the art over the background's left edge and the rest outside: art 100
    // wide moves 80 to the left. The other decoration mirrors this with an overlap of 10 on the
    // right.
    decor1_.MoveBy(20 - decor1_.ScaledWidth(), 70 - bgHeight / 2);
    TakeDialogArt(decor2_, "UI/dialogbox_art/intro/new_player/decor_0x2.png");
    decor2_.AlignBottomRight(bg);
    decor2_.MoveBy(decor2_.ScaledWidth() - 10, decor2_.ScaledHeight() / 2 - bgHeight / 2 - 10);
    for (KrOverlay* art : {&title_, &decor1_, &decor2_}) AddChild(art, kKeepOffset, kKeepOffset, true);

    // The x is half the width with no bg.left added, so it counts from the background's own left
    // edge.
    DrawText3(kTitle, (bg.right - bg.left) / 2, 60, KrFont::kCentre);

    frame_.CopyAttributes(GetFrame9(kFrameDisplay, 450, 80));
    frame_.AlignBottomCenter(bg);
    frame_.MoveBy(0, -50);
    AddChild(&frame_, kKeepOffset, kKeepOffset, true);

    const KrFont& entryFont = app.m_fntBigTitle;
    // The box is one line of its font high at least, or nothing would show.
    entry_.Setup(entryFont, 350, std::max(50, entryFont.GetLineHeight()));
    entry_.SetCaretSize(2, std::max(1, entryFont.GetLineHeight()));
    entry_.SetCaretEnabled(true);
    entry_.SetMaxLength(kMaxNameLength);
    entry_.CenterOnOverlay(frame_);
    AddChild(&entry_, kKeepOffset, kKeepOffset, false);
    entry_.SetCaretPos(0);
    entry_.SetFirstVisible(0);
    entry_.Measure(nullptr);
}

// Enter on an empty entry does not match the first test and runs on to the code below, without
// ending the dialog here. Enter on text that cleans to nothing is used up, and the dialog stays
// open with the text as typed.
void CreatePlayerDlg::HandleKey(int key) {
    if (key == kDlgKeyEnter && !entry_.GetText().empty()) {
        // What would be stored: a name that cleans to nothing is no name.
        std::string cleaned = PlayerProfiles::SanitizePlayerName(entry_.GetText());
        if (!cleaned.empty()) {
            // Stored before the dialog ends, since the caller reads it through EnteredName once
            // DoModal returns.
            entered_ = std::move(cleaned);
            EndDialog(kOk);
        }
        return;
    }
    if (key == kDlgKeyEscape) {
        EndDialog(kCancel);
        return;
    }
    // Names are 7-bit ASCII: the Latin-1 letters the font could draw are
    // refused here, and the entry takes no character beyond them; a higher
    // code reaches it only for what it is (a key, or Backspace with Ctrl).
    if (key >= 0x80 && key <= 0xFF) return;
    // Only a to z are shifted, by 32: 'b' (98) becomes 'B' (66). Other codes pass unchanged.
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    entry_.OnKey(key);
}

// OK goes the way of the Enter key, so a click gets the same cleaning and empty-name check.
// Another button that is no toggle ends the dialog with its own id, and CreateProfile treats every
// result but kOk as a cancel.
void CreatePlayerDlg::OnButtonReleased(EngineButton* button) {
    auto* b = dynamic_cast<KrButton*>(button);
    if (b == nullptr) return;
    if (b->id == kOk) {
        PostToMainWindow(kDlgKeyEnter);
        return;
    }
    if (!b->IsToggle()) EndDialog(b->id);
}

// ---- The profile chooser.

PlayerDlg::PlayerDlg() : FancyDlg(0) { KrEvent::AddListener(&list_, this); }
PlayerDlg::~PlayerDlg() = default;

// The flag alone decides: name is read only when hasPlayer is true.
std::string PlayerDlg::OptionsCaption(bool hasPlayer, const std::string& name) {
    if (!hasPlayer) return kNoPlayerCaption;
    return std::string(KrString::CapitalizeWords(name)) + "'s " + "options";
}

void PlayerDlg::Build() {
    TuzzlesBase& app = TheApp();
    labelFont_ = std::make_unique<KrMonoFont>(app.m_fntMono14);
    // Copied so that the title recolouring leaves labelFont_ as it is.
    textFont_ = std::make_unique<KrMonoFont>(*labelFont_);
    titleFonts_.Make(*this, *textFont_);
    Setup(textFont_.get(), *labelFont_, 570, 350, kLabelsPlayers);
    titleFonts_.Make(*this, *textFont_);
    const KrRect bg = Background()->GetRect();

    // The list, laid out at the origin; placing it moves its thumb along.
    listFont_ = std::make_unique<KrMonoFont>(*app.m_pDialogFont);
    listFont_->SetColour(0xFFFFFF);
    KrOverlay listArt(31);
    TakeDialogArt(listArt, "UI/dialogbox_art/intro/choose_player/listbox_area.png");
    list_.SetPos(0, 0);
    list_.Init(listFont_.get(), listArt);
    list_.SetVisibleRows(5);
    list_.SetTextInset(50, 10);
    list_.UpdateLayout();
    KrOverlay line(31);
    TakeDialogArt(line, "UI/dialogbox_art/intro/choose_player/curr_line.png");
    list_.SelectedPicture().CopyAttributes(line);
    list_.SelectedPicture().SetTransparency(0);
    list_.SetSelectedPictureOffset(-35, -2);
    KrOverlay thumb(31);
    TakeDialogArt(thumb, "UI/dialogbox_art/intro/choose_player/glorp_slider.png");
    // The thumb starts with its bottom at 170: one 30 high gets y = 140. Its x is the list's
    // width, the column where the scroll area is placed below.
    list_.AttachScrollThumb(list_.ScaledWidth(), 170 - thumb.ScaledHeight(), thumb);
    list_.SetPos(bg.left + 85, bg.top + 100);

    TakeDialogArt(scrollArea_, "UI/dialogbox_art/intro/choose_player/scroll_area.png");
    scrollArea_.SetPos(list_.GetX() + list_.ScaledWidth(), list_.GetY());
    AddChild(&scrollArea_, kKeepOffset, kKeepOffset, true);
    AddChild(&list_, kKeepOffset, kKeepOffset, false);

    // The options button: the fonts of the options dialog's own.
    optionsFont_ = std::make_unique<KrMonoFont>(app.m_fntMono12);
    optionsFont_->SetColour(0xC8C8C8);
    optionsFontDisabled_ = std::make_unique<KrMonoFont>(app.m_fntMono12);
    optionsFontDisabled_->SetColour(0x808080);
    // Set only now, because Refresh then updates the options button, which needs the background
    // and both options fonts.
    built_ = true;
    Refresh();

    DrawText3(kTitle, (bg.right - bg.left) / 2, 70, KrFont::kCentre);

    TakeDialogArt(title_, "UI/dialogbox_art/intro/choose_player/title_players.png");
    title_.AlignTopCenter(bg);
    title_.MoveBy(0, -(title_.ScaledHeight() / 2));
    TakeDialogArt(decor2_, "UI/dialogbox_art/intro/choose_player/decor_0x2.png");
    decor2_.AlignBottomLeft(bg);
    decor2_.MoveBy(30 - decor2_.ScaledWidth(), -80);
    TakeDialogArt(decor1_, "UI/dialogbox_art/intro/choose_player/decor_0x1.png");
    decor1_.AlignBottomRight(bg);
    decor1_.MoveBy(decor1_.ScaledWidth() - 25, -50);
    for (KrOverlay* art : {&title_, &decor2_, &decor1_}) AddChild(art, kKeepOffset, kKeepOffset, true);

    UpdateOptionsButton();
    if (KrFontButton* del = DeleteButton()) del->SetEnabled(app.HasPlayer());
}

// Rebuilds the rows and numbers_ together, so that row i stands for numbers_[i] afterwards. If the
// current player is not among the numbers, no row is selected.
void PlayerDlg::Refresh() {
    TuzzlesBase& app = TheApp();
    while (list_.GetItemCount() > 0) list_.RemoveItem(list_.GetItemCount() - 1);
    list_.ClearSelection();
    numbers_ = app.PlayerNumbers();
    // Cut before the rows are added, so both stay the same length: of 1200 numbers the first 1000
    // are kept.
    if (numbers_.size() > static_cast<std::size_t>(kMaxProfiles)) numbers_.resize(kMaxProfiles);
    for (std::size_t line = 0; line < numbers_.size(); ++line) {
        const int n = numbers_[line];
        std::string name = app.IsPlayerUnreadable(n) ? kUnreadableName : app.GetPlayerNameAt(n);
        if (name.empty()) name = kUnknownName;
        list_.AddItem(name);
        if (n == app.m_CurrentPlayer) list_.SetSelection(static_cast<int>(line));
    }
    if (list_.GetSelectedIndex() >= 0) list_.EnsureSelectedVisible();
    list_.UpdateScrollThumb();
    if (built_) {
        if (KrFontButton* del = DeleteButton()) del->SetEnabled(app.HasPlayer());
        UpdateOptionsButton();
    }
}

// The button's width depends on its caption, so it is taken out, copied anew from a sized button
// and added again. A caption 100 wide asks for a button of 160.
void PlayerDlg::UpdateOptionsButton() {
    TuzzlesBase& app = TheApp();
    const bool has = app.HasPlayer();
    const std::string caption = OptionsCaption(has, has ? app.GetPlayerName() : std::string());
    const KrRect bg = Background()->GetRect();
    RemoveButton(&options_);
    options_.CopyFrom(GetSizedButton(kSizedButtonSmall, optionsFont_->TextWidth(caption) + 60));
    options_.SetFont(*optionsFont_);
    options_.SetDisabledFont(*optionsFontDisabled_);
    options_.captionOffsetY = 1;
    options_.captionOffsetX = 0;
    options_.SetCaption(caption);
    options_.id = kOptionsId;
    options_.AlignBottomCenter(bg);
    options_.MoveBy(0, -45);
    AddButton(&options_);
    options_.SetEnabled(has);
    RecomputeOffsets();
}

int PlayerDlg::LineOf(int number) const {
    for (std::size_t line = 0; line < numbers_.size(); ++line)
        if (numbers_[line] == number) return static_cast<int>(line);
    return -1;
}

// An empty list, no selection or an index outside numbers_ all become player -1. SelectPlayer
// comes first, so the DELETE state, the listeners and the options caption all follow the new
// choice.
void PlayerDlg::OnSelectionChanged() {
    TuzzlesBase& app = TheApp();
    const int index = list_.GetItemCount() > 0 ? list_.GetSelectedIndex() : -1;
    app.SelectPlayer(index >= 0 && index < static_cast<int>(numbers_.size()) ? numbers_[static_cast<std::size_t>(index)]
                                                                              : -1);
    if (KrFontButton* del = DeleteButton()) del->SetEnabled(app.HasPlayer());
    Notify(KrDXListBox::kSelectionChanged);
    if (built_) UpdateOptionsButton();
}

// Does nothing when the current player has no row; the selection then stays as it was.
void PlayerDlg::SelectCurrentLine() {
    const int current = LineOf(TheApp().m_CurrentPlayer);
    if (current >= 0 && current < list_.GetItemCount()) {
        list_.Select(current);
        list_.EnsureSelectedVisible();
    }
}

void PlayerDlg::OnEvent(KrEvent* sender, int code) {
    if (sender == &list_ && code == KrDXListBox::kSelectionChanged) OnSelectionChanged();
}

// Enter and Escape give the same result: a choice takes effect when the line is selected, so there
// is nothing left to cancel.
void PlayerDlg::HandleKey(int key) {
    if (key == kDlgKeyEnter || key == kDlgKeyEscape) {
        EndDialog(kOkId);
    } else if (key == kDlgKeyInsert) {
        CreateProfile();
    } else if (key == kDlgKeyDelete) {
        DeleteSelected();
    } else {
        list_.OnKey(key);
    }
}

void PlayerDlg::OnButtonReleased(EngineButton* button) {
    auto* b = dynamic_cast<KrButton*>(button);
    if (b == nullptr) return;
    // Told apart by address before the ids are looked at; its dialog runs right here, and this
    // call returns only after that has closed.
    if (b == &options_) {
        PlayerOptionsDlg options;
        options.Build();
        const KrRect bg = Background()->GetRect();
        options.Center(bg.left, bg.top, bg.right, bg.bottom);
        options.MoveBy(20, 20);
        SetLayer(kNestedLayer);
        options.DoModal(0);
        SetLayer(KrDxDialog::DialogLayer());
        return;
    }
    switch (b->id) {
        case kOkId: PostToMainWindow(kDlgKeyEscape); break;
        case kDeleteId: PostToMainWindow(kDlgKeyDelete); break;
        case kNewId: PostToMainWindow(kDlgKeyInsert); break;
        default: break;
    }
}

void PlayerDlg::MouseInput(int x, int y, bool leftHeld, bool rightHeld) {
    FancyDlg::MouseInput(x, y, leftHeld, rightHeld);
    list_.OnMouse(x, y, leftHeld);
}

// Handles a selected row only. The number is taken before any message is shown, as Refresh
// replaces numbers_.
void PlayerDlg::DeleteSelected() {
    const int index = list_.GetSelectedIndex();
    if (index < 0 || index >= static_cast<int>(numbers_.size())) return;
    TuzzlesBase& app = TheApp();
    const int number = numbers_[static_cast<std::size_t>(index)];
    const KrRect bg = Background()->GetRect();
    SetLayer(kNestedLayer);
    if (app.IsPlayerUnreadable(number)) {
        // Nothing of it can be read, not even whose it is: it stays as it is.
        ShowOnceMessage(kNotDeletedUnreadableText, 0, nullptr);
        // This early return has to restore the layer itself; so would any other added after the
        // layer is raised.
        SetLayer(KrDxDialog::DialogLayer());
        return;
    }
    MessageBoxArgs args;
    args.text = "ARE YOU SURE YOU WANT\nTO DELETE PLAYER\n" + list_.GetItemText(index) + "?";
    args.y = bg.top + 10;
    if (ShowMessageBox(args)) {
        if (!app.DeletePlayer(number)) {
            // Kept whole, and still listed with everyone else.
            ShowOnceMessage(kNotDeletedText, 0, nullptr);
            Refresh();
            SelectCurrentLine();
        } else {
            Refresh();
            const int count = list_.GetItemCount();
            // The row that moved up into the gap is chosen, or the new last one: of three rows,
            // deleting index 2 selects 1, and deleting index 0 selects 0. With no rows left this
            // gives -1.
            const int next = index < count ? index : count - 1;
            if (next >= 0) {
                list_.Select(next);
                list_.EnsureSelectedVisible();
            } else {
                list_.ClearSelection();
            }
            // Called directly so that the current player follows the list, also when it is now
            // empty and the player becomes -1.
            OnSelectionChanged();
        }
    }
    SetLayer(KrDxDialog::DialogLayer());
}

void PlayerDlg::CreateProfile() {
    TuzzlesBase& app = TheApp();
    CreatePlayerDlg name;
    name.Build();
    const KrRect bg = Background()->GetRect();
    name.CenterHorizontally(bg.top);
    name.MoveBy(10, 10);
    // Only the highlight is dropped while the name is asked for; the paths below bring back the
    // current player's row, if there is one.
    list_.ClearSelection();
    SetLayer(kNestedLayer);
    // Points at a local object, so it is cleared as soon as DoModal returns.
    nameDialog_ = &name;
    const int result = name.DoModal(20);
    nameDialog_ = nullptr;
    if (result == CreatePlayerDlg::kOk) {
        const std::string& entered = name.EnteredName();
        if (app.PlayerNameExists(entered)) {
            ShowOnceMessage("Player " + entered + " already exists!", 0, nullptr);
            SelectCurrentLine();
        } else {
            app.CreatePlayer(entered);
            // In the order of the numbers: a new player may fill a gap.
            Refresh();
            // Selects whichever player is current after CreatePlayer, found by number and not by
            // position.
            SelectCurrentLine();
        }
    } else if (app.HasPlayer()) {
        SelectCurrentLine();
    }
    SetLayer(KrDxDialog::DialogLayer());
}
