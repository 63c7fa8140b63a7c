/*
 * Lays out the highscore dialog and fills its list from one score table merged with its Ongoing
 * table. Build has two modes: browsing adds tabs and radio buttons and starts on page 0, while
 * after a game the page is fixed and the rank's line stands out. Page changes made by button or
 * key go through SelectPage, which latches the buttons and calls FillList. OnEvent records the
 * selected row of the current page so that FillList can select it again.
 */
#include "game/frontend/highscores_dialog.h"

#include "engine/app/orvex_app.h"
#include "game/app/highscores.h"
#include "game/app/tuzzles_base.h"

namespace {

constexpr int kCtrlKey = 0x110000;
constexpr int kShiftKey = 0x100000;
constexpr int kTabKey = 0x090000;

// Sets the drawn state and the checked flag together, so that the two cannot disagree.
void Latch(KrButton& button, bool on) {
    button.SetState(on ? EngineButton::kPressed : EngineButton::kNormal);
    button.checked = on ? 1 : 0;
}

}  // namespace

// Listening to the list is what brings its selection changes to OnEvent.
HighscoresDlg::HighscoresDlg() : FancyDlg(1) { KrEvent::AddListener(&list_, this); }
HighscoresDlg::~HighscoresDlg() = default;

void HighscoresDlg::Build(int page, int rank) {
    TuzzlesBase& app = TheApp();
    // Decides the layout here and later whether Ctrl+Tab switches pages, so it is set before
    // anything else is built.
    browsing_ = page == kBrowsePage;
    labelFont_ = std::make_unique<KrMonoFont>(app.m_fntMono14);
    Setup(app.m_pDialogFont, *labelFont_, 725, 506, kLabelsOkClose);
    const KrRect bg = Background()->GetRect();

    // The list on its purple frame.
    KrOverlay frame(31);
    frame.CopyAttributes(GetFrame9(kFramePurpleBox, 500, 330));
    list_.SetPos(0, 0);
    list_.Init(nullptr, frame);
    list_.CenterIn(bg);
    list_.MoveBy(0, 12);
    list_.SetTextInset(50, 13);
    list_.SetVisibleRows(10);
    TakeDialogArt(list_.SelectedPicture(), "UI/dialogbox_art/intro/highscores/curr_line.png");
    TakeDialogArt(list_.RowPicture(), "UI/dialogbox_art/intro/highscores/line.png");
    list_.SetSelectedPictureOffset(-20, -3);
    list_.SetRowPictureOffset(-20, -3);
    list_.SelectedPicture().SetTransparency(0);
    list_.RowPicture().SetTransparency(0);
    const std::vector<KrFont::TabStop> stops = {
        {70, KrFont::kLeft}, {220, KrFont::kLeft}, {400, KrFont::kRight}};
    rowFont_ = std::make_unique<KrMonoFont>(app.m_fntMono14);
    // The tab stops are set before this font is copied for the selected and alternate lines, so
    // that their columns line up with the ordinary rows.
    rowFont_->SetTabStops(stops);
    rowFont_->SetColour(0xC8B4C8);
    selectedFont_ = std::make_unique<KrMonoFont>(*rowFont_);
    selectedFont_->SetColour(0xFFFFFF);
    list_.SetFonts(*rowFont_, *selectedFont_, *rowFont_);
    alternateFont_ = std::make_unique<KrMonoFont>(*rowFont_);
    // While browsing, alternate lines keep the ordinary row colour; only the dialog after a game
    // makes them stand out.
    if (!browsing_) alternateFont_->SetColour(0x17E5F7);
    list_.SetAlternateFont(*alternateFont_);
    list_.UpdateLayout();

    if (browsing_) {
        TakeDialogArt(tabStrip_, "UI/dialogbox_art/intro/highscores/tabframe.png");
        tabStrip_.AlignTopRight(list_.GetRect());
        // Leaves 15 pixels of the strip over the list: a strip 40 high moves up by 25, so its
        // lower edge ends 15 below the list's top.
        tabStrip_.MoveBy(1, -(tabStrip_.ScaledHeight() - 15));
        // Over the dialog's frame, under the list's: its lower edge tucks
        // under the list.
        AddChild(&tabStrip_, kKeepOffset, kKeepOffset, true);
        arcadeTab_.InitFromStrip(EngineButton::kToggle, "UI/dialogbox_art/intro/highscores/btn_arcade.png");
        arcadeTab_.id = kArcadeTabId;
        arcadeTab_.AlignTopLeft(tabStrip_.GetRect());
        arcadeTab_.MoveBy(6, 7);
        karmaTab_.InitFromStrip(EngineButton::kToggle, "UI/dialogbox_art/intro/highscores/btn_karma.png");
        karmaTab_.id = kKarmaTabId;
        karmaTab_.AlignTopRight(tabStrip_.GetRect());
        karmaTab_.MoveBy(-6, 7);
        AddButton(&arcadeTab_);
        AddButton(&karmaTab_);

        Overlays& bank = app.m_Overlays;
        const struct {
            KrButton* button;
            const char* caption;
            int dx;
            int id;
        } choices[] = {{&normal_, "NORMAL", 114, kNormalId}, {&expert_, "EXPERT", 234, kExpertId}};
        shadowText_ = std::make_unique<KrMonoFont>(*app.m_pDialogFont);
        shadowText_->SetTransparency(60);
        mainText_ = std::make_unique<KrMonoFont>(*app.m_pDialogFont);
        mainText_->SetColour(0x0485E8);
        highlightText_ = std::make_unique<KrMonoFont>(*app.m_pDialogFont);
        highlightText_->SetColour(0xDCDCDC);
        highlightText_->SetTransparency(60);
        // These are plain pointers to fonts owned by the unique_ptr members, and they are set
        // before DrawText3 draws the captions below.
        shadowFont = shadowText_.get();
        mainFont = mainText_.get();
        highlightFont = highlightText_.get();
        const int height = bg.bottom - bg.top;
        for (const auto& c : choices) {
            c.button->InitFromStripOverlay(bank.RadioButton, EngineButton::kToggle | EngineButton::kHoverHighlight);
            c.button->id = c.id;
            c.button->AlignBottomLeft(bg);
            c.button->MoveBy(c.dx, -50);
            AddButton(c.button);
            // The caption starts 5 pixels after its button: with a button 20 wide, NORMAL starts
            // at 114 + 20 + 5 = 139.
            DrawText3(c.caption, c.dx + c.button->ScaledWidth() + 5, height - 70, KrFont::kLeft);
        }
        groupBox_.CopyAttributes(bank.GroupBox);
        groupBox_.AlignBottomLeft(bg);
        groupBox_.MoveBy(108, -42);
        AddChild(&groupBox_, kKeepOffset, kKeepOffset, true);
    }
    AddChild(&list_, kKeepOffset, kKeepOffset, false);

    TakeDialogArt(title_, "UI/dialogbox_art/intro/highscores/scores_title.png");
    title_.AlignTopCenter(bg);
    title_.MoveBy(70, -45);
    TakeDialogArt(podium_, "UI/dialogbox_art/intro/highscores/podium.png");
    podium_.AlignTopLeft(bg);
    podium_.MoveBy(-2, -42);
    AddChild(&title_, kKeepOffset, kKeepOffset, true);
    AddChild(&podium_, kKeepOffset, kKeepOffset, true);

    if (browsing_) {
        // Browsing opens on Normal Arcade and ignores the rank passed to Build.
        SelectPage(false, false);
    } else {
        // A page outside 0 to 3 falls back to 0, so page 7 shows the Arcade table.
        page_ = page < 0 || page > 3 ? 0 : page;
        FillList(page_, rank);
    }
}

