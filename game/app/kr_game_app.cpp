#include "game/app/kr_game_app.h"

#include "engine/widgets/dx_dialog.h"
#include "framework/app/widget_manager.h"
#include "game/app/launcher.h"
#include "platform/message_box.h"
#include "platform/window.h"

KrGameApp::KrGameApp(const char* title) : KrOrvexApp(title) {}

KrGameApp::~KrGameApp() = default;

KrGameApp* KrGameApp::Instance() { return dynamic_cast<KrGameApp*>(KrWinApp::Instance()); }

// ---- The state switch.

KrGameApp::State* KrGameApp::GetState(int index) {
    int count = 0;
    StateEntry* table = GetStates(count);
    if (table == nullptr || index < 0 || index >= count) return nullptr;
    return table[index].state;
}

void KrGameApp::SwitchToState(int index) {
    int count = 0;
    StateEntry* table = GetStates(count);
    if (table == nullptr || static_cast<unsigned>(index) >= static_cast<unsigned>(count)) return;
    StateEntry& entry = table[index];
    if (entry.state == nullptr) return;
    BeforeStateSwitch(index);
    if (!entry.initialised) {
        entry.initialised = true;
        entry.state->Init();
    }
    const std::uint32_t serial = ++switchSerial_;
    nextState_ = index;
    ActivateState(entry.state);
    // A switch made from inside Leave or Enter took over: its screen and
    // its index stand, so the recorded index always names the screen.
    if (switchSerial_ != serial) return;
    currentState_ = index;
    nextState_ = -1;
}

void KrGameApp::ActivateState(State* state) {
    if (shutDown) return;
    // Under open dialogs (a fade or a wipe that arrives while a box is up)
    // the new screen goes beneath the lowest one: the boxes keep the input
    // until they are answered, and then give it to the new screen.
    KrDxDialog* lowest = nullptr;
    for (auto* dialog = dynamic_cast<KrDxDialog*>(CurrentWidget()); dialog != nullptr;
         dialog = dynamic_cast<KrDxDialog*>(dialog->WidgetBelow()))
        lowest = dialog;
    Pyxa::Widget* current = lowest != nullptr ? lowest->WidgetBelow() : CurrentWidget();
    // The engine's default widget, or any widget that is not a state, is no old state.
    State* old = current == nullptr || current == GetDefaultWidget() ? nullptr : dynamic_cast<State*>(current);
    if (old != nullptr && old->IsSubstate()) {
        // Back from a pause or timed overlay: the state below carries on.
    } else {
        if (!state->IsSubstate() && old != nullptr) old->Leave(nextState_);
        state->stateTimer.Restart();
        state->Enter();
    }
    // Leave or Enter may have switched elsewhere already; that screen stays.
    if (lowest != nullptr && lowest->WidgetBelow() == current) lowest->SetWidgetBelow(state);
    if (CurrentWidget() == current) SetCurrentWidget(state);
}

void KrGameApp::SwitchGameState(int index) {
    if (KrGameApp* app = Instance()) app->SwitchToState(index);
}

int KrGameApp::GetGameStateIndex() {
    KrGameApp* app = Instance();
    return app != nullptr ? app->currentState_ : -1;
}

// ---- Close and dialogs.

bool KrGameApp::IsModalDialogOpen() const {
    if (!widgetManager) return false;
    return dynamic_cast<KrDxDialog*>(widgetManager->focusWidget) != nullptr;
}

bool KrGameApp::CanClose() {
    if (!IsModalDialogOpen()) return true;
    static_cast<KrDxDialog*>(widgetManager->focusWidget)->EndDialog(-1);
    Quit();
    return false;
}

// ---- Launcher.

KrLauncherDialog* KrGameApp::CreateOptionsDialog(platform::HWND parent) { return new CBasicOptionsDlg(*this, parent); }

KrLauncherDialog* KrGameApp::CreateStartDialog() { return new CStartDlg(*this); }

int KrGameApp::RunOptionsDialog(platform::HWND parent) {
    const std::unique_ptr<KrLauncherDialog> dialog(CreateOptionsDialog(parent));
    return dialog->Run();
}

void KrGameApp::OpenInstructions() {
    ShellOpenUrl(std::string(GetRootDir().c_str()) + "Docs\\Instructions.html", false, false);
}

// ---- Build number and diagnostics.

std::string TrimBuildNumber(const std::string& text) {
    const char* blanks = " \t\n\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string KrGameApp::GetBuildNumber() {
    if (buildNumber_) return *buildNumber_;
    // The file is a few bytes; anything longer is not a build number.
    constexpr std::uint32_t kLongest = 4096;
    FileHandle file = OpenFile("version.dat", true, false);
    if (!file || !file->IsOpen()) {
        DebugTrace("version.dat cannot be opened; the build number is N/A\n");
        buildNumber_ = "N/A";
        return *buildNumber_;
    }
    const std::uint32_t size = file->GetSize();
    if (size > kLongest) {
        DebugTrace("version.dat is %u bytes long; the build number is N/A\n", size);
        buildNumber_ = "N/A";
        return *buildNumber_;
    }
    std::string text(size, '\0');
    const std::size_t got = size == 0 ? 0 : file->Read(text.data(), 1, size);
    text.resize(got);
    buildNumber_ = TrimBuildNumber(text);
    return *buildNumber_;
}

void KrGameApp::AppendDiagnostics(std::string& text) {
    text += "Game Version: ";
    text += ReadFileVersion().c_str();
    text += "\n";
    text += "Build Number: " + GetBuildNumber() + "\n\n";
    KrOrvexApp::AppendDiagnostics(text);
}

// ---- Start and end.

int KrGameApp::InitKrApp() {
    if (KrOrvexApp::InitKrApp() == 0) return 0;
    LoadSoundSettings();
    return 1;
}

void KrGameApp::ShutdownKrApp() {
    if (CurrentWidget() != nullptr) SetCurrentWidget(nullptr);
    int count = 0;
    StateEntry* table = GetStates(count);
    for (int i = 0; table != nullptr && i < count; ++i) {
        delete table[i].state;
        table[i].state = nullptr;
    }
    KrOrvexApp::ShutdownKrApp();
}
