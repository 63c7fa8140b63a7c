/*
 * Makes the dialogs' shared art and lays out their button row. Sized buttons and frames are made
 * once per size and kept in the application's caches, which FancyDlg draws on. Setup stores the
 * label font and the background, then BuildButtonRow measures the captions and places the bar, its
 * decoration and the buttons against that background. Where the bar would leave the screen the row
 * is shifted, and rowShift_ remembers by how much, so that Move and RecomputeOffsets can keep the
 * written layout apart from the shift.
 */
#include "game/app/dialog_kit.h"

#include <algorithm>
#include <utility>

#include "foundation/text/kr_string.h"
#include "game/app/tuzzles_base.h"

// ---- Label tables.

const ButtonLabel kLabelsOkClose[] = {{"OK", 2, kDlgKeyEscape}, {nullptr, 0, 0}};
// Each entry is a caption, the button's id and its key, listed from left to right. A key of 0 adds
// the button without one. The entry with a null caption ends the table and must stay last, as
// LabelCount has no other stop.
const ButtonLabel kLabelsOkEnter[] = {{"OK", 1, kDlgKeyEnter}, {nullptr, 0, 0}};
const ButtonLabel kLabelsOkEscape[] = {{"OK", 1, kDlgKeyEscape}, {nullptr, 0, 0}};
const ButtonLabel kLabelsOkPlain[] = {{"OK", 0, 0}, {nullptr, 0, 0}};
const ButtonLabel kLabelsApplyCancel[] = {{"APPLY", 5, 0}, {"CANCEL", 2, kDlgKeyCancelOptions}, {nullptr, 0, 0}};
const ButtonLabel kLabelsApplyQuit[] = {{"APPLY", 5, 0}, {"QUIT", 6, 0}, {nullptr, 0, 0}};
const ButtonLabel kLabelsApplySaveQuit[] = {{"APPLY", 5, 0}, {"SAVE AND QUIT", 6, 0}, {nullptr, 0, 0}};
const ButtonLabel kLabelsContinueOrNew[] = {
    {"CANCEL", 2, kDlgKeyEscape}, {"NEW GAME", 9, 0}, {"CONTINUE", 10, 0}, {nullptr, 0, 0}};
const ButtonLabel kLabelsCancelOk[] = {{"CANCEL", 2, 0}, {"OK", 1, 0}, {nullptr, 0, 0}};
const ButtonLabel kLabelsPlayers[] = {
    {"DELETE", 8, kDlgKeyDelete}, {"NEW PROFILE", 9, kDlgKeyInsert}, {"OK", 1, kDlgKeyEscape}, {nullptr, 0, 0}};
const ButtonLabel kLabelsDifficulty[] = {{"EXPERT", 12, 0}, {"NORMAL", 11, 0}, {nullptr, 0, 0}};
const ButtonLabel kLabelsNone[] = {{nullptr, 0, 0}};

int LabelCount(const ButtonLabel* labels) {
    int n = 0;
    if (labels != nullptr) {
        while (labels[n].label != nullptr) ++n;
    }
    return n;
}

// ---- Caches.

namespace {

// Frames are built from whole pieces; a size beyond this is a caller's
// mistake and would only cost memory.
constexpr int kMaxFrameSide = 4096;

int ClampSide(int v) { return std::clamp(v, 0, kMaxFrameSide); }

// Counts only the buttons built from their art by Create; those copied from a cached button leave
// it unchanged.
int g_sizedButtonLoads = 0;

}  // namespace

const char* SizedButtonBase(int style) {
    switch (style) {
        case kSizedButtonSmall:
            return "UI/dialogbox_art/btn_small";
        case kSizedButtonDialogOrange:
            return "UI/dialogbox_art/btn_dialog_orange";
        default:
            return "UI/dialogbox_art/btn_dialog";
    }
}

int SizedButtonFlags(int style) { return style == kSizedButtonSmall ? 3 : 1; }

int SizedButtonLoads() { return g_sizedButtonLoads; }

