/*
 * Runs a dialog modally over the current widget, and places, draws and fades its overlays.
 * Children and buttons sit in two lists of non-owning entries, each with an offset from the
 * background that Move turns into a position. DoModal shows the draw overlay, makes the dialog the
 * current widget and enters a nested main loop; EndDialog undoes these steps and leaves the loop.
 * The dialog counts as running while its draw overlay is shown. The layer, the nesting depth and
 * the pointer state are shared by all dialogs.
 */
#include "engine/widgets/dx_dialog.h"

#include <algorithm>

#include "engine/overlays/engine_host.h"
#include "engine/overlays/engine_startup_objects.h"
#include "engine/app/engine_key_codes.h"
#include "engine/app/orvex_app.h"
#include "engine/app/widget_host.h"
#include "engine/overlays/tiled_overlay.h"
#include "engine/widgets/edit_control.h"

namespace {

constexpr int kCursorArrow = 0;
constexpr int kCursorNone = 11;

// Stays unset until SetDialogLayer or a first SetBackground gives it a value; DoModal passes it on
// as it stands.
std::int32_t g_dialogLayer = KrDxDialog::kLayerUnset;
int g_modalDepth = 0;
KrTiledOverlay* g_applicationPointer = nullptr;
// True when the pointer was already hidden as the outermost dialog opened, so that closing the
// dialog does not bring it up.
bool g_savedPointerState = false;

bool IsLetter(int key) { return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'); }

int UpperCase(int letter) { return letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter; }
int LowerCase(int letter) { return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter; }

}  // namespace

std::int32_t KrDxDialog::DialogLayer() { return g_dialogLayer; }
void KrDxDialog::SetDialogLayer(std::int32_t layer) { g_dialogLayer = layer; }
int KrDxDialog::ModalDepth() { return g_modalDepth; }

void KrDxDialog::SetDialogPointer(KrTiledOverlay* applicationPointer) {
    g_applicationPointer = applicationPointer;
    // Null only forgets the overlay; DoModal then works with the system cursor instead.
    if (applicationPointer == nullptr) return;
    KrTiledOverlay& pointer = DialogMouseOverlay();
    pointer.CopyFrom(*applicationPointer, false);
    pointer.SetLayer(applicationPointer->GetLayer());
    pointer.SetTile(0);
}

KrDxDialog::KrDxDialog() : drawOverlay_(this, &KrDxDialog::DrawChildren, KrOverlay::kBackLayer) {}

KrDxDialog::~KrDxDialog() {
    KrOrvexApp* app = KrOrvexApp::Instance();
    // A dialog destroyed while it is current would leave the application pointing at a dead
    // widget.
    if (app != nullptr && app->CurrentWidget() == this) app->SetCurrentWidget(widgetBelow_);
    children_.clear();
    buttons_.clear();
    shortcuts_.clear();
}

// ---- Building

KrDxDialog::Entry KrDxDialog::MakeEntry(KrOverlay* overlay, int x, int y, bool dragHandle) const {
    const int bx = background_ ? background_->GetX() : 0;
    const int by = background_ ? background_->GetY() : 0;
    Entry e;
    e.overlay = overlay;
    e.x = x == kKeepOffset ? overlay->GetX() - bx : x;
    e.y = y == kKeepOffset ? overlay->GetY() - by : y;
    e.dragHandle = dragHandle;
    // Alpha as a percentage, so 255 gives 100 and 128 gives 50. It is taken once, here, because
    // ApplyFade later overwrites the overlay's own transparency.
    e.opacity = static_cast<std::int32_t>((overlay->GetTint() >> 24) / 2.55);
    overlay->SetPos(bx + e.x, by + e.y);
    return e;
}

void KrDxDialog::SetBackground(const KrOverlay& overlay) {
    const bool first = !background_;
    if (first) {
        background_ = std::make_unique<KrOverlay>(KrOverlay::kBackLayer);
        Resize(0, 0, GetEngineHost().ScreenWidth(), GetEngineHost().ScreenHeight());
    }
    background_->CopyAttributes(overlay);
    // The position is set before AddChild, which works out places from the background's position;
    // offset (0, 0) then leaves it where it is.
    if (first) {
        background_->SetPos(overlay.GetX(), overlay.GetY());
        AddChild(background_.get(), 0, 0, true);
    }
    if (g_dialogLayer == kLayerUnset) g_dialogLayer = 1;
    draggable = true;
}

void KrDxDialog::AddChild(KrOverlay* overlay, int x, int y, bool dragHandle, bool inFront) {
    if (overlay == nullptr) return;
    const Entry e = MakeEntry(overlay, x, y, dragHandle);
    // DrawChildren goes from the head of the list, so an overlay inserted there is drawn first and
    // the others paint over it.
    if (inFront)
        children_.insert(children_.begin(), e);
    else
        children_.push_back(e);
}

std::vector<KrOverlay*> KrDxDialog::Children() const {
    std::vector<KrOverlay*> overlays;
    overlays.reserve(children_.size());
    for (const Entry& e : children_) overlays.push_back(e.overlay);
    return overlays;
}

void KrDxDialog::RemoveChild(KrOverlay* overlay) {
    const auto it = std::find_if(children_.begin(), children_.end(), [&](const Entry& e) { return e.overlay == overlay; });
    if (it != children_.end()) children_.erase(it);
}

void KrDxDialog::AddButton(KrButton* button, int x, int y) {
    if (button == nullptr) return;
    buttons_.push_back(MakeEntry(button, x, y, false));
    // DoModal activates only the buttons present when it starts, so one added later has to be
    // activated here.
    if (IsShowing()) button->Activate();
}

void KrDxDialog::AddButtonWithKey(KrButton* button, int key) {
    AddButton(button);
    BindKeyForButton(button, key);
}

void KrDxDialog::BindOne(int key, KrButton* button) { shortcuts_.push_back(Shortcut{key, button}); }

void KrDxDialog::BindKeyForButton(KrButton* button, int key) {
    if (button == nullptr) return;
    // Key codes tell the cases apart: 'y' is stored as both 'Y' and 'y', so the shortcut works
    // with or without Shift.
    if (IsLetter(key)) {
        BindOne(UpperCase(key), button);
        BindOne(LowerCase(key), button);
    } else {
        BindOne(key, button);
    }
}

void KrDxDialog::BindKey(int key, int buttonId) {
    for (const Entry& e : buttons_) {
        auto* button = static_cast<KrButton*>(e.overlay);
        if (button->id == buttonId) {
            // Unlike BindKeyForButton this binds just the code given, with no second letter case.
            BindOne(key, button);
            return;
        }
    }
}

void KrDxDialog::RemoveButton(KrButton* button) {
    if (button == nullptr) return;
    if (button->IsShown()) button->Deactivate();
    std::erase_if(buttons_, [&](const Entry& e) { return e.overlay == button; });
    // A shortcut left behind would make HandleKey press a button that is no longer in the dialog.
    std::erase_if(shortcuts_, [&](const Shortcut& s) { return s.button == button; });
}

// ---- Placing

void KrDxDialog::Move(int x, int y) {
    if (background_) background_->SetPos(x, y);
    // The background is itself an entry of children_ but has been placed already, so it is
    // skipped.
    for (const Entry& e : children_)
        if (e.overlay != background_.get()) e.overlay->SetPos(x + e.x, y + e.y);
    for (const Entry& e : buttons_) e.overlay->SetPos(x + e.x, y + e.y);
}

void KrDxDialog::MoveBy(int dx, int dy) {
    if (!background_) return;
    Move(background_->GetX() + dx, background_->GetY() + dy);
    // The move is made first and then corrected by a second Move, so a drag past the edge ends at
    // the edge.
    KeepOnScreen();
}

void KrDxDialog::Center(int left, int top, int right, int bottom) {
    if (!background_) return;
    const int w = background_->ScaledWidth();
    const int h = background_->ScaledHeight();
    // With left 100, right 500 and a width of 200, x is 100 + (500 - 200 - 100) / 2 = 200. The
    // result is not clamped to the screen.
    if (left != 0 || top != 0 || right != 0 || bottom != 0)
        Move(left + (right - w - left) / 2, top + (bottom - h - top) / 2);
    else
        Move(GetEngineHost().ScreenWidth() / 2 - w / 2, GetEngineHost().ScreenHeight() / 2 - h / 2);
}

void KrDxDialog::CenterHorizontally(int y) {
    if (background_) Move(GetEngineHost().ScreenWidth() / 2 - background_->ScaledWidth() / 2, y);
}

// Needed after overlays were moved one by one; otherwise the next Move would put them back at
// their old offsets.
void KrDxDialog::RecomputeOffsets() {
    const int bx = background_ ? background_->GetX() : 0;
    const int by = background_ ? background_->GetY() : 0;
    for (std::vector<Entry>* list : {&children_, &buttons_})
        for (Entry& e : *list) {
            e.x = e.overlay->GetX() - bx;
            e.y = e.overlay->GetY() - by;
        }
}

void KrDxDialog::SetLayer(int layer) {
    drawOverlay_.SetLayer(layer);
    // Children need no layer of their own here, since the draw overlay draws them on its layer.
    for (const Entry& e : buttons_) e.overlay->SetLayer(layer);
}

void KrDxDialog::KeepOnScreen() {
    if (!background_) return;
    const int sw = GetEngineHost().ScreenWidth();
    const int sh = GetEngineHost().ScreenHeight();
    const int w = background_->ScaledWidth();
    const int h = background_->ScaledHeight();
    int x = background_->GetX();
    int y = background_->GetY();
    // A dialog 200 wide on a screen of 800 is held to x from 0 to 600.
    if (x > sw - w)
        x = sw - w;
    else if (x < 0)
        x = 0;
    if (y > sh - h)
        y = sh - h;
    else if (y < 0)
        y = 0;
    Move(x, y);
}

// ---- Running

void KrDxDialog::ActivateButtons() {
    for (const Entry& e : buttons_) static_cast<KrButton*>(e.overlay)->Activate();
}

void KrDxDialog::ApplyFade(int value) {
    for (std::vector<Entry>* list : {&buttons_, &children_})
        for (const Entry& e : *list) {
            // At value 50 an overlay added with opacity 50 gets 25, a transparency of 75, so it
            // ends the fade as translucent as it was when added.
            const int v = value * e.opacity / 100;
            if (v >= 0 && v <= 100) e.overlay->SetTransparency(100 - v);
        }
    // Comes last because the loop has also set the background, as a child, scaled by its opacity.
    if (background_) background_->SetTransparency(100 - value);
}

int KrDxDialog::DoModal(int fadeTime) {
    KrOrvexApp* app = KrOrvexApp::Instance();
    if (app == nullptr || app->shutDown) return -1;
    // Must come before ActivateButtons, or the dialog's own buttons would be suspended with those
    // below.
    app->SuspendButtons(false);
    SetLayer(g_dialogLayer);
    drawOverlay_.Show();
    ActivateButtons();
    // Nested dialogs skip this: the pointer is already swapped, and saving again would lose the
    // state to restore.
    if (g_modalDepth == 0) {
        if (g_applicationPointer != nullptr) {
            g_savedPointerState = !g_applicationPointer->IsEnabled();
            g_applicationPointer->Disable();
            DialogMouseOverlay().Show();
        } else if (app->IsDisplayInitialised()) {
            g_savedPointerState = app->cursorNumber == kCursorNone;
            app->SetCursor(kCursorArrow);
        } else {
            g_savedPointerState = true;
        }
    }
    ++g_modalDepth;
    widgetBelow_ = app->CurrentWidget();
    app->SetCurrentWidget(this);
    // Reset before OnShown, which may end the dialog and set a result.
    result_ = -1;
    if (fadeTime != 0 && app->IsHardware3DOn()) {
        fadeTime_ = fadeTime;
        // Everything starts fully transparent, so no frame shows the dialog at full strength. Tick
        // raises the value and calls OnShown when the fade is done.
        ApplyFade(0);
        stateTimer.Restart();
    } else {
        OnShown();
    }
    // OnShown may already have ended the dialog.
    if (!app->shutDown && drawOverlay_.IsShown()) {
        inLoop_ = true;
        app->RunModalLoop();
        inLoop_ = false;
    }
    return result_;
}

void KrDxDialog::EndDialog(int result) {
    // This also makes a second call harmless to the depth count, which must drop once for each
    // DoModal.
    if (!drawOverlay_.IsShown()) return;  // not running
    KrOrvexApp* app = KrOrvexApp::Instance();
    drawOverlay_.Hide();
    for (const Entry& e : buttons_) static_cast<KrButton*>(e.overlay)->Deactivate();
    dragging_ = false;
    // Stops a fade in progress, so Tick does not call OnShown for a dialog that has ended.
    fadeTime_ = 0;
    if (app == nullptr) return;
    app->SuspendButtons(true);
    result_ = result;
    // Only the loop this dialog runs; one that ended before its loop began
    // leaves the loops around it alone.
    if (inLoop_) app->EndModalLoop();
    if (auto* below = dynamic_cast<KrOrvexWidget*>(widgetBelow_)) {
        // The dialog received the mouse input meanwhile, so a button noted as held below may have
        // been released since.
        below->leftHeld = false;
        below->rightHeld = false;
    }
    app->SetCurrentWidget(widgetBelow_);
    if (--g_modalDepth == 0) {
        if (g_applicationPointer != nullptr) {
            if (!g_savedPointerState) g_applicationPointer->Enable();
            DialogMouseOverlay().Hide();
        } else if (app->IsDisplayInitialised()) {
            app->SetCursor(g_savedPointerState ? kCursorNone : kCursorArrow);
        }
    }
}

// ---- Engine widget operations

void KrDxDialog::Render(Pyxa::Graphics& g) {
    // Only what lies below is drawn here; the dialog's own overlays come through the draw overlay.
    // In nested dialogs the call passes down to the lowest widget.
    if (auto* below = dynamic_cast<KrOrvexWidget*>(widgetBelow_)) below->Render(g);
}

void KrDxDialog::DrawChildren(Pyxa::Graphics& g) {
    for (const Entry& e : children_) e.overlay->Draw(g);
}

void KrDxDialog::HandleKey(int keyCode) {
    for (const Shortcut& s : shortcuts_) {
        if (s.key == keyCode) {
            // Takes the same path as a click, so toggle buttons do not end the dialog. The first
            // binding of a key wins, and the loop is left at once because the handler may change
            // the shortcuts.
            OnButtonReleased(s.button);
            return;
        }
    }
    // A letter key types a letter of another script on a Cyrillic or Greek
    // layout (the Y key types U+043D on a Russian one): a letter shortcut
    // answers to its key there, which is held as its character comes.
    const bool typedBeyondAscii = keyCode >= 0x80 && keyCode < 0x10000;
    EngineWidgetHost* host = GetWidgetHost();
    if (!typedBeyondAscii || host == nullptr || host->IsKeyDown(engine_keys::kCtrl)) return;
    for (const Shortcut& s : shortcuts_) {
        // The held state is asked by key, and a letter key's code is its upper-case letter,
        // whichever case was bound.
        if (IsLetter(s.key) && host->IsKeyDown(UpperCase(s.key))) {
            OnButtonReleased(s.button);
            return;
        }
    }
}

bool KrDxDialog::TextField(KrRect* field) const {
    if (!drawOverlay_.IsShown()) return false;
    for (const Entry& e : children_) {
        if (const auto* edit = dynamic_cast<const KrEditControl*>(e.overlay)) {
            *field = edit->GetField();
            return true;
        }
    }
    return false;
}

void KrDxDialog::Tick() {
    if (fadeTime_ != 0) {
        // 64 bits keep the product from overflowing. 250 of 1000 gives 25; a negative result
        // counts as finished, so the fade cannot get stuck.
        std::int64_t v = static_cast<std::int64_t>(stateTimer.Elapsed()) * 100 / fadeTime_;
        if (v > 100 || v < 0) v = 100;
        ApplyFade(static_cast<int>(v));
        if (v == 100) {
            // Cleared before OnShown, so a Tick that arrives from inside it, say from a nested
            // dialog with tickBelow set, does not call it again.
            fadeTime_ = 0;
            OnShown();
        }
    }
    if (tickBelow)
        if (auto* below = dynamic_cast<KrOrvexWidget*>(widgetBelow_)) below->Tick();
}

void KrDxDialog::OnButtonReleased(EngineButton* button) {
    auto* b = dynamic_cast<KrButton*>(button);
    if (b == nullptr || b->IsToggle()) return;
    EndDialog(b->id);
}

void KrDxDialog::LeftDragStart(int x, int y) {
    const KrPoint p{x, y};
    for (const Entry& e : buttons_)
        if (e.overlay->HitTest(p, e.overlay->GetHitAlphaThreshold())) return;
    // A press drags when it hits the background or a drag-handle child. The loop goes on after a
    // handle is hit, so a plain child under the same point still forbids the drag, whatever their
    // order.
    bool allowed = background_ && background_->HitTest(p, background_->GetHitAlphaThreshold());
    for (const Entry& e : children_) {
        if (!e.overlay->HitTest(p, e.overlay->GetHitAlphaThreshold())) continue;
        if (!e.dragHandle) {
            allowed = false;
            break;
        }
        allowed = true;
    }
    if (!allowed) return;
    dragging_ = true;
    lastDragX_ = x;
    lastDragY_ = y;
}

void KrDxDialog::MouseInput(int x, int y, bool leftHeld, bool rightHeld) {
    // The pointer follows the mouse whether or not a drag is going on.
    DialogMouseOverlay().SetPos(x, y);
    if (!dragging_ || !draggable) return;
    if (!leftHeld) {
        dragging_ = false;
        return;
    }
    MoveBy(x - lastDragX_, y - lastDragY_);
    // The step is measured from the last mouse position, not from the dialog. A dialog stopped at
    // the screen's edge therefore moves away as soon as the mouse turns back.
    lastDragX_ = x;
    lastDragY_ = y;
}
