#pragma once
// KrEditControl: the engine's single-line text entry.  An overlay (the
// field's own picture) that shows its text in a bitmap font, scrolls it
// horizontally, draws a blinking caret and edits the text from the engine
// key codes its owner forwards (OnKey).
//
// Only printable characters the font can draw are accepted (never a control
// character, so a name typed here cannot carry a line break into a file); a
// full field refuses further characters with the system beep.

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/text/kr_font.h"
#include "foundation/time/tick_count.h"

class KrEditControl : public KrOverlay {
public:
    static constexpr std::uint32_t kBlinkMs = 250;
    // The caret's colour, red in the low byte.
    static constexpr std::uint32_t kCaretColour = 36 | (235 << 8) | (60 << 16);

    KrEditControl();
    ~KrEditControl() override;

    // Copies the font; the field is width x height at the control's position,
    // with a blank picture, and the font is clipped to it.
    void Setup(const KrFont& font, int width, int height);
    // A green caret of that size (both positive), blinking every 250 ms.
    void SetCaretSize(int width, int height);
    void SetCaretEnabled(bool on) { caretEnabled_ = on; }

    void OnKey(int keyCode);
    bool IsCharAllowed(int character) const;
    // Draws the text through g (null: only measures); sets the end of the
    // visible text.
    void Measure(Pyxa::Graphics* g);

    const std::string& GetText() const { return text_; }
    // Replaces the text; the caret and the view go to its start.
    void SetText(const std::string& text);
    void SetMaxLength(int length) { maxLength_ = length; }
    int GetMaxLength() const { return maxLength_; }
    int GetCaretPos() const { return caretPos_; }
    // Within the text; a caret before the view takes the view's start with
    // it, and the view scrolls right to show a caret past its end.
    void SetCaretPos(int pos);
    int GetFirstVisible() const { return firstVisible_; }
    // Within the text; a caret before the new view start moves to it.
    void SetFirstVisible(int first);
    int GetEndOfVisibleText() const { return endVisible_; }
    bool IsOverwriteMode() const { return overwrite_; }
    bool IsCaretVisible() const { return caretVisible_; }
    const KrRect& GetField() const { return field_; }
    KrFont& Font() { return font_; }
    KrOverlay& Caret() { return caret_; }
    // The caret's offset from the control's position.
    KrPoint CaretOffset() const;

    // Answers whether a key (an engine code such as 0x110000 for Ctrl) is
    // held.  Without one the engine application's key state answers.
    using KeyQuery = std::function<bool(int keyCode)>;
    static void SetKeyQuery(KeyQuery query);

    void Draw(Pyxa::Graphics& g) override;
    void OnMove(int dx, int dy) override;

private:
    int Length() const { return static_cast<int>(text_.size()); }
    int FieldWidth() const { return field_.right - field_.left; }
    int FieldHeight() const { return field_.bottom - field_.top; }
    void KeepCaretVisible();
    void ScrollToEnd();
    void Right();
    void Left();
    void Delete(bool toEnd);
    void Home();
    void End();
    void Backspace(int keyCode);
    void Type(char c);

    KrFont font_;
    KrRect field_;
    KrOverlay caret_{kBackLayer};
    KrTickCount blinkTimer_;
    int blinkInterval_ = 0;
    bool caretVisible_ = false;
    bool keyPressed_ = false;
    int caretPos_ = 0;
    int firstVisible_ = 0;
    int endVisible_ = 0;
    int maxLength_ = INT_MAX;
    std::string text_;
    bool caretEnabled_ = false;
    bool overwrite_ = false;
};