// Returns the cached button of this style and width, making it if needed. The first of a style is
// created from its art; later widths copy any cached button of that style and are resized, so
// asking for 140 and then 200 loads the art once. The cache owns the result: the reference is good
// only while its entry stands.
KrSizeableButton& GetSizedButton(int style, int width) {
    width = ClampSide(width);
    auto& cache = TheApp().m_SizedButtonCache;
    const auto key = std::make_pair(style, width);
    auto found = cache.find(key);
    if (found != cache.end() && found->second) return static_cast<KrSizeableButton&>(*found->second);

    KrSizeableButton* model = nullptr;
    for (auto& [k, button] : cache) {
        if (k.first == style && button) {
            model = static_cast<KrSizeableButton*>(button.get());
            break;
        }
    }
    auto made = std::make_unique<KrSizeableButton>();
    if (model != nullptr) {
        made->CopyFrom(*model);
        made->SetWidth(width);
    } else {
        made->Create(SizedButtonBase(style), width, SizedButtonFlags(style));
        ++g_sizedButtonLoads;
    }
    // Taken before the move, which leaves made empty.
    KrSizeableButton& result = *made;
    cache[key] = std::move(made);
    return result;
}

KrOverlay& GetFrame9(int set, int width, int height) {
    TuzzlesBase& app = TheApp();
    // An unknown set is replaced before it is used as key and index, so it shares the dialog set's
    // cached frames and can't index outside m_DialogFrames.
    if (set < 0 || set >= kFrameSetCount) set = kFrameDialog;
    width = ClampSide(width);
    height = ClampSide(height);
    auto& slot = app.m_Frame9Cache[std::make_pair(set, std::make_pair(width, height))];
    if (!slot) {
        auto frame = std::make_unique<KrOverlay>(31);
        app.m_DialogFrames[static_cast<std::size_t>(set)].Build(*frame, width, height);
        // The slot is filled only after the frame is built, so an exception in between leaves it
        // empty and the next call tries again.
        slot = std::move(frame);
    }
    return *slot;
}

KrOverlay& GetFrame3(int width) {
    TuzzlesBase& app = TheApp();
    width = ClampSide(width);
    auto& slot = app.m_Frame3Cache[width];
    if (!slot) {
        auto frame = std::make_unique<KrOverlay>(31);
        app.m_ButtonHolder.BuildHorizontal(*frame, width);
        slot = std::move(frame);
    }
    return *slot;
}

void TakeDialogArt(KrOverlay& target, std::string_view path) {
    if (KrOverlay* loaded = TheApp().FindLoadedArt(path)) {
        target.CopyAttributes(*loaded);
        return;
    }
    target.LoadImage(std::string(path));
}

// Splits at newlines and trims each line. Blank lines are kept as empty strings, so "A\n\n B "
// gives "A", "" and "B"; an empty text gives one empty line.
std::vector<std::string> MessageLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        KrString::TrimLeft(line, " \t\n\r");
        KrString::TrimRight(line, " \t\n\r");
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// ---- FancyDlg.

FancyDlg::FancyDlg(int style) : style_(style == 1 ? 1 : 0) {}

FancyDlg::~FancyDlg() {
    // The dialog is handed plain pointers to these buttons, so they are taken out of it before
    // they are destroyed.
    for (auto& button : ownedButtons_) RemoveButton(button.get());
    ownedButtons_.clear();
}

// The order matters: the row's width is measured with labelFont, and its place is taken from the
// background. The three text fonts are cleared, so fonts chosen for DrawText3 before this call are
// lost.
void FancyDlg::Setup(const KrFont* textFont, const KrFont& label, int width, int height, const ButtonLabel* labels) {
    shadowFont = nullptr;
    mainFont = nullptr;
    highlightFont = nullptr;
    labelFont.TakeFont(label);
    if (textFont != nullptr) SetDialogFont(*textFont);
    SetBackground(GetFrame9(kFrameDialog, width, height));
    BuildButtonRow(labels);
}

