#pragma once
// The engine's in-game dialog: an engine widget that owns a background
// overlay, places child overlays and engine buttons relative to it, draws
// them on the dialog layer above the game, can be dragged, fades in on the
// 3D display, and runs modally in a nested copy of the framework's main
// loop until one of its buttons (or a key bound to one) ends it.
//
// Dialogs nest: each one suspends the buttons active when it opens and
// restores them when it ends, and gives the screen back to the widget that
// was current when it opened.  The mouse pointer is swapped for the dialog
// pointer (or the system arrow) only around the outermost dialog.  Text
// lines are children the dialog owns.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/kr_button.h"
#include "engine/text/kr_font.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/member_draw_overlay.h"
#include "engine/app/orvex_widget.h"

class KrTiledOverlay;

class KrDxDialog : public KrOrvexWidget {
public:
    // One line of text of a dialog, drawn in its own copy of a font (sharing
    // the font's picture and metrics).  Unwrapped, the position is the
    // line's left edge, right edge or centre by the alignment; wrapped, the
    // text is broken into the wrap rectangle (relative to the position) and
    // each line centred in it.  Its size is the text's width by the font's
    // line height, or the wrap rectangle's size.
    class TEXT_OVERLAY : public KrOverlay {
    public:
        explicit TEXT_OVERLAY(const KrFont& source);
        void Draw(Pyxa::Graphics& g) override;
        // The font takes the transparency.
        void SetTransparency(int percent) override;
        // The size from the text, the font and the wrap rectangle.
        void UpdateSize();

        std::string text;
        KrFont font;
        std::int32_t alignment = KrFont::kLeft;
        bool wrapped = false;
        KrRect wrapRect{};
    };

    // Offsets equal to this keep the overlay's current offset from the background.
    static constexpr std::int32_t kKeepOffset = INT32_MIN;
    // The dialog layer before any dialog or the game set it.
    static constexpr std::int32_t kLayerUnset = INT32_MIN;

    KrDxDialog();
    // Children and buttons are not deleted.
    ~KrDxDialog() override;

    // A copy of overlay becomes the background.  The first call makes the
    // dialog cover the screen and adds the background as the first child
    // (a drag handle) at offset (0, 0); it sets the dialog layer to 1 when
    // no one set it yet.  The dialog becomes draggable.
    void SetBackground(const KrOverlay& overlay);
    KrOverlay* Background() const { return background_.get(); }

    void AddChild(KrOverlay* overlay, int x, int y, bool dragHandle, bool inFront = false);
    void RemoveChild(KrOverlay* overlay);
    // The children in the order added.
    std::vector<KrOverlay*> Children() const;
    // Activated at once while the dialog shows.
    void AddButton(KrButton* button, int x = kKeepOffset, int y = kKeepOffset);
    // AddButton at its current offset, and key bound to it.
    void AddButtonWithKey(KrButton* button, int key);
    // Binds key to the first dialog button with that id (nothing when none has it).
    void BindKey(int key, int buttonId);
    // Letter keys below 0x10000 are bound as upper and lower case.
    void BindKeyForButton(KrButton* button, int key);
    // A shown button is unregistered, hidden and disabled; its keys go.
    void RemoveButton(KrButton* button);

    // The font text lines use when they are given none.
    KrFont dialogFont;
    void SetDialogFont(const KrFont& font) { dialogFont.TakeFont(font); }

    // A text line at offset (x, y) from the background, a drag-handle child,
    // in a copy of font (or of the dialog font when font is null).  Nothing
    // is added, and the answer is null, when there is no font: none given
    // and the dialog font has no picture.
    TEXT_OVERLAY* AddText(const KrFont* font, const std::string& text, int x, int y, int alignment = KrFont::kLeft);
    // Centred on the background's middle at offset y.
    TEXT_OVERLAY* AddCenteredText(const std::string& text, int y, const KrFont* font = nullptr);
    // Broken into the rectangle (relative to the background), each line centred.
    TEXT_OVERLAY* AddWrappedText(const std::string& text, const KrRect& rect, const KrFont* font = nullptr);
    // Every line whose text is oldText (letter case counts) takes newText.
    void ReplaceText(const std::string& oldText, const std::string& newText);
    // Every text line leaves the children and goes.
    void DeleteTexts();
    const std::vector<std::unique_ptr<TEXT_OVERLAY>>& Texts() const { return texts_; }

