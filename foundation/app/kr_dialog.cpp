/*
 * Runs modal dialogs as objects: DoModal passes the object's address to the shared procedure,
 * which stores it in the window when the box opens and finds it there for each later message. The
 * object's OnMessage is asked first, and the procedure's own handling follows only when that
 * returns zero. Placement is restored on opening and saved on destruction for boxes that are not
 * centred, through an adapter that lets the placement code work on a dialog window. The object
 * must outlive the modal run, since the window holds a bare pointer to it.
 */
#include "foundation/app/kr_dialog.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "foundation/text/kr_string.h"
#include "foundation/app/kr_win_app.h"
#include "foundation/app/window_placement.h"
#include "platform/last_error.h"
#include "platform/system_info.h"

namespace {

// Placement's view of a dialog window.
class DialogPlacementWindow : public PlacementWindow {
public:
    explicit DialogPlacementWindow(platform::HWND window) : window_(window) {}
    bool GetScreenRect(int& left, int& top, int& right, int& bottom) const override {
        const RECT r = window_->GetRect();
        left = r.left;
        top = r.top;
        right = r.right;
        bottom = r.bottom;
        return true;
    }
    void Move(int left, int top, int width, int height) override { window_->Move(left, top, width, height); }
    void CentreOnDesktop() override { CentreOnWindow(nullptr, window_); }
    bool GetFullScreenSize(int& width, int& height) const override {
        const RECT r = platform::GetDesktopWindow()->GetRect();
        width = r.right - r.left;
        height = r.bottom - r.top;
        return true;
    }

private:
    platform::HWND window_;
};

using PlacementAction = void (*)(const char* sub_key, KrReg& parent, PlacementWindow* window);

// Runs action on the placement of window stored as "Dialogs\<name>" under the
// application's key, or as name under the "Dialogs" key when there is no
// application object.
void WithPlacementKey(platform::HWND window, const std::string& name, PlacementAction action) {
    // The adapter, and the key opened when there is no application object, last only for this
    // call, so an action must not keep the pointers it is given.
    DialogPlacementWindow placement(window);
    if (KrWinApp* app = KrWinApp::Instance()) {
        action(("Dialogs\\" + name).c_str(), *app, &placement);
    } else {
        KrReg dialogs("Dialogs");
        action(name.c_str(), dialogs, &placement);
    }
}

// Uses the object's dynamic type, so a derived dialog gets its own name. Called from the base
// constructor or destructor it would give KrDialog instead. A leading "class " or "struct " is cut
// off to leave the bare name.
std::string ClassNameOf(const KrDialog& dialog) {
    std::string name = platform::DemangledTypeName(typeid(dialog).name());
    for (const char* keyword : {"class ", "struct "}) {
        if (name.rfind(keyword, 0) == 0) name.erase(0, std::char_traits<char>::length(keyword));
    }
    return name;
}

platform::HWND MainWindowOfApplication() {
    KrWinApp* app = KrWinApp::Instance();
    return app ? app->GetMainWindow() : nullptr;
}

void SendToChildren(platform::HWND window, std::uint32_t message, platform::WPARAM wparam, platform::LPARAM lparam) {
    for (platform::HWND child : window->Children()) platform::SendMessage(child, message, wparam, lparam);
}

}  // namespace

// The parent is the main window at the time of construction; a main window created later is not
// picked up.
KrDialog::KrDialog(int template_id) : template_id_(template_id), parent_(MainWindowOfApplication()) {}

// A null name is stored as empty and the number stays 0, which makes this a dialog without a
// template.
KrDialog::KrDialog(const char* template_name)
    : template_name_(template_name ? template_name : ""), parent_(MainWindowOfApplication()) {}

KrDialog::~KrDialog() = default;

std::intptr_t KrDialog::DoModal() {
    const platform::DialogTemplate* t =
        template_name_.empty() ? Kr::FindDialogTemplate(template_id_) : Kr::FindDialogTemplate(template_name_.c_str());
    if (t == nullptr) return -1;
    return platform::RunModalDialog(*t, parent_, &KrDialog::DialogProc, reinterpret_cast<platform::LPARAM>(this));
}

