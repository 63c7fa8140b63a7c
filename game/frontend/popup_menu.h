#pragma once
// The title screen's pop-up menu behind its MENU button: a panel with four
// text buttons, OPTIONS, PLAYERS, SCORES and CREDITS, stacked above MENU.
// Opening it darkens the screen to half and suspends every other button of
// the screen but MENU, which stays usable and closes the menu again; each
// entry runs one modal dialog (through the entry runner the title screen
// gives it).  Owned by the title screen; main thread only.

#include <array>
#include <functional>

#include "engine/widgets/kr_button.h"
#include "engine/text/kr_font.h"
#include "engine/widgets/kr_font_button.h"
#include "engine/overlays/kr_overlay.h"

class KrScreenFader;

class IntroMenu {
public:
    enum Entry { kOptions, kPlayers, kScores, kCredits, kEntryCount };
    static constexpr const char* kCaptions[kEntryCount] = {"OPTIONS", "PLAYERS", "SCORES", "CREDITS"};
    // The panel's height and the picture its three pieces are named from.
    static constexpr int kPanelHeight = 285;
    static constexpr const char* kPanelPicture = "States/INTRO/popup";
    // The width of the entries' sized button.
    static constexpr int kEntryWidth = 162;
    // Layers: open (in front of the screen), behind an entry's dialog, closed.
    static constexpr int kOpenLayer = 2;
    static constexpr int kDialogLayer = 4;
    static constexpr int kClosedLayer = 20;
    // The screen's darkness while the menu is open, and the updates to reach it.
    static constexpr int kDarkness = 50;
    static constexpr int kFadeUpdates = 30;

    IntroMenu();

    // Makes the panel's picture (the loading list does it once).
    void MakePanel();
    // Lays the menu out above anchor (the MENU button): every entry a copy
    // of entryLook with font and its caption.  fader darkens the screen
    // while the menu is open (null: no darkening).
    void Build(KrButton* anchor, KrButton& entryLook, const KrFont& font, KrScreenFader* fader);
    // What an entry does; the menu sits behind the entry's dialog meanwhile.
    void SetEntryRunner(std::function<void(Entry)> runner) { runEntry_ = std::move(runner); }

    // Opens (true) or closes (false) the menu; nothing when it already is so.
    void Show(bool open);
    // Suspends every other button of the screen (false) or gives the
    // suspended ones back (true); the anchor stays usable.
    void SuspendOthers(bool restore);
    void Open();
    void Close();
    void SetLayer(int layer);
    // Runs the entry that button is; false while closed or when the button
    // is not an entry.
    bool HandleButton(EngineButton* button);

    bool IsOpen() const { return panel_.IsShown(); }
    KrOverlay& Panel() { return panel_; }
    KrFontButton& EntryButton(Entry entry) { return buttons_[entry]; }
    KrButton* Anchor() const { return anchor_; }

private:
    KrButton* anchor_ = nullptr;
    KrOverlay panel_{kClosedLayer};
    std::array<KrFontButton, kEntryCount> buttons_;
    KrScreenFader* fader_ = nullptr;
    std::function<void(Entry)> runEntry_;
};
