// The edit control: measuring, scrolling, the caret and the editing keys.

#include "engine/widgets/edit_control.h"

#include <algorithm>

#include "engine/app/orvex_app.h"
#include "engine/app/system_beep.h"

namespace {

constexpr int kKeyRight = 0x270000;
constexpr int kKeyLeft = 0x250000;
constexpr int kKeyDelete = 0x2E0000;
constexpr int kKeyHome = 0x240000;
constexpr int kKeyEnd = 0x230000;
constexpr int kKeyInsert = 0x2D0000;
constexpr int kKeyCtrl = 0x110000;
constexpr int kKeyShift = 0x100000;
// Ctrl+Backspace: the key-scan form of the character Ctrl+Backspace types
// (0x7F), and the control-character form (0x248) of the window layers that
// type it as the character 8 with Ctrl held; with Shift added, 0x348.
constexpr int kCtrlBackspace = 0x208;
constexpr int kCtrlBackspaceCharacter = 0x248;
constexpr int kCtrlShiftBackspaceCharacter = 0x348;
constexpr int kBackspace = 8;

// One query serves all edit controls. An empty one, the initial state, makes Held ask the
// application.
KrEditControl::KeyQuery& Query() {
    static KrEditControl::KeyQuery query;
    return query;
}

// The installed query, else the engine application's key state.
bool Held(int keyCode) {
    if (Query()) return Query()(keyCode);
    KrOrvexApp* app = KrOrvexApp::Instance();
    return app != nullptr && app->IsKeyDown(keyCode);
}

// Only Backspace is Backspace: the plain code 8, or one of its Ctrl forms
// while Ctrl is held.  The Ctrl forms are also the codes of typed letters
// (U+0208, U+0248), which come without Ctrl; and no other code ending in
// 0x08 is Backspace (Thai U+0E08, Cyrillic U+0408, U+0108 are letters).
bool IsBackspace(int keyCode) {
    if (keyCode == kBackspace) return true;
    const bool ctrlForm = keyCode == kCtrlBackspace || keyCode == kCtrlBackspaceCharacter ||
                          keyCode == kCtrlShiftBackspaceCharacter;
    // A typed U+0208 has the code 0x208 too; with Ctrl up it gives false here, and OnKey then
    // drops it as beyond 0xFF.
    return ctrlForm && Held(kKeyCtrl);
}

}  // namespace

KrEditControl::KrEditControl() : KrOverlay(kBackLayer) {}

KrEditControl::~KrEditControl() = default;

void KrEditControl::SetKeyQuery(KeyQuery query) { Query() = std::move(query); }

void KrEditControl::Setup(const KrFont& font, int width, int height) {
    font_.CopyAttributes(font);
    font_.CopySettings(font);
    // Built from the position at this moment, so set the position first; OnMove shifts the field
    // later.
    field_ = KrRect{GetX(), GetY(), GetX() + width, GetY() + height};
    CreateImage(width, height);
    font_.SetFontClip(field_);
}

void KrEditControl::SetCaretSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    caret_.CreateImage(width, height, true, false);
    caret_.Fill(kCaretColour);
    blinkInterval_ = static_cast<int>(kBlinkMs);
}

bool KrEditControl::IsCharAllowed(int character) const {
    if (character < 0x20 || character == 0x7F || character > 0xFF) return false;
    const char c = static_cast<char>(character);
    return font_.HasCharacter(c) && font_.HasGlyph(static_cast<unsigned char>(c));
}

void KrEditControl::SetText(const std::string& text) {
    text_.clear();
    for (char c : text) {
        // Refused characters are skipped and the rest kept, so a line break between "a" and "b"
        // leaves "ab". The cast keeps codes above 0x7F positive; where char is signed, 0xE9 would
        // arrive as -23 and be refused.
        if (IsCharAllowed(static_cast<unsigned char>(c)) && Length() < maxLength_) text_.push_back(c);
    }
    caretPos_ = firstVisible_ = 0;
    Measure(nullptr);
}

