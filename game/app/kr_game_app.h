#pragma once
// KrGameApp: the engine application that runs a game as a table of numbered
// screens, the game states.  The derived application owns the table (an
// array of StateEntry) and hands it out through GetStates; this class does
// the switching between them:
//
//   - the first switch to a state runs its Init, every switch runs Leave on
//     the state being left and Enter on the new one;
//   - a Substate (a pause or a timed overlay) is shown over the state below
//     it: switching onto it leaves nothing, switching away from it runs
//     neither Leave nor Enter, so the state below carries on untouched.
//
// It also refuses a window close while a modal engine dialog is open (the
// dialog is ended first and the close repeated), reads the build number
// from "version.dat" and adds the version lines to the crash report.  The
// launcher dialogs are made through CreateStartDialog/CreateOptionsDialog.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/app/orvex_app.h"

class KrLauncherDialog;

class KrGameApp : public KrOrvexApp {
public:
    // One game screen: an engine widget with four more operations.
    class State : public KrOrvexApp::Widget {
    public:
        // True for a screen shown over the state below it.
        virtual bool IsSubstate() { return false; }
        // Once per run, at the first switch to the state, before anything else.
        virtual void Init() {}
        // The state becomes the current screen (its timer restarted just before).
        virtual void Enter() {}
        // The state is left for next (-1: the program is quitting).
        virtual void Leave(int next) { (void)next; }
    };
    // A state shown over the one below it without leaving it.
    class Substate : public State {
    public:
        bool IsSubstate() override { return true; }
    };
    // An entry of the derived application's state table.
    struct StateEntry {
        State* state = nullptr;  // owned; deleted by ShutdownKrApp
        bool initialised = false;
    };

    explicit KrGameApp(const char* title);
    ~KrGameApp() override;

    // The application object as a game application, or null.
    static KrGameApp* Instance();

    // ---- The state switch.
    // Indexes outside the table (negative ones too) are ignored.
    void SwitchToState(int index);
    // SwitchToState on the application object.
    static void SwitchGameState(int index);
    // The current state index of the application object (-1 before the first switch).
    static int GetGameStateIndex();
    int CurrentStateIndex() const { return currentState_; }
    // The index being switched to while a switch runs, else -1.
    int NextStateIndex() const { return nextState_; }
    // The state table and its number of entries.
    virtual StateEntry* GetStates(int& count) = 0;
    // Told at the start of every switch to a state of the table, before the
    // state's first Init (pictures a screen needs can be made ready here).
    virtual void BeforeStateSwitch(int index) { (void)index; }
    // The state at index, or null.
    State* GetState(int index);

    // ---- Close, dialogs.
    // False while a modal engine dialog is open: the dialog ends with -1 and
    // the close request is posted again.
    bool CanClose() override;
    // True while the widget with the keyboard focus is a modal engine dialog.
    bool IsModalDialogOpen() const;

    // ---- Launcher (never shown by the game; see launcher.h).
    virtual KrLauncherDialog* CreateOptionsDialog(platform::HWND parent);
    virtual KrLauncherDialog* CreateStartDialog();
    virtual bool HidesInstructions() { return true; }
    virtual bool OffersRendererChoice() { return false; }
    virtual bool OffersAdvancedOptions() { return false; }
    // Runs the launcher's options dialog; its end code.
    int RunOptionsDialog(platform::HWND parent);
    // Opens "Docs\Instructions.html" under the root folder.
    void OpenInstructions();

    // ---- Build number and diagnostics.
    // "version.dat" trimmed of blanks and line breaks, read once; "N/A"
    // when the file cannot be read.
    std::string GetBuildNumber();
    void AppendDiagnostics(std::string& text) override;

    // ---- The foundation's side.
    int InitKrApp() override;
    void ShutdownKrApp() override;

protected:
    // Leave/Enter and the screen change of a switch.
    void ActivateState(State* state);

private:
    int currentState_ = -1;
    int nextState_ = -1;
    std::uint32_t switchSerial_ = 0;
    std::optional<std::string> buildNumber_;
};

// The build number in a "version.dat" text: trimmed of " \t\n\r".
std::string TrimBuildNumber(const std::string& text);