std::intptr_t KrDialog::DialogProc(platform::HWND window, std::uint32_t message, platform::WPARAM wparam,
                                   platform::LPARAM lparam) {
    if (message == platform::WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<KrDialog*>(lparam);
        // Must come before RestorePlacement, which does nothing while window_ is null.
        dialog->window_ = window;
        platform::SetLastError(0);
        window->SetUserData(lparam);
        if (dialog->centre) {
            CentreOnWindow(dialog->parent_, window);
        } else {
            dialog->RestorePlacement();
        }
        // The box is already placed when the handler runs. Its result is kept so that OnInitDone
        // can follow without changing what is returned.
        const std::intptr_t result = dialog->OnMessage(platform::WM_INITDIALOG, wparam, lparam);
        dialog->OnInitDone();
        return result;
    }
    // Clears any earlier error, so the check below sees only one set while reading the user data.
    // Messages that arrive before the open message find no object and are left unhandled.
    platform::SetLastError(0);
    auto* dialog = reinterpret_cast<KrDialog*>(window ? window->GetUserData() : 0);
    if (dialog == nullptr || platform::GetLastError() != 0) return 0;

    // Saved before OnMessage is asked, so a handler that returns non-zero for this message cannot
    // prevent it.
    if (message == platform::WM_DESTROY && !dialog->centre) dialog->SavePlacement();
    if (const std::intptr_t handled = dialog->OnMessage(message, wparam, lparam)) return handled;

    switch (message) {
        case platform::WM_WINDOWPOSCHANGING:
            // Changes the pending request in place: the position is kept, while a new size still
            // goes through.
            if (dialog->noMove && lparam != 0) reinterpret_cast<platform::WindowPos*>(lparam)->flags |= platform::SWP_NOMOVE;
            return 0;
        case platform::WM_SYSCOMMAND:
            if (wparam == platform::SC_MAXIMIZE || wparam == platform::SC_MINIMIZE) dialog->SavePlacement();
            return 0;
        case platform::WM_INITMENUPOPUP:
            // Dialog boxes here have no system menu to prepare.
            return 0;
        case platform::WM_SYSCOLORCHANGE:
        case platform::WM_QUERYNEWPALETTE:
            // Windows sends system colour changes to top-level windows only, so the controls learn
            // of them from here.
            SendToChildren(window, message, 0, 0);
            return 0;
        case platform::WM_PALETTECHANGED:
        case platform::WM_PALETTEISCHANGING:
            // Here wparam is passed on because it names the window whose palette is changing,
            // which a control needs to recognise its own change.
            SendToChildren(window, message, wparam, lparam);
            return 0;
        default:
            return 0;
    }
}

std::string KrDialog::GetName() const {
    if (!template_name_.empty()) return template_name_;
    if (template_id_ != 0) return KrString::Format("%d", template_id_);
    return ClassNameOf(*this);
}

void KrDialog::SavePlacement() {
    if (window_ != nullptr) WithPlacementKey(window_, GetName(), SaveWindowPlacement);
}

void KrDialog::RestorePlacement() {
    if (window_ != nullptr) WithPlacementKey(window_, GetName(), RestoreWindowPlacement);
}

// Controls that are not radio buttons are skipped without being counted: for radio, text, radio,
// the second radio button has position 1. If the dialog or the first control is missing, get gives
// -1 and setting does nothing.
void KrDialog::RadioGroup(int first_id, platform::HWND dialog, int& index, bool get) {
    platform::HWND first = dialog ? dialog->GetItem(first_id) : nullptr;
    if (get) index = -1;
    int position = 0;
    for (platform::HWND c = first; c != nullptr; c = c->GetNextSibling()) {
        // The first control normally carries the group style itself, so it must not end its own
        // group.
        if (c != first && (c->GetStyle() & platform::WS_GROUP)) break;
        if (!(platform::SendMessage(c, platform::WM_GETDLGCODE, 0, 0) & platform::DLGC_RADIOBUTTON)) continue;
        if (get) {
            if (c->GetCheck() == platform::BST_CHECKED) index = position;
        } else {
            // An index outside the group, such as -1, clears every button.
            c->SetCheck(position == index ? platform::BST_CHECKED : platform::BST_UNCHECKED);
        }
        ++position;
    }
}

void CentreOnWindow(platform::HWND reference, platform::HWND window) {
    if (window == nullptr) return;
    if (reference == nullptr) reference = platform::GetDesktopWindow();
    const RECT r = reference->GetRect();
    const RECT w = window->GetRect();
    const std::int32_t width = w.right - w.left;
    const std::int32_t height = w.bottom - w.top;
    // For a reference from (0, 0) to (800, 600) and a 200 x 100 window, the corner becomes 400 -
    // 100 = 300 and 300 - 50 = 250.
    window->Move((r.left + r.right) / 2 - width / 2, (r.top + r.bottom) / 2 - height / 2, width, height);
}

// Fills text control 2001 of template 202 when the box opens, so a later change to text is not
// shown.
std::intptr_t CAlreadyRunningDlg::OnMessage(std::uint32_t message, platform::WPARAM wparam, platform::LPARAM lparam) {
    if (message == platform::WM_INITDIALOG) {
        platform::SetDlgItemText(GetWindow(), 2001, text);
        return 1;
    }
    // The low 16 bits of wparam hold the control id and the high bits the notification code, hence
    // the mask. Id 1 is the OK button, and DoModal then returns 1.
    if (message == platform::WM_COMMAND && (wparam & 0xFFFF) == 1) {
        platform::EndDialog(GetWindow(), 1);
        return 0;
    }
    return 0;
}
