// The application's registry of its framework dialogs: by id, and in order
// of registration.  It owns what is registered in it.

#include <algorithm>

#include "framework/app/dialog.h"
#include "framework/app/pyxa_app_base.h"
#include "framework/app/widget_manager.h"

namespace Pyxa {

// A derived application can override this to supply its own dialog class; ShowDialog registers
// whatever it returns.
Dialog* PyxaAppBase::CreateDialog(int id, bool isModal, const std::wstring& header, const std::wstring& lines,
                                  const std::wstring& footer, int buttonMode) {
    return new Dialog(id, isModal, header, lines, footer, buttonMode);
}

Dialog* PyxaAppBase::ShowDialog(int id, bool isModal, const std::wstring& header, const std::wstring& lines,
                                const std::wstring& footer, int buttonMode) {
    // Closing first means the old dialog's hooks have run before the new dialog is created. The
    // pointer returned below belongs to the registry.
    CloseDialog(id);
    Dialog* dialog = CreateDialog(id, isModal, header, lines, footer, buttonMode);
    AddDialog(id, dialog);
    return dialog;
}

Dialog* PyxaAppBase::FindDialog(int id) {
    auto it = dialogMap.find(id);
    return it == dialogMap.end() ? nullptr : it->second;
}

void PyxaAppBase::AddDialog(Dialog* dialog) { AddDialog(dialog->id, dialog); }

void PyxaAppBase::AddDialog(int id, Dialog* dialog) {
    if (dialog == nullptr) return;
    // A dialog is registered once: added again (under this id or another)
    // it moves, so that closing the old entry cannot delete it.
    for (auto it = dialogMap.begin(); it != dialogMap.end(); ++it) {
        if (it->second != dialog) continue;
        dialogMap.erase(it);
        dialogList.erase(std::find(dialogList.begin(), dialogList.end(), dialog));
        if (widgetManager) {
            widgetManager->RemoveWidget(dialog);
            if (dialog->IsModal()) widgetManager->RemoveBaseModal(dialog);
        }
        break;
    }
    // If the id is still taken here, it is by a different dialog, which is closed and queued for
    // deletion.
    CloseDialog(id);

    // A width of 0 means not yet placed. On an 800 x 600 screen the dialog becomes 400 wide at
    // (200, 120), and its height is measured for that width.
    if (dialog->width == 0) {
        const int w = width / 2;
        const int h = dialog->MeasureHeight(w);
        dialog->Resize((width - w) / 2, height / 5, w, h);
    }
    // The map finds a dialog by id and the list keeps the order, so both have to change together.
    dialogMap[id] = dialog;
    dialogList.push_back(dialog);
    if (widgetManager) widgetManager->AddWidget(dialog);
    if (dialog->IsModal()) {
        if (widgetManager) widgetManager->AddBaseModal(dialog);
        OnModalDialogOpened();
    }
}

bool PyxaAppBase::CloseDialog(Dialog* dialog) { return dialog != nullptr && CloseDialog(dialog->id); }

bool PyxaAppBase::CloseDialog(int id) { return CloseDialog(id, true, true); }

// With deleteDialog the widget is also removed from the manager, whatever removeWidget says.
// Without it the caller owns the dialog again, and with both flags false the manager still holds
// it.
bool PyxaAppBase::CloseDialog(int id, bool removeWidget, bool deleteDialog) {
    auto it = dialogMap.find(id);
    if (it == dialogMap.end()) return false;
    Dialog* dialog = it->second;
    // An unanswered dialog gets 0, while a result already set by a button is kept.
    if (dialog->result == Dialog::kNoResult) dialog->result = 0;
    auto listed = std::find(dialogList.begin(), dialogList.end(), dialog);
    if (listed != dialogList.end()) dialogList.erase(listed);
    dialogMap.erase(it);
    if ((removeWidget || deleteDialog) && widgetManager) widgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        // By now the registry no longer finds the dialog, but the manager still has it as a base
        // modal.
        OnModalDialogClosed();
        if (widgetManager) widgetManager->RemoveBaseModal(dialog);
    }
    // Deletion is put off because the call may come from the dialog's own button handler, which
    // still needs the object.
    if (deleteDialog) DeferWidgetDelete(dialog);
    return true;
}

int PyxaAppBase::GetDialogCount() { return static_cast<int>(dialogList.size()); }

bool PyxaAppBase::HasDialog(int id) { return dialogMap.count(id) != 0; }

int PyxaAppBase::DialogResult(int id) {
    const Dialog* dialog = FindDialog(id);
    // An unknown id and an unanswered dialog give the same value. After closing, the result can
    // only be read from the dialog itself.
    return dialog == nullptr ? Dialog::kNoResult : dialog->result;
}

void PyxaAppBase::DeleteRegisteredDialogs() {
    std::vector<Dialog*> registered;
    // The registry is emptied before the first deletion, so nothing called during the loop can
    // find a dialog that is already gone. The modal hooks are not called here.
    registered.swap(dialogList);
    dialogMap.clear();
    for (Dialog* dialog : registered) {
        if (widgetManager) widgetManager->RemoveWidget(dialog);
        // A dialog also waiting in the deferred deletes goes once.
        deferredDeletes.erase(std::remove(deferredDeletes.begin(), deferredDeletes.end(), dialog),
                              deferredDeletes.end());
        delete dialog;
    }
}

}  // namespace Pyxa
