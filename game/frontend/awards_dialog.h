#pragma once
// The trophy room behind the title's AWARDS button: a shelf with twelve
// trophy places, each trophy shown only when the current player has earned
// its award; pointing at a place tells what its trophy is given for; a panel
// shows the player's best combo and longest chain.  Main thread only.

#include <array>
#include <memory>
#include <string>

#include "engine/text/text_box.h"
#include "game/app/dialog_kit.h"

class AwardsDlg : public FancyDlg {
public:
    struct Trophy {
        const char* award;  // the profile's award code
        int x, y;           // from the shelf's top-left corner
        const char* text;
    };
    static const Trophy kTrophies[12];
    static constexpr const char* kDefaultText = "TROPHIES AWARDED FOR EXCELLENT PLAY\nIN ARCADE AND KARMA MODES";

    AwardsDlg();
    ~AwardsDlg() override;

    // One-time layout.
    void Build();
    // Reads the current profile into the dialog (what Run shows).
    void Fill();
    // Fill, then the dialog modally without fade-in; its result.
    int Run();
    void MouseInput(int x, int y, bool leftHeld, bool rightHeld) override;

    KrOverlay& TrophyPicture(int k) { return *trophies_[static_cast<std::size_t>(k)]; }
    KrOverlay& Shelf() { return shelf_; }
    KrTextBox& RecordsText() { return records_; }
    KrTextBox& DescriptionText() { return description_; }
    int BestCombo() const { return bestCombo_; }
    int LongestChain() const { return longestChain_; }

private:
    KrTextBox records_;
    KrTextBox description_;
    const char* shown_ = nullptr;
    int bestCombo_ = 0;
    int longestChain_ = 0;
    std::unique_ptr<KrMonoFont> labelFont_;
    std::unique_ptr<KrMonoFont> recordsFont_;
    KrOverlay shelf_{31};
    std::array<std::unique_ptr<KrOverlay>, 12> trophies_;
    KrOverlay recordsPanel_{31};
    std::array<std::unique_ptr<KrOverlay>, 2> ovals_;
    KrOverlay descriptionPanel_{31};
    KrOverlay title_{31};
};
