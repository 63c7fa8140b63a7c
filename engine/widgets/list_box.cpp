// The list box: items, selection, scrolling, drawing, keys and the mouse.

#include "engine/widgets/list_box.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/app/unique_id.h"
#include "platform/input_time.h"

namespace {

// Kept apart from -1, HitTestRow's answer for a miss, so that after a reset even a miss differs
// from lastClicked_.
constexpr int kNoClick = -2;

// Copies the font's picture, metrics and settings.
void CopyFont(KrFont& to, const KrFont& from) {
    to.CopyAttributes(from);
    to.CopySettings(from);
}

// Right and bottom edges lie outside: a rectangle from 10 to 20 holds 10 to 19.
bool Contains(const KrRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Holds a flag for the length of a scope.
class Hold {
public:
    explicit Hold(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag rather than restoring it, so holds on one flag must not nest; SetSelection
    // and OnMouse test their flag and leave before a second hold could start.
    ~Hold() { flag_ = false; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    bool& flag_;
};

}  // namespace

KrDXListBox::KrDXListBox() : KrOverlay(kBackLayer) {
    static const bool registered = [] {
        AddUniqueId(kSelectionChanged);
        AddUniqueId(kItemActivated);
        return true;
    }();
    (void)registered;
    lastClicked_ = kNoClick;
}

KrDXListBox::~KrDXListBox() = default;

void KrDXListBox::ClipFonts() {
    // The clip is a screen rectangle, so it has to be set again whenever the box moves or a font
    // is copied over.
    for (KrFont& f : fonts_) f.SetFontClip(GetRect());
}

void KrDXListBox::Init(const KrFont* font, const KrOverlay& background) {
    if (font != nullptr) {
        for (KrFont& f : fonts_) CopyFont(f, *font);
    }
    CopyAttributes(background);
    ClipFonts();
    initialised_ = true;
}

bool KrDXListBox::SetFonts(const KrFont& normal, const KrFont& selected, const KrFont& disabled) {
    // Row spacing and hit testing measure with the normal font alone, so the other two must share
    // its line height.
    if (normal.GetLineHeight() != selected.GetLineHeight() || normal.GetLineHeight() != disabled.GetLineHeight())
        return false;
    CopyFont(fonts_[kNormal], normal);
    CopyFont(fonts_[kSelected], selected);
    CopyFont(fonts_[kDisabled], disabled);
    ClipFonts();
    return true;
}

void KrDXListBox::SetAlternateFont(const KrFont& font) {
    CopyFont(fonts_[kAlternate], font);
    ClipFonts();
}

void KrDXListBox::AttachScrollThumb(int x, int bottom) {
    KrOverlay picture(kBackLayer);
    picture.LoadImage(kThumbPicture);
    AttachScrollThumb(x, bottom, picture);
}

void KrDXListBox::AttachScrollThumb(int x, int bottom, const KrOverlay& picture) {
    // The list keeps its own copy, so the picture passed in may go away afterwards, as the local
    // one in the other overload does.
    thumb_ = std::make_unique<KrOverlay>(picture);
    thumbX_ = x;
    thumbTop_ = kThumbTop;
    thumbBottom_ = bottom;
    UpdateScrollThumb();
}

// --- Items and selection

void KrDXListBox::AddItem(const std::string& text, bool select, bool alternate) {
    Item item;
    item.text = text;
    item.alternate = alternate;
    items_.push_back(std::move(item));
    UpdateLayout();
    UpdateScrollThumb();
    if (select) {
        Select(GetItemCount() - 1);
        EnsureSelectedVisible();
    }
}

void KrDXListBox::RemoveItem(int index) {
    if (index < 0 || index >= GetItemCount()) return;
    items_.erase(items_.begin() + index);
    // lastClicked_ must go on naming the same item: removing item 2 turns 5 into 4. Removing the
    // clicked item itself forgets it, so the item moving up does not inherit half a double click.
    if (lastClicked_ == index) {
        lastClicked_ = kNoClick;
    } else if (lastClicked_ > index) {
        --lastClicked_;
    }
    if (AllFit()) {
        first_ = 0;
    } else if (first_ + rows_ > GetItemCount() && first_ > 0) {
        // One removal leaves at most one empty row. With 10 items, 4 rows and first_ 6, 9 items
        // remain, 6 + 4 > 9, and first_ becomes 5.
        --first_;
    }
    UpdateLayout();
    UpdateScrollThumb();
}

bool KrDXListBox::IsItemAlternate(int index) const {
    return index >= 0 && index < GetItemCount() && items_[static_cast<std::size_t>(index)].alternate;
}

std::string KrDXListBox::GetItemText(int index) const {
    if (index < 0 || index >= GetItemCount()) return std::string();
    return items_[static_cast<std::size_t>(index)].text;
}

void KrDXListBox::SetItemEnabled(int index, bool enabled) {
    if (index >= 0 && index < GetItemCount()) items_[static_cast<std::size_t>(index)].enabled = enabled;
}

int KrDXListBox::GetSelectedIndex() const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].selected) return static_cast<int>(i);
    }
    return -1;
}

