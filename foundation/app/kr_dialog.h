#pragma once
// KrDialog: the base of the program's own modal dialog boxes (the
// already-running notice, the unrecoverable-error report).  Each dialog is an
// object; one shared dialog procedure forwards the dialog's messages to the
// object's OnMessage, centres the box on its parent when it opens, and can
// keep the box's placement under the application's registry key.

#include <cstdint>
#include <string>

#include "platform/dialog.h"

class KrDialog {
public:
    // A dialog of the program's templates by number (below 65536; 0 for a
    // dialog without a template, which callers run themselves) or by name.
    explicit KrDialog(int template_id);
    explicit KrDialog(const char* template_name);
    virtual ~KrDialog();
    KrDialog(const KrDialog&) = delete;
    KrDialog& operator=(const KrDialog&) = delete;

    // The dialog's handler; non-zero means handled.
    virtual std::intptr_t OnMessage(std::uint32_t message, platform::WPARAM wparam, platform::LPARAM lparam) = 0;
    // Called right after the open message has been handled.
    virtual void OnInitDone() {}

    // Runs the dialog and returns its result (-1 for a template the program
    // does not have).
    std::intptr_t DoModal();

    // The shared dialog procedure.
    static std::intptr_t DialogProc(platform::HWND window, std::uint32_t message, platform::WPARAM wparam,
                                    platform::LPARAM lparam);

    // The name the placement is stored under: the template number ("%d"), the
    // template's name, or, without a template, the dialog's class name.
    std::string GetName() const;

    // Stores / restores the window's placement under "Dialogs\" + name of the
    // application's key, or under "Software\Krandell\Dialogs" + "\" + name
    // when there is no application object.
    void SavePlacement();
    void RestorePlacement();

    // The radio buttons of the group that starts at control first_id (up to,
    // not including, the next control with the group style): with get, index
    // becomes the selected one's position among them (-1 when none; the last
    // selected wins); otherwise the one at index is selected, the others cleared.
    static void RadioGroup(int first_id, platform::HWND dialog, int& index, bool get);

    platform::HWND GetWindow() const { return window_; }
    platform::HWND GetParentWindow() const { return parent_; }

    bool noMove = false;  // the box refuses to move
    bool centre = true;   // centred on its parent when it opens; else its placement is restored

protected:
    int template_id_ = 0;
    std::string template_name_;
    platform::HWND parent_ = nullptr;
    platform::HWND window_ = nullptr;
};

// Moves the window, keeping its size, to the centre of the reference window
// (null: the desktop).
void CentreOnWindow(platform::HWND reference, platform::HWND window);

namespace Kr {
// The program's dialog templates (201 to 205); null for any other.
const platform::DialogTemplate* FindDialogTemplate(int id);
const platform::DialogTemplate* FindDialogTemplate(const char* name);
}  // namespace Kr

// The notice that a copy of the program is already running (dialog 202).
class CAlreadyRunningDlg : public KrDialog {
public:
    CAlreadyRunningDlg() : KrDialog(202) {}
    std::intptr_t OnMessage(std::uint32_t message, platform::WPARAM wparam, platform::LPARAM lparam) override;

    std::string text;  // set before DoModal
};
