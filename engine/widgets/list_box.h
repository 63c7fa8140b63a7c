#pragma once
// KrDXListBox: the engine's list box.  An overlay (its background picture)
// that draws a vertical list of text items, a row picture under each row and
// a highlight picture under the selected one, scrolls when there are more
// items than visible rows and may have a draggable scroll thumb.  The owning
// dialog forwards keys and mouse input to it (OnKey, OnMouse).
//
// Listeners hear kSelectionChanged when the selection changes and
// kItemActivated when an item is clicked a second time within 300 ms.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/kr_font.h"
#include "foundation/time/tick_count.h"

class KrDXListBox : public KrOverlay {
public:
    static constexpr int kSelectionChanged = 43707;
    static constexpr int kItemActivated = 43708;
    static constexpr std::uint32_t kDoubleClickMs = 300;
    // The picture every list's scroll thumb shows, and its top stop.
    static constexpr const char* kThumbPicture = "UI/dialogbox_art/intro/choose_player/glorp_slider.png";
    static constexpr int kThumbTop = 10;

    enum FontRole { kNormal = 0, kSelected = 1, kDisabled = 2, kAlternate = 3 };

    struct Item {
        std::string text;
        bool enabled = true;
        bool selected = false;
        bool alternate = false;
    };

    KrDXListBox();
    ~KrDXListBox() override;

    // Copies font (when given) into all four fonts, takes the background
    // picture and clips the fonts to the box.
    void Init(const KrFont* font, const KrOverlay& background);
    // Copies the three fonts in, unless their line heights differ (then
    // nothing changes and the answer is false).
    bool SetFonts(const KrFont& normal, const KrFont& selected, const KrFont& disabled);
    void SetAlternateFont(const KrFont& font);
    // The thumb at column x, travelling from kThumbTop to bottom.
    void AttachScrollThumb(int x, int bottom);
    // The same with a picture the caller gives.
    void AttachScrollThumb(int x, int bottom, const KrOverlay& picture);

    void AddItem(const std::string& text, bool select = false, bool alternate = false);
    void RemoveItem(int index);
    std::string GetItemText(int index) const;
    // Whether row index is drawn in the alternate font (false out of range).
    bool IsItemAlternate(int index) const;
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    void SetItemEnabled(int index, bool enabled);
    int GetSelectedIndex() const;
    // Selects exactly index (out of range clears all); true when it was not
    // selected before.  Calls made while a selection is being announced do
    // nothing and answer false.
    bool SetSelection(int index);
    // SetSelection, announcing a change.
    bool Select(int index);
    void ClearSelection();
    void EnsureSelectedVisible();
    void ScrollUp();
    void ScrollDown();

    // Up, Down, Home, End, Page Up, Page Down (engine key codes).
    void OnKey(int keyCode);
    // The mouse at (x, y) with the left button's state.
    void OnMouse(int x, int y, bool leftDown);

    void UpdateLayout();
    void UpdateScrollThumb();

    // --- Geometry, set by the owner before items are added.
    void SetVisibleRows(int rows) { rows_ = rows; }
    void SetTextInset(int x, int y) { insetX_ = x; insetY_ = y; }
    void SetRowSpacing(int spacing) { rowSpacing_ = spacing; }
    void SetSelectedPictureOffset(int x, int y) { selectedOffsetX_ = x; selectedOffsetY_ = y; }
    void SetRowPictureOffset(int x, int y) { rowOffsetX_ = x; rowOffsetY_ = y; }
    KrOverlay& SelectedPicture() { return selectedPicture_; }
    KrOverlay& RowPicture() { return rowPicture_; }
    KrOverlay* Thumb() { return thumb_.get(); }
    KrFont& Font(FontRole role) { return fonts_[role]; }

    int FirstVisible() const { return first_; }
    int LastVisible() const { return last_; }
    int VisibleRows() const { return rows_; }
    int RowSpacing() const { return rowSpacing_; }
    bool IsInitialised() const { return initialised_; }
    // The screen position of row i's text.
    KrPoint RowPosition(int i) const;

    // --- Overlay operations.
    void Draw(Pyxa::Graphics& g) override;
    void Enable() override;
    void Disable() override;
    void OnMove(int dx, int dy) override;
    void SetTransparency(int percent) override;

private:
    bool AllFit() const { return rows_ >= GetItemCount(); }
    int MaxFirst() const;
    void ClipFonts();
    void SetEnabledParts(bool on);
    // Selects the enabled row under y; answers its index or -1 (then the
    // selection before the click comes back).
    int HitTestRow(int y);
    void FollowThumb();
    bool OverThumb(int x, int y) const;

    KrOverlay selectedPicture_{kBackLayer};
    KrOverlay rowPicture_{kBackLayer};
    std::unique_ptr<KrOverlay> thumb_;
    KrFont fonts_[4];
    bool initialised_ = false;
    int insetX_ = 0;
    int insetY_ = 0;
    int selectedOffsetX_ = 0;
    int selectedOffsetY_ = 0;
    int rowOffsetX_ = 0;
    int rowOffsetY_ = 0;
    int rowSpacing_ = 0;
    int thumbX_ = 0;
    int thumbTop_ = 0;
    int thumbBottom_ = 0;
    int first_ = 0;
    int last_ = 0;
    int rows_ = 1;
    bool pressed_ = false;
    bool inMouse_ = false;
    bool announcing_ = false;
    bool dragging_ = false;
    int grabOffset_ = 0;
    std::vector<Item> items_;
    KrTickCount clickTimer_;
    int lastClicked_ = -1;
};