bool KrDXListBox::SetSelection(int index) {
    if (announcing_) return false;
    const bool inRange = index >= 0 && index < GetItemCount();
    // Read before the flags are cleared; afterwards a repeated selection would look new and be
    // announced again.
    const bool was = inRange && items_[static_cast<std::size_t>(index)].selected;
    for (Item& item : items_) item.selected = false;
    if (!inRange) return false;
    items_[static_cast<std::size_t>(index)].selected = true;
    return !was;
}

bool KrDXListBox::Select(int index) {
    if (!SetSelection(index)) return false;
    Hold hold(announcing_);
    Notify(kSelectionChanged);
    return true;
}

void KrDXListBox::ClearSelection() {
    for (Item& item : items_) item.selected = false;
    lastClicked_ = kNoClick;
}

// --- Scrolling and layout

int KrDXListBox::MaxFirst() const { return std::max(0, GetItemCount() - rows_); }

void KrDXListBox::EnsureSelectedVisible() {
    const int selected = GetSelectedIndex();
    if (selected < 0) return;
    while (selected < first_) {
        // A step that the clamp stops leaves first_ as it was; the test below then ends the loop.
        const int before = first_;
        ScrollUp();
        if (first_ == before) break;
    }
    while (selected > first_ + rows_ - 1) {
        const int before = first_;
        ScrollDown();
        if (first_ == before) break;
    }
}

void KrDXListBox::ScrollUp() {
    first_ = std::clamp(first_ - 1, 0, MaxFirst());
    UpdateLayout();
    UpdateScrollThumb();
}

void KrDXListBox::ScrollDown() {
    first_ = std::clamp(first_ + 1, 0, MaxFirst());
    UpdateLayout();
    UpdateScrollThumb();
}

void KrDXListBox::UpdateLayout() {
    if (items_.empty()) return;
    last_ = std::min(first_ + rows_ - 1, GetItemCount() - 1);
    // Spacing 0 stands for not chosen yet. It is worked out once, when more than one row is in
    // use, so that the last row ends at the lower inset: height 100, inset 5, line height 18 and 5
    // rows give (100 - 10 - 18) / 4 = 18. rows_ > 1 keeps the divisor above zero.
    if (first_ != last_ && rowSpacing_ == 0 && rows_ > 1) {
        rowSpacing_ = (ScaledHeight() - 2 * insetY_ - fonts_[kNormal].GetLineHeight()) / (rows_ - 1);
    }
}

