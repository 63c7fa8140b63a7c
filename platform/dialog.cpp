/*
 * Builds a dialog window and its controls from a template, then alternates between showing a
 * message box and handing the chosen button to the dialog procedure until that procedure calls
 * EndDialog. The box is rebuilt from the controls each round, so text changed through
 * SetDlgItemText appears the next time. EndDialog only records the outcome in the window, and
 * RunModalDialog picks it up once the procedure returns. The dialog and its controls are deleted
 * when RunModalDialog returns, so pointers to them must not be kept.
 */
#include "platform/dialog.h"

#include <SDL.h>

#include <memory>

#include "platform/message_box.h"

namespace platform {

namespace {

constexpr int kMaxPresentations = 1000;

class DesktopWindow : public Window {
public:
    DesktopWindow() {
        rect_ = RECT{0, 0, 1024, 768};
        SDL_Rect bounds;
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayBounds(0, &bounds) == 0) {
            rect_ = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        }
    }
};

bool IsPushButton(ControlKind kind) { return kind == ControlKind::kButton || kind == ControlKind::kDefaultButton; }

// Radio buttons and check boxes also add their text as a line, without their check state. Buttons
// 1 (default) and 2 give default 1 and escape 2; plain buttons 6 and 7 give 6 for both.
MessageBoxRequest Presentation(const Window& dialog, const std::string& caption) {
    MessageBoxRequest request;
    request.caption = caption;
    request.icon = MessageBoxRequest::Icon::kNone;
    bool has_default = false;
    for (const Window* c : dialog.Children()) {
        if (IsPushButton(c->GetKind())) {
            request.buttons.push_back({c->GetId(), c->GetText()});
            if (c->GetKind() == ControlKind::kDefaultButton && !has_default) {
                request.default_id = c->GetId();
                has_default = true;
            }
        } else if (!c->GetText().empty()) {
            if (!request.text.empty()) request.text += "\n";
            request.text += c->GetText();
        }
    }
    if (!has_default && !request.buttons.empty()) request.default_id = request.buttons.front().id;
    request.escape_id = request.default_id;
    for (const auto& b : request.buttons) {
        if (b.id == 2) request.escape_id = 2;  // IDCANCEL closes
    }
    return request;
}

}  // namespace

// A window owns its children, so they must come from new and be deleted nowhere else.
Window::~Window() {
    for (Window* c : children_) delete c;
}

void Window::Move(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    rect_ = RECT{left, top, left + width, top + height};
}

// Looks at direct children only and returns the first match, so of several texts with id -1 only
// the first can be found.
Window* Window::GetItem(int id) const {
    for (Window* c : children_) {
        if (c->id_ == id) return c;
    }
    return nullptr;
}

Window* Window::GetNextSibling() const {
    if (parent_ == nullptr) return nullptr;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i + 1 < siblings.size(); ++i) {
        if (siblings[i] == this) return siblings[i + 1];
    }
    return nullptr;
}

HWND GetDesktopWindow() {
    // Created on the first call and never deleted; the display size is read only then.
    static DesktopWindow* desktop = new DesktopWindow;
    return desktop;
}

// Multiplying first keeps the fraction until the division, which truncates: 7 units give 42 / 4 =
// 10 pixels.
std::int32_t DialogUnitsToPixelsX(int units) { return units * 6 / 4; }
std::int32_t DialogUnitsToPixelsY(int units) { return units * 13 / 8; }

std::intptr_t RunModalDialog(const DialogTemplate& dialog_template, HWND parent, DialogProc procedure,
                             LPARAM init_param) {
    auto dialog = std::make_unique<Window>();
    dialog->parent_ = parent;
    dialog->procedure_ = procedure;
    dialog->caption_ = dialog_template.caption;
    dialog->rect_ = RECT{0, 0, DialogUnitsToPixelsX(dialog_template.width), DialogUnitsToPixelsY(dialog_template.height)};
    for (const ControlTemplate& t : dialog_template.controls) {
        auto* c = new Window;
        c->id_ = t.id;
        c->kind_ = t.kind;
        c->text_ = t.text;
        c->style_ = t.style;
        c->parent_ = dialog.get();
        // Edges are converted rather than sizes, so neighbours still meet after rounding: a
        // control ending at unit 6 and one starting there both get pixel 9.
        c->rect_ = RECT{DialogUnitsToPixelsX(t.x), DialogUnitsToPixelsY(t.y), DialogUnitsToPixelsX(t.x + t.width),
                        DialogUnitsToPixelsY(t.y + t.height)};
        dialog->children_.push_back(c);
    }
    // Set before WM_INITDIALOG, since EndDialog refuses a window that is not running; a dialog
    // ended there shows no box.
    dialog->running_ = true;
    procedure(dialog.get(), WM_INITDIALOG, 0, init_param);
    for (int shown = 0; !dialog->ended_ && shown < kMaxPresentations; ++shown) {
        const int answer = ShowMessageBox(Presentation(*dialog, dialog->caption_));
        // The cast leaves the id in the low 16 bits with zero above, so a negative answer is not
        // sign-extended.
        procedure(dialog.get(), WM_COMMAND, static_cast<WPARAM>(static_cast<std::uint16_t>(answer)), 0);
    }
    if (!dialog->ended_) dialog->result_ = -1;
    // The result is read after this message, so an EndDialog call made while handling it still
    // counts.
    procedure(dialog.get(), WM_DESTROY, 0, 0);
    dialog->running_ = false;
    return dialog->result_;
}

bool EndDialog(HWND dialog, std::intptr_t result) {
    if (dialog == nullptr || !dialog->running_) return false;
    dialog->ended_ = true;
    dialog->result_ = result;
    return true;
}

std::intptr_t SendMessage(HWND window, std::uint32_t message, WPARAM wparam, LPARAM lparam) {
    if (window == nullptr) return 0;
    // Answered before the procedure is considered, so a dialog's own procedure never sees this
    // message.
    if (message == WM_GETDLGCODE) return static_cast<std::intptr_t>(window->GetDialogCode());
    if (window->procedure_ && window->running_) return window->procedure_(window, message, wparam, lparam);
    return 0;
}

bool SetDlgItemText(HWND dialog, int id, const std::string& text) {
    Window* item = dialog ? dialog->GetItem(id) : nullptr;
    if (item == nullptr) return false;
    item->SetText(text);
    return true;
}

std::string GetDlgItemText(HWND dialog, int id) {
    Window* item = dialog ? dialog->GetItem(id) : nullptr;
    return item ? item->GetText() : std::string();
}

}  // namespace platform
