/*
 * Lays out a dialog once in Build and refreshes it from the current profile in Fill, which Run
 * calls before going modal, so one built dialog can be shown again after the profile changes. One
 * index ties together a row of kTrophies, a picture of the art set and a slot of trophies_. While
 * the dialog is up, MouseInput swaps the description, with shown_ remembering which text is
 * displayed.
 */
#include "game/frontend/awards_dialog.h"

#include <cstdio>

#include "game/app/tuzzles_base.h"

// Row order must match the order of the trophy art, since Build pairs them by index. MouseInput
// tells rows apart by their text pointers.
const AwardsDlg::Trophy AwardsDlg::kTrophies[12] = {
    {"ACM_40", 26, 217, "THIS TROPHY IS AWARDED FOR\nGETTING A 40 GLORP COMBO OR BETTER"},
    {"ACM_50", 114, 194, "THIS TROPHY IS AWARDED FOR\nGETTING A 50 GLORP COMBO OR BETTER"},
    {"ACM_60", 201, 164, "THIS TROPHY IS AWARDED FOR\nGETTING A 60 GLORP COMBO OR BETTER"},
    {"ACM_70", 290, 160, "THIS TROPHY IS AWARDED FOR\nGETTING A 70 GLORP COMBO OR BETTER"},
    {"ACH_05", 398, 171, "THIS TROPHY IS AWARDED FOR\nGETTING A 5 GLORP CHAIN OR BETTER"},
    {"ACH_10", 389, 225, "THIS TROPHY IS AWARDED FOR\nGETTING A 10 GLORP CHAIN OR BETTER"},
    {"ACH_15", 453, 203, "THIS TROPHY IS AWARDED FOR\nGETTING A 15 GLORP CHAIN OR BETTER"},
    {"ACH_20", 517, 183, "THIS TROPHY IS AWARDED FOR\nGETTING A 20 GLORP CHAIN OR BETTER"},
    {"APS_01", 554, 114, "THIS TROPHY IS AWARDED FOR\nSOLVING ALL PUZZLES"},
    {"AFP_01", 51, 160, "THIS TROPHY IS AWARDED FOR\nTURNING THE POWER SWITCH ON"},
    {"AFC_01", 111, 158, "THIS TROPHY IS AWARDED FOR\nCOMPLETING FACTORY MODE"},
    {"AAW_01", 395, 12, "THIS PLAQUE IS GIVEN AS\nRECOGNITION FOR WINNING ALL TROPHIES"},
};

AwardsDlg::AwardsDlg() : FancyDlg(1) {}
AwardsDlg::~AwardsDlg() = default;

