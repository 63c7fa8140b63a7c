/*
 * Runs a message box inside the game window: it builds buttons from the mode, measures and draws
 * the text, follows the pointer while dragged and turns button releases into a result. The manager
 * holds the buttons beside the dialog, so attaching, detaching, restacking and resizing must each
 * be passed on to them. MeasureHeight and Draw add up the text heights separately and must change
 * together. RunUntilResult enters the application's loop, during which the dialog may be deleted;
 * a chain of stack records then carries the result out.
 */
#include "framework/app/dialog.h"

#include "framework/app/pyxa_app_base.h"
#include "framework/app/widget_host.h"
#include "framework/app/widget_manager.h"
#include "framework/assets/sys_font.h"
#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"

namespace Pyxa {

namespace {

constexpr const char* kTextFace = "Arial Unicode MS";
constexpr int kHeaderPointSize = 14;
constexpr int kLinesPointSize = 12;
// Cursor numbers of the application: the arrow and the open hand.
constexpr int kArrowCursor = 0;
constexpr int kOpenHandCursor = 2;
// How far the dialog may be dragged past each edge of the screen, and how
// far inside the dialog the held point stays.
constexpr int kDragMargin = 8;

const Rgba kDefaultColours[] = {
    Rgba(255, 255, 255),  // header
    Rgba(255, 255, 0),    // body
    Rgba(255, 255, 255),  // footer
    Rgba(0, 0, 0),        // button labels
    Rgba(0, 0, 0),        // button labels under the pointer
    Rgba(80, 80, 80),     // frame background
    Rgba(255, 255, 255),  // frame outline
};
constexpr int kColourCount = 7;
const Rgba kShadow(0, 0, 0, 128);

}  // namespace

Dialog::Dialog(int dialogId, bool modal, const std::wstring& headerText, const std::wstring& linesText,
               const std::wstring& footerText, int mode)
    : header(headerText), footer(footerText), lines(linesText), buttonMode(mode), id(dialogId), isModal(modal) {
    if (PyxaAppBase* app = PyxaAppBase::Instance()) listener = app;
    translucent = true;
    transparentAreas = true;
    overlayLevel = 1;

    auto makeButton = [this](int buttonId, const std::wstring& text) {
        auto button = std::make_unique<DialogButton>(buttonId, this);
        button->label = text;
        return button;
    };
    // Any other mode leaves both pointers null, which means no layout and no added height. A no
    // button is made only alongside a yes button, so LayOutButtons and MeasureHeight test
    // yesButton first.
    switch (buttonMode) {
        case kYesNoButtons:
            yesButton = makeButton(kYesButtonId, L"YES");
            noButton = makeButton(kNoButtonId, L"NO");
            break;
        case kOkCancelButtons:
            yesButton = makeButton(kYesButtonId, L"OK");
            noButton = makeButton(kNoButtonId, L"CANCEL");
            break;
        case kFooterButton:
            yesButton = makeButton(kYesButtonId, footer);
            break;
        default:
            break;
    }
    // Through SetColor, so the buttons take their label colours from the table.
    for (int i = 0; i < kColourCount; ++i) SetColor(i, kDefaultColours[i]);
}

Dialog::~Dialog() {
    // Each RunUntilResult still waiting on this dialog has one record on its own stack. Nested
    // runs chain them, so all are marked, and the result is copied because the member is gone once
    // the loop returns.
    for (RunWatch* watch = runWatch_; watch != nullptr; watch = watch->outer) {
        watch->deleted = true;
        watch->result = result;
    }
    // Leaves the tree while still whole, so its buttons leave with it.
    if (parent != nullptr) parent->RemoveWidget(this);
}

// --- Tree membership --------------------------------------------------------

void Dialog::OnAttached(WidgetManager* m) {
    Widget::OnAttached(m);
    if (yesButton) m->AddWidget(yesButton.get());
    if (noButton) m->AddWidget(noButton.get());
}

void Dialog::OnDetached(WidgetManager* m) {
    Widget::OnDetached(m);
    if (yesButton) m->RemoveWidget(yesButton.get());
    if (noButton) m->RemoveWidget(noButton.get());
}

void Dialog::OnZOrderChanged() {
    if (manager == nullptr) return;
    if (yesButton) manager->PlaceAbove(yesButton.get(), this);
    if (noButton) manager->PlaceAbove(noButton.get(), this);
}

void Dialog::SetColor(int index, const Rgba& c) {
    Widget::SetColor(index, c);
    // Only the two label colours are passed on: index 4 becomes kLabelOverColour, while index 5
    // gives -1 and stays in the dialog's own table.
    const int buttonIndex = index == kButtonLabelColour      ? ButtonWidget::kLabelColour
                            : index == kButtonLabelOverColour ? ButtonWidget::kLabelOverColour
                                                              : -1;
    if (buttonIndex < 0) return;
    if (yesButton) yesButton->SetColor(buttonIndex, c);
    if (noButton) noButton->SetColor(buttonIndex, c);
}

// --- Layout -----------------------------------------------------------------

void Dialog::Resize(int newX, int newY, int w, int h) {
    Widget::Resize(newX, newY, w, h);
    LayOutButtons();
}

void Dialog::LayOutButtons() {
    if (!yesButton) return;
    const Insets& bg = backgroundInsets;
    const Insets& content = contentInsets;
    const int top = y + height - content.bottom - bg.bottom - buttonHeight;
    const int left = x + bg.left + content.left;
    if (noButton) {
        // With width 300, content insets of 24, no background insets or side padding and a spacing
        // of 8, each button gets (300 - 48 - 8) / 2 = 122 pixels: 24 to 146 and 154 to 276 from
        // the dialog's left edge. An odd remainder leaves one pixel free on the right.
        const int bw =
            (width - 2 * buttonSidePadding - content.right - bg.right - bg.left - content.left - buttonSpacing) / 2;
        yesButton->Resize(left + buttonSidePadding, top, bw, buttonHeight);
        noButton->Resize(yesButton->x + bw + buttonSpacing, top, bw, buttonHeight);
    } else {
        yesButton->Resize(left, top, width - content.right - bg.right - bg.left - content.left, buttonHeight);
    }
}

void Dialog::EnsureFonts() {
    if (!headerFont) headerFont = std::make_unique<SysFont>(kTextFace, nullptr, kHeaderPointSize, SysFont::kAnsiCharSet);
    if (!linesFont) linesFont = std::make_unique<SysFont>(kTextFace, nullptr, kLinesPointSize, SysFont::kAnsiCharSet);
}

// Adds the insets and the parts present, with a gap before a part only when something stands above
// it. With content insets of 24, no background insets, no text and a button 24 high this gives 48
// + 24 + 8 = 80.
int Dialog::MeasureHeight(int atWidth) {
    EnsureFonts();
    const Insets& bg = backgroundInsets;
    const Insets& content = contentInsets;
    int h = content.bottom + content.top + bg.bottom + bg.top;
    bool placed = false;
    if (!header.empty()) {
        h += headerFont->GetHeight() - headerFont->GetAscentPadding();
        placed = true;
    }
    if (!lines.empty()) {
        if (placed) h += headerSpacing;
        Graphics measure(nullptr);
        measure.SetFont(linesFont.get());
        // The 4 pixels are the 2 that the text box in Draw leaves free on each side; another width
        // here could wrap the body into a different number of lines.
        const int wrapWidth = atWidth - content.right - content.left - bg.right - bg.left - 4;
        h += WrappedTextHeight(measure, wrapWidth, lines, linesFont->GetLineSpacing() + lineSpacingOffset);
        placed = true;
    }
    if (!footer.empty() && buttonMode != kFooterButton) {
        if (placed) h += 8;
        h += headerFont->GetLineSpacing();
        placed = true;
    }
    if (yesButton) {
        if (placed) h += 8;
        h += buttonHeight + 8;
    }
    return h;
}

// --- Drawing ----------------------------------------------------------------

void Dialog::Update() {
    Widget::Update();
}

void Dialog::Draw(Graphics& g) {
    EnsureFonts();
    const Insets& bg = backgroundInsets;
    const Insets& content = contentInsets;
    const Rect background(bg.left, bg.top, width - bg.right - bg.left, height - bg.bottom - bg.top);
    if (componentImage != nullptr) {
        g.DrawImageFrame(componentImage, background);
    } else {
        g.SetColor(GetColor(kOutlineColour, kDefaultColours[kOutlineColour]));
        g.DrawRect(12, 12, width - 25, height - 25);
        g.SetColor(GetColor(kBackgroundColour, kDefaultColours[kBackgroundColour]));
        g.FillRect(13, 13, width - 26, height - 26);
        g.SetColor(kShadow);
        // The right strip ends at height - 12, where the bottom strip begins, so the translucent
        // shadow is not laid twice over the corner.
        g.FillRect(width - 12, 24, 12, height - 36);
        g.FillRect(24, height - 12, width - 24, 12);
    }

    int textY = content.top + bg.top;
    if (!header.empty()) {
        // The header is placed by its baseline: textY goes down by the ascent first and by the
        // rest of the line afterwards. Together that is the GetHeight minus GetAscentPadding
        // counted in MeasureHeight.
        textY += headerFont->GetAscent() - headerFont->GetAscentPadding();
        g.SetFont(headerFont.get());
        g.SetColor(GetColor(kHeaderColour, kDefaultColours[kHeaderColour]));
        DrawTextCentered(g, textY, header);
        textY += headerFont->GetHeight() - headerFont->GetAscent() + headerSpacing;
    }

    g.SetFont(linesFont.get());
    g.SetColor(GetColor(kLinesColour, kDefaultColours[kLinesColour]));
    const Rect box(bg.left + content.left + 2, textY, width - content.right - bg.right - bg.left - content.left - 4,
                   0);
    textY += DrawWrappedText(g, box, lines, linesFont->GetLineSpacing() + lineSpacingOffset, linesJustification);

    if (!footer.empty() && buttonMode != kFooterButton) {
        textY += headerFont->GetLineSpacing() + 8;
        g.SetFont(headerFont.get());
        g.SetColor(GetColor(kFooterColour, kDefaultColours[kFooterColour]));
        DrawTextCentered(g, textY, footer);
    }
}

// --- Dragging ---------------------------------------------------------------

void Dialog::MouseDown(int mx, int my, int, int clickCount) {
    // A double click does not start a drag.
    if (clickCount != 1) return;
    if (manager != nullptr && manager->app != nullptr) manager->app->SetCursor(kOpenHandCursor);
    dragging = true;
    dragAnchorX = mx;
    dragAnchorY = my;
}

void Dialog::MouseDrag(int mx, int my) {
    if (!dragging || manager == nullptr) return;
    // At most kDragMargin pixels past each edge of the screen.
    int newX = x - dragAnchorX + mx;
    // The pointer comes in local coordinates, so its distance from the anchor is how far to move.
    // With x 0, anchor 50 and mx 20 the wanted -30 is held at -8; in a manager 640 wide a dialog
    // of 300 stops at 348.
    if (newX < -kDragMargin) {
        newX = -kDragMargin;
    } else if (newX + width > manager->width + kDragMargin) {
        newX = manager->width - width + kDragMargin;
    }
    int newY = y - dragAnchorY + my;
    if (newY < -kDragMargin) {
        newY = -kDragMargin;
    } else if (newY + height > manager->height + kDragMargin) {
        newY = manager->height - height + kDragMargin;
    }
    // The held point follows the pointer where the dialog could not, yet
    // stays kDragMargin pixels inside the dialog.
    auto clampAnchor = [](int anchor, int size) {
        if (anchor < kDragMargin) return kDragMargin;
        if (anchor > size - kDragMargin - 1) return size - kDragMargin - 1;
        return anchor;
    };
    // Must come before Move, while x and y are still the old position. With x 0, mx 20 and newX
    // held at -8 the anchor becomes 20 - (-8 - 0) = 28; where newX was not limited, the sum gives
    // the old anchor back.
    dragAnchorX = clampAnchor(mx - (newX - x), width);
    dragAnchorY = clampAnchor(my - (newY - y), height);
    Move(newX, newY);
}

void Dialog::MouseUp(int, int, int, int) {
    // A release that ends no drag, such as the one after a double click, leaves the cursor alone.
    if (!dragging) return;
    if (manager != nullptr && manager->app != nullptr) manager->app->SetCursor(kArrowCursor);
    dragging = false;
}

// --- Buttons and results ----------------------------------------------------

void Dialog::OnButtonPressed(int buttonId) {
    if (buttonId != kYesButtonId && buttonId != kNoButtonId) return;
    if (listener != nullptr) listener->OnDialogButtonPressed(id, buttonId);
}

void Dialog::OnButtonReleased(int buttonId) {
    if (buttonId != kYesButtonId && buttonId != kNoButtonId) return;
    // Stored before the listener is told, because the listener may delete the dialog, and the
    // destructor then hands this value to a waiting RunUntilResult. Touch no member after that
    // call.
    result = buttonId;
    if (listener != nullptr) listener->OnDialogButtonReleased(id, buttonId);
}

void Dialog::SetButtonFont(Font& f) {
    if (yesButton) yesButton->SetFont(f);
    if (noButton) noButton->SetFont(f);
}

void Dialog::SetHeaderFont(Font& f) {
    // The dialog owns the clone; f stays with the caller. A different font can change what
    // MeasureHeight returns.
    headerFont.reset(f.Clone());
}

void Dialog::SetLinesFont(Font& f) {
    linesFont.reset(f.Clone());
}

bool Dialog::IsModal() {
    return isModal;
}

int Dialog::RunUntilResult(bool closeWhenDone) {
    PyxaAppBase* app = PyxaAppBase::Instance();
    if (app == nullptr) return result;
    // Copied to the stack, since the member may be gone when the loop returns.
    const int dialogId = id;
    RunWatch watch;
    watch.outer = runWatch_;
    runWatch_ = &watch;
    app->RunMainLoop(dialogId);
    if (watch.deleted) return watch.result;  // nothing of the dialog is left to touch
    // Unlinks the record before it goes out of scope; left in the chain, it would make the
    // destructor write to a dead stack frame.
    runWatch_ = watch.outer;
    // A dialog that was closed, or replaced under its id, is not closed again.
    if (closeWhenDone && app->FindDialog(dialogId) == this) app->CloseDialog(dialogId);
    return result;
}

}  // namespace Pyxa