void FancyDlg::BuildButtonRow(const ButtonLabel* labels) {
    const int n = LabelCount(labels);
    int w = 140;
    // All buttons share one width, the widest caption plus 50 but at least 140: a caption 120 wide
    // gives 170, one of 60 gives 140.
    for (int i = 0; i < n; ++i) w = std::max(w, labelFont.TextWidth(labels[i].label) + 50);
    buttonWidth_ = w;

    // Existing buttons are used again in order, keeping their addresses. Each is removed from the
    // dialog first, as its id, key and place may all change; those left over are removed below
    // before they are destroyed.
    std::vector<std::unique_ptr<KrFontButton>> reuse = std::move(ownedButtons_);
    ownedButtons_.clear();
    std::size_t next = 0;
    KrSizeableButton& prototype = GetSizedButton(kSizedButtonDialog, w);

    for (int i = 0; i < n; ++i) {
        std::unique_ptr<KrFontButton> button;
        if (next < reuse.size()) {
            button = std::move(reuse[next++]);
            RemoveButton(button.get());
        } else {
            button = std::make_unique<KrFontButton>();
            button->captionOffsetY = 2;
            button->captionOffsetX = 0;
        }
        button->CopyFrom(prototype);
        button->SetFont(labelFont);
        button->SetCaption(labels[i].label);
        button->id = labels[i].id;
        ownedButtons_.push_back(std::move(button));
    }
    for (; next < reuse.size(); ++next) RemoveButton(reuse[next].get());
    reuse.clear();

    const KrRect background = Background() != nullptr ? Background()->GetRect() : KrRect{};
    // Taken out whether or not they were added, so that a second call doesn't add a piece twice.
    RemoveChild(&attachment_);
    RemoveChild(&decorLeft_);
    RemoveChild(&decorRight_);
    if (style_ == 0) {
        TakeDialogArt(attachment_, "UI/dialogbox_art/attachement.png");
        attachment_.AlignBottomCenter(background);
        attachment_.MoveBy(0, attachment_.ScaledHeight() - 34);
        AddChild(&attachment_, kKeepOffset, kKeepOffset, true, true);
    }

    RemoveChild(&buttonBar_);
    // Two buttons of width 140 ask for a bar of (140 + 10) * 2 + 70 = 370.
    buttonBar_.CopyAttributes(GetFrame3((w + 10) * n + 70));
    if (style_ == 0) {
        buttonBar_.AlignBottomCenter(attachment_.GetRect());
        buttonBar_.MoveBy(0, buttonBar_.ScaledHeight() - 15);
    } else {
        buttonBar_.AlignBottomRight(background);
        buttonBar_.MoveBy(35, 55);
        TakeDialogArt(decorLeft_, "UI/dialogbox_art/corner_attach_left.png");
        decorLeft_.AlignLeftCenter(buttonBar_.GetRect());
        decorLeft_.MoveBy(-5, -20);
        TakeDialogArt(decorRight_, "UI/dialogbox_art/corner_attach_top.png");
        decorRight_.AlignTopRight(buttonBar_.GetRect());
        decorRight_.MoveBy(-30, -20);
        AddChild(&decorLeft_, kKeepOffset, kKeepOffset, true);
        AddChild(&decorRight_, kKeepOffset, kKeepOffset, true);
    }
    AddChild(&buttonBar_, kKeepOffset, kKeepOffset, true);

    const int step = prototype.ScaledWidth() + 5;
    // Centres the row in the bar. With buttons 140 wide and a bar of 370, step is 145 and start
    // 40, so two buttons begin 40 and 185 from the bar's left edge.
    const int start = (buttonBar_.ScaledWidth() - step * n) / 2;
    const KrRect bar = buttonBar_.GetRect();
    for (int i = 0; i < n; ++i) {
        KrFontButton& button = *ownedButtons_[static_cast<std::size_t>(i)];
        button.CenterIn(bar);
        // CenterIn is called for its vertical place only; the horizontal one is replaced here.
        button.SetPos(bar.left + start + i * step, button.GetY() - 17);
        if (labels[i].key != 0) {
            AddButtonWithKey(&button, labels[i].key);
        } else {
            AddButton(&button);
        }
    }
    KeepButtonRowOnScreen();
}

void FancyDlg::Move(int x, int y) {
    KrDxDialog::Move(x, y);
    KeepButtonRowOnScreen();
}

// The shift is taken out while the offsets are recorded and put back afterwards. With the row
// raised by 30 it goes down 30, is recorded, and goes up 30 again; recording it raised would make
// later moves start from the wrong place.
void FancyDlg::RecomputeOffsets() {
    const KrPoint shift = rowShift_;
    ShiftButtonRow(-shift.x, -shift.y);
    KrDxDialog::RecomputeOffsets();
    ShiftButtonRow(shift.x, shift.y);
}