// Treats the four toggles as two either-or pairs. Both buttons of a pair are set each time, so a
// click on the one already down leaves it down. The page number is 2 for Expert plus 1 for Karma,
// so Expert Karma is page 3.
void HighscoresDlg::SelectPage(bool expert, bool karma) {
    Latch(normal_, !expert);
    Latch(expert_, expert);
    Latch(arcadeTab_, !karma);
    Latch(karmaTab_, karma);
    page_ = (expert ? 2 : 0) + (karma ? 1 : 0);
    FillList(page_, -1);
}

void HighscoresDlg::FillList(int page, int rank) {
    TuzzlesBase& app = TheApp();
    const int table = HighScorePageTable(page);
    // Emptying the list can change its selection, and page_ may already name the new page. The
    // flag makes OnEvent ignore such changes, which would otherwise overwrite that page's
    // remembered row.
    filling_ = true;
    while (list_.GetItemCount() > 0) list_.RemoveItem(list_.GetItemCount() - 1);
    list_.ClearSelection();
    if (noScores_ != nullptr) noScores_->text.clear();
    std::vector<HighScoreListLine> lines;
    // A table's Ongoing partner lies 6 places after it, so table 1 is merged with table 7. Both
    // indices must be in range, otherwise the list stays empty and the no-scores line shows.
    if (table >= 0 && table + 6 < kHighScoreTableCount) {
        lines = MergeHighScoreLines(app.m_HighScores[static_cast<std::size_t>(table)],
                                    app.m_HighScores[static_cast<std::size_t>(table + 6)], rank);
    }
    for (const HighScoreListLine& line : lines) list_.AddItem(line.text, false, line.alternate);
    filling_ = false;
    if (lines.empty()) {
        if (noScores_ == nullptr)
            noScores_ = AddCenteredText(kNoScores, 200, app.m_pDialogFont);
        else
            noScores_->text = kNoScores;
        if (noScores_ != nullptr) noScores_->UpdateSize();
        return;
    }
    const int remembered = page >= 0 && page < 4 ? remembered_[static_cast<std::size_t>(page)] : -1;
    // The list may be shorter than when the row was remembered, so a row past its end is not
    // selected.
    if (remembered >= 0 && remembered < list_.GetItemCount()) list_.Select(remembered);
}