void KrDXListBox::UpdateScrollThumb() {
    if (!thumb_) return;
    if (AllFit()) {
        thumb_->SetPos(thumbX_, thumbTop_);
        return;
    }
    const int n = GetItemCount() - rows_;
    // n is above zero because the AllFit case has returned. Between stops 10 and 110 with n = 10,
    // first_ 3 puts the thumb at 10 + 100 x 3 / 10 = 40.
    thumb_->SetPos(thumbX_, thumbTop_ + (thumbBottom_ - thumbTop_) * first_ / n);
}

// The reverse of UpdateScrollThumb: tries each possible first row and takes the one whose thumb
// place is nearest. With stops 10 and 110 and n = 10, y = 44 gives row 3, and the tie at 45 also
// goes to the lower row. The thumb is not snapped to that place, so it stays with the mouse.
void KrDXListBox::FollowThumb() {
    if (!thumb_ || AllFit()) return;
    const int n = GetItemCount() - rows_;
    const int y = thumb_->GetY();
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i <= n; ++i) {
        const int distance = std::abs(thumbTop_ + i * (thumbBottom_ - thumbTop_) / n - y);
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    first_ = best;
    UpdateLayout();
}

KrPoint KrDXListBox::RowPosition(int i) const {
    return KrPoint{GetX() + insetX_, GetY() + (i - first_) * rowSpacing_ + insetY_};
}

// --- Drawing

void KrDXListBox::Draw(Pyxa::Graphics& g) {
    KrOverlay::Draw(g);
    if (!items_.empty()) {
        for (int i = first_; i <= last_ && i < GetItemCount(); ++i) {
            const Item& item = items_[static_cast<std::size_t>(i)];
            // Selected wins over disabled, and disabled over alternate.
            KrFont& font = item.selected ? fonts_[kSelected]
                           : item.enabled ? fonts_[item.alternate ? kAlternate : kNormal]
                                          : fonts_[kDisabled];
            const KrPoint p = RowPosition(i);
            if (item.selected) {
                if (selectedPicture_.HasImage()) {
                    selectedPicture_.SetPos(p.x + selectedOffsetX_, p.y + selectedOffsetY_);
                    selectedPicture_.Draw(g);
                }
            } else if (rowPicture_.HasImage()) {
                rowPicture_.SetPos(p.x + rowOffsetX_, p.y + rowOffsetY_);
                rowPicture_.Draw(g);
            }
            font.DrawAt(p.x, p.y, &g, item.text, KrFont::kLeft);
        }
    }
    if (thumb_ && !thumb_->IsShown() && !AllFit()) thumb_->Draw(g);
}

void KrDXListBox::SetEnabledParts(bool on) {
    for (KrFont& f : fonts_) on ? f.Enable() : f.Disable();
    if (thumb_) on ? thumb_->Enable() : thumb_->Disable();
    for (KrOverlay* picture : {&selectedPicture_, &rowPicture_}) {
        if (picture->HasImage()) on ? picture->Enable() : picture->Disable();
    }
}

void KrDXListBox::Enable() {
    KrOverlay::Enable();
    SetEnabledParts(true);
}

void KrDXListBox::Disable() {
    KrOverlay::Disable();
    SetEnabledParts(false);
}

void KrDXListBox::OnMove(int dx, int dy) {
    if (thumb_) thumb_->MoveBy(dx, dy);
    // The stops are screen positions; left behind, they would send the thumb back to the old place
    // at the next scroll. The row pictures need no move because Draw places them each time.
    thumbX_ += dx;
    thumbTop_ += dy;
    thumbBottom_ += dy;
    ClipFonts();
}

void KrDXListBox::SetTransparency(int percent) {
    if (percent < 0 || percent > 100) return;
    KrOverlay::SetTransparency(percent);
    for (KrFont& f : fonts_) f.SetTransparency(percent);
}

// --- Input