// The view never starts after the caret: every edit at the caret then
// leaves the first visible character inside the text.

void KrEditControl::SetCaretPos(int pos) {
    caretPos_ = std::clamp(pos, 0, Length());
    // KeepCaretVisible scrolls only to the right, so a caret left of the view is handled here.
    if (firstVisible_ > caretPos_) firstVisible_ = caretPos_;
    KeepCaretVisible();
}

void KrEditControl::SetFirstVisible(int first) {
    firstVisible_ = std::clamp(first, 0, Length());
    if (caretPos_ < firstVisible_) caretPos_ = firstVisible_;
    Measure(nullptr);
}

// Callers must bring firstVisible_ within the text first: substr throws when it starts past the
// end. A field lower than one line shows no text, so endVisible_ then equals firstVisible_.
void KrEditControl::Measure(Pyxa::Graphics* g) {
    if (g != nullptr && HasImage()) KrOverlay::Draw(*g);
    int count = 0;
    const int lineHeight = font_.GetLineHeight();
    if (FieldHeight() >= lineHeight) {
        KrTextOptions options;
        options.x = GetX();
        options.y = GetY() + (FieldHeight() - lineHeight) / 2;
        count = font_.DrawText(g, std::string_view(text_).substr(static_cast<std::size_t>(firstVisible_)), options);
    }
    endVisible_ = firstVisible_ + count;
}

KrPoint KrEditControl::CaretOffset() const {
    const int from = std::min(firstVisible_, caretPos_);
    const int x = font_.TextWidth(
        std::string_view(text_).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(caretPos_ - from)));
    const int w = caret_.GetImageWidth();
    const int h = caret_.GetImageHeight();
    // An upright caret is centred in the field; a flat one rests on the bottom of the text line.
    // With field height 30 and line height 10, a 2 x 12 caret gets y = 9 and an 8 x 2 caret 20 - 2
    // = 18.
    const int y = h > w ? (FieldHeight() - h) / 2 : (font_.GetLineHeight() + FieldHeight()) / 2 - h;
    return KrPoint{x, y};
}

// Drops characters from the left until the caret's right edge fits. Stopping at the caret ends the
// loop even if the caret is wider than the field.
void KrEditControl::KeepCaretVisible() {
    while (firstVisible_ < caretPos_ && FieldWidth() < CaretOffset().x + caret_.GetImageWidth()) ++firstVisible_;
    Measure(nullptr);
}

void KrEditControl::ScrollToEnd() {
    // Starts with nothing shown and walks back until the text overflows, then undoes the last
    // step. With five characters 3 wide in a field of 10, three take 9 and four take 12, so the
    // view starts at 2.
    firstVisible_ = endVisible_;
    while (firstVisible_ > 0) {
        --firstVisible_;
        const std::string_view shown = std::string_view(text_).substr(
            static_cast<std::size_t>(firstVisible_), static_cast<std::size_t>(endVisible_ - firstVisible_));
        if (font_.TextWidth(shown) > FieldWidth()) {
            ++firstVisible_;
            break;
        }
    }
}

// --- Keys

void KrEditControl::OnKey(int keyCode) {
    keyPressed_ = true;
    if (IsBackspace(keyCode)) {
        Backspace(keyCode);
        return;
    }
    switch (keyCode) {
        case kKeyRight: Right(); return;
        case kKeyLeft: Left(); return;
        case kKeyDelete: Delete(Held(kKeyCtrl)); return;
        case kKeyHome: Home(); return;
        case kKeyEnd: End(); return;
        case kKeyInsert: overwrite_ = !overwrite_; return;
        default: break;
    }
    if (keyCode >= 0 && keyCode <= 0xFF && IsCharAllowed(keyCode)) Type(static_cast<char>(keyCode));
}