// Called with the row at its written place: just laid out, or moved there
// by its offsets, which never hold the row's shift.
void FancyDlg::KeepButtonRowOnScreen() {
    rowShift_ = KrPoint{};
    // Without a bar image there is no row to keep on screen, and the shift stays zero.
    if (!buttonBar_.HasImage()) return;
    const TuzzlesBase& app = TheApp();
    const KrRect bar = buttonBar_.GetRect();
    int dx = 0;
    int dy = 0;
    if (bar.right > app.ScreenWidth()) dx = app.ScreenWidth() - bar.right;
    // The left edge wins when the bar is wider than the screen: at 20 to 900 on a screen 800 wide,
    // dx is first -100, which would put the left edge at -80, so it becomes -20. The vertical pair
    // favours the top edge in the same way.
    if (bar.left + dx < 0) dx = -bar.left;
    if (bar.bottom > app.ScreenHeight()) dy = app.ScreenHeight() - bar.bottom;
    if (bar.top + dy < 0) dy = -bar.top;
    ShiftButtonRow(dx, dy);
    rowShift_ = KrPoint{dx, dy};
}

// Moves the bar, its corner pieces and the buttons together, but not attachment_. It leaves
// rowShift_ alone, which RecomputeOffsets relies on.
void FancyDlg::ShiftButtonRow(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    buttonBar_.MoveBy(dx, dy);
    decorLeft_.MoveBy(dx, dy);
    decorRight_.MoveBy(dx, dy);
    for (auto& button : ownedButtons_) button->MoveBy(dx, dy);
}

// Returns the first such button, or null when the row has none. The dialog keeps ownership, and
// rebuilding the row may destroy the button.
KrFontButton* FancyDlg::FindButtonWithId8() {
    for (auto& button : ownedButtons_) {
        if (button->id == 8) return button.get();
    }
    return nullptr;
}

// Centres the message line by line in the frame, or hands it over as one wrapped text when its
// widest line exceeds the frame's width less 20. Positions are made relative to the background,
// hence the subtraction of bgX and bgY.
void FancyDlg::AddMessageText(const std::string& text, const KrOverlay& frame, bool flag, const KrFont& font) {
    if (text.empty()) return;
    const std::vector<std::string> lines = MessageLines(text);
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, font.TextWidth(line));

    const KrOverlay* background = Background();
    const int bgX = background != nullptr ? background->GetX() : 0;
    const int bgY = background != nullptr ? background->GetY() : 0;
    if (widest > frame.ScaledWidth() - 20) {
        const int left = frame.GetX() - bgX;
        const int top = frame.GetY() - bgY;
        const KrRect rect{left + 10, top + 20, left + frame.ScaledWidth() - 10, top + frame.ScaledHeight()};
        std::string joined;
        // Lines are joined with spaces so the text can wrap afresh, and a blank line becomes a
        // line break: "A", "" and "B" give "A \nB ".
        for (const std::string& line : lines) joined += line.empty() ? std::string("\n") : line + " ";
        AddWrappedText(joined, rect, &font);
        return;
    }
    const int count = static_cast<int>(lines.size());
    // In a frame 200 high, three lines of 20 start 60 below its top, or 70 when flag is set and
    // the 20 isn't held back.
    int y = frame.GetY() + (frame.ScaledHeight() - (flag ? 0 : 20) - font.GetLineHeight() * count) / 2 - bgY;
    for (const std::string& line : lines) {
        // A blank line adds no text but still takes up its height.
        if (!line.empty()) AddCenteredText(line, y, &font);
        y += font.GetLineHeight();
    }
}

// Adds the text three times: the shadow one pixel up and left, the highlight one pixel down and
// right, and the main text at the exact place.
void FancyDlg::DrawText3(const std::string& text, int x, int y, int alignment) {
    AddText(shadowFont, text, x - 1, y - 1, alignment);
    AddText(highlightFont, text, x + 1, y + 1, alignment);
    AddText(mainFont, text, x, y, alignment);
}