// The text overlay is kept and only its text cleared when scores appear, so the pointer alone does
// not tell whether the line is shown.
bool HighscoresDlg::ShowsNoScores() const { return noScores_ != nullptr && noScores_->text == kNoScores; }

void HighscoresDlg::OnEvent(KrEvent* sender, int code) {
    if (sender != &list_ || code != KrDXListBox::kSelectionChanged || filling_) return;
    // The Expert pages keep rows of their own.
    if (page_ >= 0 && page_ < 4) remembered_[static_cast<std::size_t>(page_)] = list_.GetSelectedIndex();
}

void HighscoresDlg::HandleKey(int key) {
    KrOrvexApp* app = KrOrvexApp::Instance();
    // Is false without an application, which is why the code inside the next test may use app
    // unchecked.
    const bool ctrl = app != nullptr && app->IsKeyDown(kCtrlKey);
    if (browsing_ && ctrl && (key == kTabKey || key == '\t')) {
        const bool shift = app->IsKeyDown(kShiftKey);
        (void)shift;  // two tabs: forwards and backwards both switch
        // Flips Arcade and Karma and keeps the difficulty: page 3 goes to 2, and page 0 to 1.
        // Returning afterwards keeps the key from the list and the base dialog.
        SelectPage(page_ >= 2, (page_ & 1) == 0);
        return;
    }
    list_.OnKey(key);
    FancyDlg::HandleKey(key);
}

// Each choice changes one half of the page number and keeps the other: EXPERT on page 1 gives page
// 3, and the Arcade tab then gives page 2.
void HighscoresDlg::OnButtonReleased(EngineButton* button) {
    auto* b = dynamic_cast<KrButton*>(button);
    if (b == nullptr) return;
    switch (b->id) {
        case kNormalId: SelectPage(false, (page_ & 1) != 0); return;
        case kExpertId: SelectPage(true, (page_ & 1) != 0); return;
        case kArcadeTabId: SelectPage(page_ >= 2, false); return;
        case kKarmaTabId: SelectPage(page_ >= 2, true); return;
        default: break;
    }
    // Toggles never close the dialog; another button ends it with its own id as the result.
    if (!b->IsToggle()) EndDialog(b->id);
}

void HighscoresDlg::MouseInput(int x, int y, bool leftHeld, bool rightHeld) {
    FancyDlg::MouseInput(x, y, leftHeld, rightHeld);
    // The list is added as a child and not as a button, so the mouse is passed on to it here.
    list_.OnMouse(x, y, leftHeld);
}
