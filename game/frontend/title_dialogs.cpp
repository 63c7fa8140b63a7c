/*
 * Builds the title's dialogs as local objects, places them, runs them to their end and passes on
 * the outcome. The chooser's notices reach the caller's function through a listener object that
 * lives beside the dialog. Dimming is tied to an object's life as well, so it lifts on whichever
 * path leaves the function.
 */
#include "game/frontend/title_dialogs.h"

#include <optional>

#include "game/app/tuzzles_base.h"
#include "game/frontend/awards_dialog.h"
#include "game/frontend/credits_dialog.h"
#include "game/frontend/highscores_dialog.h"
#include "game/frontend/player_dialogs.h"

namespace {

// Tells a callback about the profile chooser's notices.
class PlayerChangeListener : public KrEvent {
public:
    explicit PlayerChangeListener(const std::function<void()>& changed) : changed_(changed) {}
    void OnEvent(KrEvent* sender, int code) override {
        (void)sender;
        (void)code;
        if (changed_) changed_();
    }

private:
    // A reference, not a copy: the caller's function must outlive the listener.
    const std::function<void()>& changed_;
};

// Dims the screen to half around a dialog.
class ScreenDim {
public:
    ScreenDim() { TheApp().m_ScreenFader.FadeTo(30, 50); }
    ~ScreenDim() { TheApp().m_ScreenFader.FadeOut(); }
    ScreenDim(const ScreenDim&) = delete;
    ScreenDim& operator=(const ScreenDim&) = delete;
};

}  // namespace

void RunPlayersDialog(const std::function<void()>& playerChanged, int y, bool dim) {
    PlayerDlg dialog;
    dialog.Build();
    dialog.Refresh();
    PlayerChangeListener listener(playerChanged);
    dialog.AddListener(&listener);
    dialog.CenterHorizontally(y);
    // The optional makes the dimming conditional while still ending it when the function returns.
    std::optional<ScreenDim> dimmed;
    if (dim) dimmed.emplace();
    dialog.DoModal(20);
    // The listener was declared after the dialog and so is destroyed before it; detaching it here
    // keeps the dialog from holding a dead pointer.
    KrEvent::RemoveListener(&dialog, &listener);
}

bool RunNewPlayerDialog() {
    TuzzlesBase& app = TheApp();
    CreatePlayerDlg dialog;
    dialog.Build();
    dialog.Center();
    ScreenDim dim;
    if (dialog.DoModal(0) != CreatePlayerDlg::kOk) return false;
    // Nobody else exists yet, but a name is still checked as in the chooser.
    if (app.PlayerNameExists(dialog.EnteredName())) return false;
    // Reached only with OK and an unused name.
    app.CreatePlayer(dialog.EnteredName());
    return app.HasPlayer();
}

int RunAwardsDialog() {
    AwardsDlg dialog;
    dialog.Build();
    dialog.CenterHorizontally(37);
    ScreenDim dim;
    return dialog.Run();
}

int RunHighscoresDialog() {
    HighscoresDlg dialog;
    dialog.Build(HighscoresDlg::kBrowsePage, -1);
    dialog.CenterHorizontally(44);
    return dialog.DoModal(20);
}

int RunCreditsDialog() {
    CreditsDlg dialog;
    dialog.Load(CreditsDlg::kCreditsFile);
    dialog.Center();
    return dialog.DoModal(20);
}
