// The help the in-game screen gives over a running game: a tip page when a
// game starts, three pointers that walk a new player through the first two
// merges of level 1, and a pointer over the armed column of a Factory switch
// level once the player has sent full tuzzles into the wrong columns.

#include <algorithm>
#include <cstdint>

#include "foundation/math/kr_math.h"
#include "foundation/time/tick_count.h"
#include "game/app/options_dlg.h"
#include "game/app/tuzzles_base.h"
#include "game/playing/level_end_rules.h"
#include "game/playing/payment_rules.h"
#include "game/playing/playing.h"
#include "game/playing/tips_file.h"
#include "game/screen/glorp_fader.h"
#include "sound/sound_handle.h"

namespace {

constexpr const char* kPointerSound = "states/playing/popuphint.ogg";

// The first level's pointers: picture, when (ms after the tutorial's start,
// strictly after), and the centre as offsets from half the picture's size.
struct Pointer {
    int picture;
    std::uint32_t afterMs;
    int dx;
    int dy;
};
constexpr Pointer kPointers[Playing::kTutorialPointers] = {
    {0, 280, 68, 51},
    {1, 560, 327, 15},
    {2, 840, 176, 368},
};
constexpr int kSwitchHintY = 319;

bool Listed(const GameSprite* sprite) {
    const std::vector<GameSprite*>& objects = TheApp().m_ObjectList;
    return sprite != nullptr && std::find(objects.begin(), objects.end(), sprite) != objects.end();
}

void PlayPointerSound() {
    if (SoundHandle* sound = TheApp().FindLoadedSound(kPointerSound))
        sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
}

}  // namespace

void Playing::GuidanceStep() {
    ShowStartupTip();
    UpdateFirstLevelTutorial();
    UpdateSwitchHint();
}

bool Playing::IsBoardReady() { return !m_DropsPending && playSubstate != kCountdown && !grid.AnyItemMoving(); }

// ---- The tip page.

void Playing::ShowStartupTip() {
    TuzzlesBase& app = TheApp();
    if (!app.m_Game.tipsAtStart) return;
    if (app.m_pGlorpFader != nullptr && !app.m_pGlorpFader->IsIdle()) return;
    app.m_Game.tipsAtStart = false;

    std::string shown;
    const KrInifile file = TipsFile::Open(app.GetRootDir().c_str(), app.GetDataDir().c_str(), &shown);
    if (shown.empty()) {
        ReportLevelFileErrors({LevelFileError{TipsFile::kFile, 0, "not found under the program or the data folder"}});
        return;
    }
    std::vector<LevelFileError> errors;
    const std::vector<TipsFile::Section> sections = TipsFile::Read(file, shown, gameType, &errors);
    ReportLevelFileErrors(errors);
    if (sections.empty()) return;
    const TipsFile::Section& chosen =
        sections[static_cast<std::size_t>(RandomInt(0, static_cast<int>(sections.size()) - 1))];

    KrTickCount::PauseAll();
    app.m_ScreenFader.FadeTo(30, 50);
    bool keepShowing = true;
    {
        TipDlg dialog;
        dialog.BuildTipPage(chosen.tips);
        dialog.Center();
        dialog.DoModal(0);
        keepShowing = dialog.ShowTipsAtStartup();
    }
    if (!keepShowing) app.SetProfileInt(nullptr, "ShowTipsAtStartup", 0);
    app.m_ScreenFader.FadeOut();
    KrTickCount::ResumeAll();
}

// ---- Pointers.

void Playing::ShowGuidancePopup(std::size_t slot, int picture, int x, int y) {
    CloseGuidancePopup(slot);
    auto* popup = new TutorialPopup();
    popup->Setup(picture, x, y);
    popup->SetLayer(5);
    TheApp().m_ObjectList.push_back(popup);
    m_TutorialPopups[slot] = popup;
    PlayPointerSound();
}

void Playing::CloseGuidancePopup(std::size_t slot) {
    TutorialPopup*& popup = m_TutorialPopups[slot];
    // One already deleted with the object list is only forgotten.
    if (Listed(popup) && popup->block.closing == 0) popup->Close();
    popup = nullptr;
}

void Playing::UpdateFirstLevelTutorial() {
    TuzzlesBase& app = TheApp();
    if (m_TutorialDone || app.m_Game.level != 1) return;
    KrTickCount& timer = levelTimers[kTutorialTimer];
    if (!m_TutorialStarted) {
        if (!IsBoardReady()) return;
        timer.Restart();
        m_TutorialStarted = true;
    }
    if (!m_TutorialDeviated) {
        const std::uint32_t elapsed = timer.Elapsed();
        for (std::size_t i = 0; i < kTutorialPointers; ++i) {
            if (m_TutorialPopupShown[i]) continue;
            if (elapsed <= kPointers[i].afterMs) break;
            const Pointer& p = kPointers[i];
            const KrOverlay& picture = app.m_Overlays.TutorialPopup[static_cast<std::size_t>(p.picture)];
            m_TutorialPopupShown[i] = true;
            ShowGuidancePopup(i, p.picture, picture.ScaledWidth() / 2 + p.dx, picture.ScaledHeight() / 2 + p.dy);
            return;
        }
    }
    // Two merges in one update can carry the step past 2: the tutorial is
    // over all the same.
    const bool finished = m_TutorialStep >= 2 && !m_SwitchHintShown;
    if (!finished && !m_TutorialDeviated) return;
    for (std::size_t i = 0; i < kTutorialPointers; ++i) {
        if (m_TutorialPopupShown[i]) CloseGuidancePopup(i);
        m_TutorialPopupShown[i] = false;
    }
    m_TutorialDone = true;
    app.SetProfileFlag(nullptr, "HasSeenTutorial");
}

void Playing::UpdateSwitchHint() {
    if (gameType != kFactoryGame || factorySubType != PaymentRules::kSwitch) return;
    if (m_SwitchHintShown && !m_SwitchHintDismissed) return;
    if (m_SwitchHintDismissed) {
        CloseGuidancePopup(kSwitchHintSlot);
        m_SwitchHintShown = false;
        m_SwitchHintDismissed = false;
    }
    if (m_SwitchHintShown || m_SwitchHintWait <= 2) return;
    int column = -1;
    for (int c = 0; c < CauldraGrid::kColumns; ++c) {
        if (LevelEndRules::SwitchStateAt(switchWord, c) == LevelEndRules::kArmed) {
            column = c;
            break;
        }
    }
    if (column < 0) return;
    m_SwitchHintShown = true;
    // Centred over the column: the picture's own width and its scaled
    // width in the bank are the same picture's, so they cancel out.
    const KrOverlay& picture = TheApp().m_Overlays.TutorialPopup[kSwitchHintSlot];
    const int x = grid.grid_x_origin + column * grid.square_size + grid.square_size / 2;
    ShowGuidancePopup(kSwitchHintSlot, static_cast<int>(kSwitchHintSlot), x, picture.ScaledHeight() / 2 + kSwitchHintY);
    m_SwitchHintWait = 0;
}
