// The text lines of the engine's dialogs.
#include <algorithm>

#include "engine/widgets/dx_dialog.h"

// A line copies its font, so opacity set on one line stays with that line.
KrDxDialog::TEXT_OVERLAY::TEXT_OVERLAY(const KrFont& source) : KrOverlay(kBackLayer), font(source) {}

void KrDxDialog::TEXT_OVERLAY::Draw(Pyxa::Graphics& g) {
    const int x = GetX();
    const int y = GetY();
    // wrapRect is relative to the line's position and is shifted here: {0, 10, 8, 30} at (100, 50)
    // is drawn in (100, 60) to (108, 80).
    if (wrapped)
        font.DrawWrappedCentred(&g, text, wrapRect.left + x, wrapRect.top + y, wrapRect.right + x, wrapRect.bottom + y);
    else
        font.DrawAt(x, y, &g, text, alignment);
}

void KrDxDialog::TEXT_OVERLAY::SetTransparency(int percent) { font.SetTransparency(percent); }

// Call this after changing the text or the wrapping, or the overlay keeps the size of the old
// content.
void KrDxDialog::TEXT_OVERLAY::UpdateSize() {
    if (wrapped)
        SetSourceRect(KrRect{0, 0, wrapRect.right - wrapRect.left, wrapRect.bottom - wrapRect.top});
    else
        SetSourceRect(KrRect{0, 0, font.TextWidth(text), font.GetLineHeight()});
}

KrDxDialog::TEXT_OVERLAY* KrDxDialog::AddText(const KrFont* font, const std::string& text, int x, int y,
                                              int alignment) {
    if (font == nullptr) {
        if (!dialogFont.HasImage()) return nullptr;
        font = &dialogFont;
    }
    auto line = std::make_unique<TEXT_OVERLAY>(*font);
    line->text = text;
    line->alignment = alignment;
    line->UpdateSize();
    // The pointer is taken before the move empties line. texts_ owns the line; children_ refers to
    // it so that it moves with the dialog.
    TEXT_OVERLAY* added = line.get();
    texts_.push_back(std::move(line));
    AddChild(added, x, y, true);
    return added;
}

KrDxDialog::TEXT_OVERLAY* KrDxDialog::AddCenteredText(const std::string& text, int y, const KrFont* font) {
    // Without a background the centre falls on offset 0, so set the background first.
    const int half = background_ ? background_->ScaledWidth() / 2 : 0;
    return AddText(font, text, half, y, KrFont::kCentre);
}

KrDxDialog::TEXT_OVERLAY* KrDxDialog::AddWrappedText(const std::string& text, const KrRect& rect,
                                                     const KrFont* font) {
    TEXT_OVERLAY* line = AddText(font, text, 0, 0, KrFont::kCentre);
    if (line != nullptr) {
        line->wrapped = true;
        line->wrapRect = rect;
        line->UpdateSize();
    }
    return line;
}

void KrDxDialog::ReplaceText(const std::string& oldText, const std::string& newText) {
    for (const std::unique_ptr<TEXT_OVERLAY>& line : texts_) {
        if (line->text != oldText) continue;
        line->text = newText;
        line->UpdateSize();
    }
}

void KrDxDialog::DeleteTexts() {
    // children_ goes first: its entries point at lines that texts_ owns and would dangle once
    // texts_ is cleared. Pointers returned by AddText end here too.
    std::erase_if(children_, [&](const Entry& e) {
        return std::any_of(texts_.begin(), texts_.end(),
                           [&](const std::unique_ptr<TEXT_OVERLAY>& line) { return line.get() == e.overlay; });
    });
    texts_.clear();
}
