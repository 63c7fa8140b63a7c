#pragma once
// The credits behind MENU > CREDITS: pages of text read from a credits file
// (one page per section, in file order), shown one after the other with a
// one-second cross-fade.  In the file "{" and "}" stand for the text box's
// square-bracket line tags ("{CENTER}"), since a line starting with "["
// would open a section.  Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/text/text_box.h"
#include "game/app/dialog_kit.h"

class CreditsDlg : public FancyDlg {
public:
    static constexpr const char* kCreditsFile = "config\\credits.ini";
    // Updates of a cross-fade, and the count at which the next one starts.
    static constexpr int kFadeUpdates = 125;
    static constexpr int kPageUpdates = 750;

    CreditsDlg();
    ~CreditsDlg() override;

    // Builds the whole dialog and its pages from the credits file at path.
    void Load(const std::string& path);
    // The page cycle; runs every update while the dialog is shown.
    void Tick() override;
    // Places page's text centred in the panel and adds it with the opacity
    // (0..100; other values leave its transparency).
    void ShowPage(int page, int opacity);
    KrTextBox& PageAt(int index) { return *pages_[static_cast<std::size_t>(index)]; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int CurrentPage() const { return current_; }
    int FadeCounter() const { return counter_; }
    KrOverlay& Panel() { return panel_; }

    // The section text as the page shows it: "{" -> "[", "}" -> "]".
    static std::string PageText(const std::string& section);

private:
    int current_ = 0;
    int counter_ = 0;
    std::vector<std::unique_ptr<KrTextBox>> pages_;
    std::unique_ptr<KrMonoFont> labelFont_;
    std::unique_ptr<KrMonoFont> pageFont_;
    KrOverlay title_{31};
    KrOverlay panel_{31};
};
