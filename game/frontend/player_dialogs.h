#pragma once
// The title screen's player profile dialogs.
//
// PlayerDlg chooses the current player: a scrolling list of every profile
// in the order of their numbers (a gap a deletion could not close hides
// no one), DELETE, NEW PROFILE and OK, and a button that opens the current
// player's options.  A profile whose file cannot be read is listed as such
// and is not deleted; a deletion that fails is told.  Choosing a line makes that profile the
// current one at once; listeners (the title screen) hear every change.
//
// CreatePlayerDlg asks for a new player's name: at most 8 characters,
// letters in capitals.  The name is cleaned as every stored player name is
// (no control characters, no leading "[", blanks trimmed), so the duplicate
// check compares what would be stored.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/edit_control.h"
#include "engine/text/kr_font.h"
#include "engine/widgets/kr_font_button.h"
#include "engine/widgets/list_box.h"
#include "foundation/threads/kr_event.h"
#include "game/app/dialog_kit.h"

// The embossed title of the profile dialogs: the dialog text font recoloured
// to 0x0485E8, a 60 % copy of it one pixel up-left and a 60 % light grey copy
// one pixel down-right.
struct EmbossedTitleFonts {
    std::unique_ptr<KrMonoFont> first;
    std::unique_ptr<KrMonoFont> second;
    // Recolours text and makes the two title fonts from it; sets the
    // dialog's three-layer fonts.
    void Make(FancyDlg& dialog, KrMonoFont& text);
};

class CreatePlayerDlg : public FancyDlg {
public:
    static constexpr const char* kTitle = "ENTER NEW PLAYER NAME";
    static constexpr int kMaxNameLength = 8;
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    CreatePlayerDlg();
    ~CreatePlayerDlg() override;

    void Build();
    void HandleKey(int key) override;
    void OnButtonReleased(EngineButton* button) override;

    // The cleaned name, set when the dialog ended with OK.
    const std::string& EnteredName() const { return entered_; }
    KrEditControl& NameEntry() { return entry_; }
    KrOverlay& NameFrame() { return frame_; }

private:
    KrOverlay frame_{31};
    KrEditControl entry_;
    KrOverlay title_{31};
    KrOverlay decor1_{31};
    KrOverlay decor2_{31};
    std::unique_ptr<KrMonoFont> labelFont_;
    std::unique_ptr<KrMonoFont> textFont_;
    EmbossedTitleFonts titleFonts_;
    std::string entered_;
};

class PlayerDlg : public FancyDlg, public KrEvent {
public:
    static constexpr const char* kTitle = "SELECT PROFILE OR CREATE A NEW ONE";
    static constexpr const char* kUnknownName = "UNKNOWN";
    // The line of a profile whose file cannot be read.
    static constexpr const char* kUnreadableName = "UNREADABLE";
    static constexpr const char* kNotDeletedUnreadableText =
        "THIS PLAYER'S FILE CANNOT BE READ,\nSO IT IS NOT DELETED.";
    static constexpr const char* kNotDeletedText = "THE PLAYER COULD NOT BE DELETED.";
    static constexpr const char* kNoPlayerCaption = "Player options";
    static constexpr int kDeleteId = 8;
    static constexpr int kNewId = 9;
    static constexpr int kOkId = 1;
    static constexpr int kOptionsId = 20;
    // The most profile files listed.
    static constexpr int kMaxProfiles = 1000;

    PlayerDlg();
    ~PlayerDlg() override;

    // One-time layout.
    void Build();
    // Fills the list from the profile files, selecting the current player.
    void Refresh();
    // The list's selection becomes the current player.
    void OnSelectionChanged();
    // NEW PROFILE: runs the name dialog and creates the profile.
    void CreateProfile();
    // Delete key: asks, then deletes the selected profile.
    void DeleteSelected();

    void HandleKey(int key) override;
    void OnButtonReleased(EngineButton* button) override;
    void MouseInput(int x, int y, bool leftHeld, bool rightHeld) override;
    void OnEvent(KrEvent* sender, int code) override;

    // The options button's caption for a player name (empty: no player).
    static std::string OptionsCaption(bool hasPlayer, const std::string& name);

    KrDXListBox& List() { return list_; }
    // The player number of each line.
    const std::vector<int>& LineNumbers() const { return numbers_; }
    KrFontButton& OptionsButton() { return options_; }
    KrFontButton* DeleteButton() { return FindButtonWithId8(); }
    // The name dialog while it runs (tests), else null.
    CreatePlayerDlg* OpenNameDialog() const { return nameDialog_; }

private:
    void UpdateOptionsButton();
    void SelectCurrentLine();

    // The line of a player number, or -1.
    int LineOf(int number) const;

    KrDXListBox list_;
    std::vector<int> numbers_;
    std::unique_ptr<KrMonoFont> listFont_;
    std::unique_ptr<KrMonoFont> labelFont_;
    std::unique_ptr<KrMonoFont> textFont_;
    EmbossedTitleFonts titleFonts_;
    std::unique_ptr<KrMonoFont> optionsFont_;
    std::unique_ptr<KrMonoFont> optionsFontDisabled_;
    KrFontButton options_;
    KrOverlay scrollArea_{31};
    KrOverlay title_{31};
    KrOverlay decor1_{31};
    KrOverlay decor2_{31};
    CreatePlayerDlg* nameDialog_ = nullptr;
    bool built_ = false;
};