void AwardsDlg::Build() {
    TuzzlesBase& app = TheApp();
    Overlays::DialogSet& art = app.m_Overlays.Dialog;
    labelFont_ = std::make_unique<KrMonoFont>(*app.m_pDialogFont);
    Setup(nullptr, *labelFont_, 700, 500, kLabelsOkEnter);
    BindKey(kDlgKeyEscape, 1);
    const KrRect bg = Background()->GetRect();

    shelf_.CopyAttributes(art.TrophiesBack);
    shelf_.CenterIn(bg);
    // The shelf needs its final place before the loop, which adds each row's offsets to it: a
    // shelf at 50, 40 puts the first trophy at 76, 257.
    shelf_.MoveBy(0, -50);
    AddChild(&shelf_, kKeepOffset, kKeepOffset, true);
    for (std::size_t k = 0; k < trophies_.size(); ++k) {
        // Each picture is the dialog's own object, so Fill can enable or disable it without
        // touching the shared art.
        trophies_[k] = std::make_unique<KrOverlay>(art.Trophy[k]);
        trophies_[k]->SetPos(shelf_.GetX() + kTrophies[k].x, shelf_.GetY() + kTrophies[k].y);
        AddChild(trophies_[k].get(), kKeepOffset, kKeepOffset, true);
    }

    recordsPanel_.CopyAttributes(GetFrame9(kFramePurpleBox, 285, 90));
    recordsPanel_.SetPos(bg.left + 90, bg.top + 95);
    AddChild(&recordsPanel_, kKeepOffset, kKeepOffset, true);
    for (std::size_t i = 0; i < ovals_.size(); ++i) {
        ovals_[i] = std::make_unique<KrOverlay>(art.SmallPinkOval[i]);
        KrOverlay& oval = *ovals_[i];
        oval.AlignTopRight(recordsPanel_.GetRect());
        // Stacks the ovals downwards with 3 pixels between: at a height of 30 they start 10 and 43
        // pixels below the panel's top.
        oval.SetPos(oval.GetX() - 10, oval.GetY() + 10 + static_cast<int>(i) * (oval.ScaledHeight() + 3));
        AddChild(&oval, kKeepOffset, kKeepOffset, true);
    }

    // A separate copy, because the tab stop set on it must not reach the application's dialog
    // font. The tabs in Fill's text rely on that stop.
    recordsFont_ = std::make_unique<KrMonoFont>(*app.m_pDialogFont);
    recordsFont_->SetTabStops({KrFont::TabStop{235, 2}});
    records_.Create(recordsPanel_.ScaledWidth() - 26, recordsPanel_.ScaledHeight() - 20, *recordsFont_);
    records_.CenterOnOverlay(recordsPanel_);
    records_.MoveBy(0, 3);
    records_.SetCentreVertically(true);
    AddChild(&records_, kKeepOffset, kKeepOffset, true);

    descriptionPanel_.CopyAttributes(GetFrame9(kFramePurpleBox, 560, 90));
    descriptionPanel_.SetPos(bg.left + 70, bg.top + 360);
    AddChild(&descriptionPanel_, kKeepOffset, kKeepOffset, true);
    description_.Create(descriptionPanel_.ScaledWidth() - 26, descriptionPanel_.ScaledHeight() - 20,
                        *app.m_pDialogFont);
    description_.CenterOnOverlay(descriptionPanel_);
    description_.SetCentreAll(true);
    description_.SetCentreVertically(true);
    description_.SetText(kDefaultText);
    // Null stands for the default text, so the two are set together.
    shown_ = nullptr;
    AddChild(&description_, kKeepOffset, kKeepOffset, true);

    title_.CopyAttributes(art.AwardsTitle);
    title_.AlignTopLeft(bg);
    title_.MoveBy(-40, -38);
    AddChild(&title_, kKeepOffset, kKeepOffset, true);
}

void AwardsDlg::Fill() {
    TuzzlesBase& app = TheApp();
    const bool has = app.HasPlayer();
    // Without a player both records read 0 and all trophies are disabled below.
    bestCombo_ = has ? app.GetProfileInt(nullptr, "LargestCombo") : 0;
    longestChain_ = has ? app.GetProfileInt(nullptr, "LongestChain") : 0;
    for (std::size_t k = 0; k < trophies_.size(); ++k) {
        // Slots are empty until Build has run.
        if (!trophies_[k]) continue;
        if (has && app.GetProfileFlag(nullptr, kTrophies[k].award))
            trophies_[k]->Enable();
        else
            trophies_[k]->Disable();
    }
    char text[96];
    // Two ints of at most 11 characters each make 48 characters and the terminator, well within
    // the 96.
    std::snprintf(text, sizeof text, "BEST COMBO\t%d\nLONGEST CHAIN\t%d", bestCombo_, longestChain_);
    records_.SetText(text);
}

int AwardsDlg::Run() {
    Fill();
    return DoModal(0);
}

void AwardsDlg::MouseInput(int x, int y, bool leftHeld, bool rightHeld) {
    const KrPoint p{x, y};
    bool hit = false;
    // The loop stops at the first hit, so where places overlap the lower index wins.
    for (std::size_t k = 0; k < trophies_.size() && !hit; ++k) {
        KrOverlay* trophy = trophies_[k].get();
        if (trophy == nullptr) continue;
        // An unearned trophy is not drawn but still answers where it stands.
        const bool earned = trophy->IsEnabled();
        trophy->Enable();
        const bool over = trophy->HitTest(p, trophy->GetHitAlphaThreshold());
        // Restored before the loop can continue, so testing an unearned trophy does not leave it
        // visible.
        if (!earned) trophy->Disable();
        if (!over) continue;
        hit = true;
        // Compares pointers, not characters; moving within one place does not set the same text
        // again.
        if (shown_ != kTrophies[k].text) {
            description_.SetText(kTrophies[k].text);
            shown_ = kTrophies[k].text;
        }
    }
    if (!hit && shown_ != nullptr) {
        description_.SetText(kDefaultText);
        shown_ = nullptr;
    }
    FancyDlg::MouseInput(x, y, leftHeld, rightHeld);
}