void KrEditControl::Right() {
    if (caretPos_ >= Length()) return;
    if (caretPos_ == endVisible_ - 1) {
        ++caretPos_;
        // Scrolls until one more character shows. One step may not do, as a narrow character
        // leaving on the left can make too little room for a wide one on the right.
        const int shownEnd = endVisible_;
        while (endVisible_ < Length() && endVisible_ <= shownEnd && firstVisible_ < caretPos_) {
            ++firstVisible_;
            Measure(nullptr);
        }
    } else {
        ++caretPos_;
    }
    KeepCaretVisible();
}

void KrEditControl::Left() {
    if (caretPos_ == firstVisible_ && firstVisible_ > 0) {
        --caretPos_;
        --firstVisible_;
        Measure(nullptr);
    } else if (caretPos_ > 0) {
        --caretPos_;
    }
}

void KrEditControl::Delete(bool toEnd) {
    if (caretPos_ >= endVisible_ || text_.empty()) return;
    text_.erase(static_cast<std::size_t>(caretPos_), toEnd ? std::string::npos : 1);
    Measure(nullptr);
    KeepCaretVisible();
}

void KrEditControl::Home() {
    caretPos_ = firstVisible_ = 0;
    Measure(nullptr);
}

void KrEditControl::End() {
    // ScrollToEnd works back from endVisible_, so it must hold the text's end beforehand.
    // KeepCaretVisible then makes room for the caret when the text alone fills the field.
    caretPos_ = endVisible_ = Length();
    ScrollToEnd();
    Measure(nullptr);
    KeepCaretVisible();
}

void KrEditControl::Backspace(int keyCode) {
    if (caretPos_ == 0) return;
    // Ctrl erases all before the caret, but 0x348, or 8 with Shift also held, falls through to the
    // single step.
    if (keyCode == kCtrlBackspace || keyCode == kCtrlBackspaceCharacter ||
        (keyCode == kBackspace && Held(kKeyCtrl) && !Held(kKeyShift))) {
        text_.erase(0, static_cast<std::size_t>(caretPos_));
        // Home resets firstVisible_ before measuring; the old value may lie past the end of the
        // shortened text.
        Home();
        return;
    }
    Left();
    Delete(false);
}

void KrEditControl::Type(char c) {
    // Overwriting inside a full text adds no length, so it is refused only at the limit: with a
    // maximum of 4, position 2 is accepted and 4 is not.
    const bool full = overwrite_ ? caretPos_ >= maxLength_ : Length() >= maxLength_;
    if (full) {
        KrSystemBeep();
        return;
    }
    if (!overwrite_) {
        text_.insert(text_.begin() + caretPos_, c);
    } else if (caretPos_ < Length()) {
        text_[static_cast<std::size_t>(caretPos_)] = c;
    } else {
        text_.push_back(c);
    }
    // Right compares the caret with endVisible_, which must take the new character into account
    // first.
    Measure(nullptr);
    Right();
}

// --- Drawing and moving

void KrEditControl::Draw(Pyxa::Graphics& g) {
    if (!font_.HasImage() && !HasImage()) return;
    const bool caretShown = caretEnabled_ && caret_.HasImage();
    if (caretShown) {
        if (keyPressed_) {
            caretVisible_ = true;
            // The restart keeps the caret lit for a full interval after a key.
            blinkTimer_.Restart();
            keyPressed_ = false;
        } else if (blinkTimer_.IntervalElapsed(static_cast<std::uint32_t>(blinkInterval_))) {
            caretVisible_ = !caretVisible_;
        }
    }
    // Picture and text come first, so that the caret is drawn on top.
    Measure(&g);
    if (caretShown && caretVisible_) {
        const KrPoint offset = CaretOffset();
        caret_.SetPos(GetX() + offset.x, GetY() + offset.y);
        caret_.Draw(g);
    }
}

void KrEditControl::OnMove(int dx, int dy) {
    // The clip must move with the field, or text at the new position would be cut by the old
    // rectangle.
    field_ = KrRect{field_.left + dx, field_.top + dy, field_.right + dx, field_.bottom + dy};
    if (font_.HasImage()) font_.SetFontClip(field_);
}
