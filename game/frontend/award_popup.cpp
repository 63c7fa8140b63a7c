/*
 * Builds a modal popup from locals, plays a sound and blocks in DoModal until the popup is
 * dismissed. The overlays and text box added as children live on this function's stack, so they
 * last through the modal loop; the cached fonts outlive the call. Children are placed against the
 * background where Setup left it, and the popup moves to its screen position afterwards.
 */
#include "game/frontend/award_popup.h"

#include <algorithm>
#include <memory>

#include "engine/text/kr_font.h"
#include "engine/text/text_box.h"
#include "game/app/app_caches.h"
#include "game/app/dialog_kit.h"
#include "game/app/tuzzles_base.h"
#include "sound/sound_handle.h"

namespace {

constexpr const char* kAwardSound = "states/playing/trophy_awarded.ogg";

class AwardPopup : public FancyDlg_BR {
public:
    // Enter ends the dialog with result 1 and goes no further; other keys reach the base.
    void HandleKey(int key) override {
        if (key == kDlgKeyEnter) {
            EndDialog(1);
            return;
        }
        FancyDlg_BR::HandleKey(key);
    }
};

}  // namespace

void ShowAwardPopup(const std::string& message, int index) {
    TuzzlesBase& app = TheApp();
    // One pair of fonts, kept while the application stands.
    struct Fonts {
        KrMonoFont label;
        KrMonoFont text;
    };
    static AppCache<Fonts> fonts(AppCacheScope::kApplication);
    Fonts& made = fonts.Get([&app] { return Fonts{app.m_fntMono14, *app.m_pDialogFont}; });
    KrMonoFont* labelFont = &made.label;
    KrMonoFont* textFont = &made.text;

    AwardPopup popup;
    popup.Setup(textFont, *labelFont, 595, 280, kLabelsOkEscape);
    const KrRect bg = popup.Background()->GetRect();

    // The message's box; the frame built for it may come out a little
    // larger, the text keeps 10 pixels inside the size asked for.
    constexpr int kBoxW = 300, kBoxH = 196;
    KrOverlay box(31);
    box.CopyAttributes(GetFrame9(kFramePurpleBox, kBoxW, kBoxH));
    box.AlignRightCenter(bg);
    box.MoveBy(-40, -15);
    popup.AddChild(&box, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);
    KrTextBox text;
    text.Create(kBoxW - 20, kBoxH - 20, *textFont);
    text.SetWrap(true);
    text.SetText(message);
    // The 280 by 176 text area is centred on the box's real rectangle, so this follows the box's
    // move.
    text.CenterIn(box.GetRect());
    popup.AddChild(&text, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);

    KrOverlay well(31);
    well.CopyAttributes(GetFrame9(kFrameSunkenBox, 200, 196));
    well.AlignLeftCenter(bg);
    well.MoveBy(40, -15);
    popup.AddChild(&well, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);
    KrOverlay trophy(31);
    // An index out of range is pulled to the nearest end: -1 shows picture 0, 15 shows picture 11.
    trophy.CopyAttributes(app.m_Overlays.Dialog.Trophy[static_cast<std::size_t>(std::clamp(index, 0, 11))]);
    trophy.CenterOnOverlay(well);
    popup.AddChild(&trophy, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);

    KrOverlay title(31);
    title.CopyAttributes(app.m_Overlays.Dialog.AwardsTitle);
    title.AlignTopLeft(bg);
    title.MoveBy(-50, -90);
    popup.AddChild(&title, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, true);

    // Half the screen less half the popup: a 595-wide background on an 800-wide screen starts at
    // 400 - 297 = 103.
    popup.Move(app.ScreenWidth() / 2 - (bg.right - bg.left) / 2, 150);
    // If the sound is not found, the popup opens silently.
    if (SoundHandle* sound = app.FindLoadedSound(kAwardSound)) {
        sound->Play(SoundHandle::kKeepVolume, SoundHandle::kKeepPan, false);
    }
    popup.DoModal(0);
}