void KrDXListBox::OnKey(int keyCode) {
    const int count = GetItemCount();
    const int selected = GetSelectedIndex();
    switch (keyCode) {
        case 0x260000:  // Up
            if (selected > 0) Select(selected - 1);
            EnsureSelectedVisible();
            break;
        case 0x280000:  // Down
            // With nothing selected, selected is -1, so Down picks item 0 and Up selects nothing;
            // in an empty list -1 < -1 fails.
            if (selected < count - 1) Select(selected + 1);
            EnsureSelectedVisible();
            break;
        case 0x240000:  // Home
            if (count > 0) {
                Select(0);
                EnsureSelectedVisible();
            }
            break;
        case 0x230000:  // End
            if (count > 0) {
                Select(count - 1);
                EnsureSelectedVisible();
            }
            break;
        case 0x210000:  // Page Up
            // Paging moves the view and leaves the selection alone.
            if (count > 0 && first_ > 0) {
                for (int n = std::min(rows_, first_); n > 0; --n) ScrollUp();
            }
            break;
        case 0x220000:  // Page Down
            if (count > 0 && first_ + rows_ < count) {
                for (int n = rows_; n > 0; --n) ScrollDown();
            }
            break;
        default:
            break;
    }
}

bool KrDXListBox::OverThumb(int x, int y) const {
    return thumb_ && !AllFit() && Contains(thumb_->GetRect(), x, y);
}

// Changes the selection without announcing it; OnMouse does that. Both ends of a row count, so
// with rows at 20 and 32 and line height 12, y = 32 goes to the upper row, which is found first. A
// disabled row counts as a miss.
int KrDXListBox::HitTestRow(int y) {
    const int before = GetSelectedIndex();
    for (Item& item : items_) item.selected = false;
    const int lineHeight = fonts_[kNormal].GetLineHeight();
    for (int i = first_; i <= last_ && i < GetItemCount(); ++i) {
        const int top = RowPosition(i).y;
        if (y >= top && y <= top + lineHeight && items_[static_cast<std::size_t>(i)].enabled) {
            items_[static_cast<std::size_t>(i)].selected = true;
            return i;
        }
    }
    if (before >= 0) items_[static_cast<std::size_t>(before)].selected = true;
    return -1;
}

void KrDXListBox::OnMouse(int x, int y, bool leftDown) {
    // A listener that passes mouse input back in while being told of a click is turned away here.
    if (inMouse_ || items_.empty()) return;
    Hold hold(inMouse_);
    if (!leftDown) {
        const bool wasPressed = pressed_;
        pressed_ = false;
        // A click counts on release, and only if the press was taken too and did not start a drag.
        if (wasPressed && !dragging_ && Contains(GetRect(), x, y)) {
            const int hit = HitTestRow(y);
            // From when the player clicked: a busy update takes both clicks at once.
            const std::uint32_t ago = platform::InputAge();
            if (hit != lastClicked_) {
                lastClicked_ = hit;
                Notify(kSelectionChanged);
                clickTimer_.Restart(ago);
            } else if (hit >= 0 && clickTimer_.ElapsedAt(ago) < kDoubleClickMs) {
                // Two misses in a row do not get here, since hit must be a real row.
                Notify(kItemActivated);
            }
        }
        dragging_ = false;
        return;
    }
    if (dragging_) {
        const int thumbY = y + grabOffset_;
        // Places beyond the stops are ignored, so the thumb and the list stay where they last
        // were.
        if (!AllFit() && thumbY >= thumbTop_ && thumbY <= thumbBottom_ - 1) {
            thumb_->SetPos(thumb_->GetX(), thumbY);
            FollowThumb();
        }
        return;
    }
    const bool overThumb = OverThumb(x, y);
    if ((Contains(GetRect(), x, y) || overThumb) && !pressed_) {
        pressed_ = true;
        if (overThumb) {
            // Keeps the grabbed point under the mouse: a thumb at 40 pressed at 46 gives -6, so a
            // mouse at 66 puts it at 60.
            grabOffset_ = thumb_->GetY() - y;
            dragging_ = true;
        }
    }
}