    // The background to (x, y); children and buttons follow at their offsets.
    void Move(int x, int y) override;
    void MoveBy(int dx, int dy);
    // Centred in the rectangle, or on the screen when it is all zero.
    void Center(int left = 0, int top = 0, int right = 0, int bottom = 0);
    void CenterHorizontally(int y);
    // Every offset becomes the overlay's position minus the background's.
    virtual void RecomputeOffsets();
    // The draw overlay and every button go onto layer.
    void SetLayer(int layer);
    // Keeps the background's drawn size inside the screen.
    void KeepOnScreen();

    // Runs the dialog modally until EndDialog; its result.  -1 at once
    // while the framework shuts down.  A fade time (engine updates) fades
    // it in on the 3D display.
    int DoModal(int fadeTime = 0);
    void EndDialog(int result);
    // Once the dialog is fully shown.
    virtual void OnShown() {}

    void Render(Pyxa::Graphics& g) override;
    void HandleKey(int keyCode) override;
    // While the dialog runs, the first of its overlays that is an edit
    // control has the keyboard focus (a dialog forwards its keys to it).
    bool TextField(KrRect* field) const override;
    void Tick() override;
    // Ends the dialog with the button's id; toggle buttons do not end it.
    void OnButtonReleased(EngineButton* button) override;
    void LeftDragStart(int x, int y) override;
    void MouseInput(int x, int y, bool leftHeld, bool rightHeld) override;

    int Result() const { return result_; }
    // The widget the dialog gives the screen back to when it ends (the
    // screen below it, or the dialog it opened over).  A switch of screens
    // while dialogs are open puts the new screen there, under the lowest.
    Pyxa::Widget* WidgetBelow() const { return widgetBelow_; }
    void SetWidgetBelow(Pyxa::Widget* widget) { widgetBelow_ = widget; }
    bool IsDragging() const { return dragging_; }
    int FadeTime() const { return fadeTime_; }
    bool draggable = true;
    bool tickBelow = false;

    // --- Engine-wide
    static std::int32_t DialogLayer();
    static void SetDialogLayer(std::int32_t layer);
    static int ModalDepth();
    // Records the application's pointer overlay; the dialog pointer becomes
    // a copy of it (same tile grid and layer) showing tile 0.
    static void SetDialogPointer(KrTiledOverlay* applicationPointer);

private:
    struct Entry {
        std::int32_t x = 0;
        std::int32_t y = 0;
        KrOverlay* overlay = nullptr;
        bool dragHandle = false;
        std::int32_t opacity = 100;  // percent of the alpha it had when added
    };
    struct Shortcut {
        std::int32_t key;
        KrButton* button;
    };

    Entry MakeEntry(KrOverlay* overlay, int x, int y, bool dragHandle) const;
    void DrawChildren(Pyxa::Graphics& g);
    // Each button and child at fade value percent of its opacity, the background at value.
    void ApplyFade(int value);
    void ActivateButtons();
    void BindOne(int key, KrButton* button);
    bool IsShowing() const { return drawOverlay_.IsShown(); }

    Pyxa::Widget* widgetBelow_ = nullptr;
    std::unique_ptr<KrOverlay> background_;
    bool dragging_ = false;
    std::int32_t lastDragX_ = 0;
    std::int32_t lastDragY_ = 0;
    std::int32_t result_ = -1;
    std::int32_t fadeTime_ = 0;
    bool inLoop_ = false;
    std::vector<Shortcut> shortcuts_;
    std::vector<std::unique_ptr<TEXT_OVERLAY>> texts_;
    std::vector<Entry> children_;
    std::vector<Entry> buttons_;
    KrMbrCallOnDraw<KrDxDialog> drawOverlay_;
};
