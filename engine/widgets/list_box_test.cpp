#include "engine/widgets/list_box.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/text/testing/font_pictures.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"
#include "platform/clock.h"
#include "platform/input_time.h"

namespace {

using ::testing::ElementsAre;
using engine_testing::FontTest;

constexpr int kUp = 0x260000;
constexpr int kDown = 0x280000;
constexpr int kHomeKey = 0x240000;
constexpr int kEndKey = 0x230000;
constexpr int kPageUp = 0x210000;
constexpr int kPageDown = 0x220000;

struct Listener : KrEvent {
    void OnEvent(KrEvent*, int code) override {
        codes.push_back(code);
        if (onEvent) onEvent(code);
    }
    std::vector<int> codes;
    std::function<void(int)> onEvent;
};

// A list 100 x 50 at (200, 100), text inset (4, 5), font line height 3.
class ListBoxTest : public FontTest {
protected:
    ListBoxTest() {
        LoadAbc(font);
        background.CreateImage(100, 50);
        list.SetPos(200, 100);
        list.SetTextInset(4, 5);
        list.Init(&font, background);
        list.AddListener(&listener);
    }
    void Fill(int rows, int items) {
        list.SetVisibleRows(rows);
        for (int i = 0; i < items; ++i) list.AddItem("item" + std::to_string(i));
    }
    // A press and release at the row's text.
    void Click(int y) {
        list.OnMouse(210, y, true);
        list.OnMouse(210, y, false);
    }

    platform::ScopedManualClock clock{1000};
    KrMonoFont font;
    KrOverlay background{31};
    KrDXListBox list;
    Listener listener;
};

TEST_F(ListBoxTest, RowsAreSpacedOverTheBoxHeight) {
    Fill(4, 6);
    // (50 - 2 x 5 - 3) / (4 - 1)
    EXPECT_EQ(list.RowSpacing(), 12);
    EXPECT_EQ(list.LastVisible(), 3);
    EXPECT_EQ(list.RowPosition(2).x, 204);
    EXPECT_EQ(list.RowPosition(2).y, 100 + 24 + 5);
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndScrollItIntoView) {
    Fill(3, 10);
    struct Step {
        int key;
        int selected;
        int first;
        int events;
    };
    const std::vector<Step> steps = {
        {kDown, 0, 0, 1},      // no selection: Down selects the first item
        {kUp, 0, 0, 1},        // at the top: nothing
        {kEndKey, 9, 7, 2},       // the view follows to the end
        {kDown, 9, 7, 2},      // at the end: nothing
        {kPageUp, 9, 4, 2},    // pages move the view, not the selection
        {kPageUp, 9, 1, 2},
        {kPageUp, 9, 0, 2},    // only as far as the top
        {kPageDown, 9, 3, 2},
        {kUp, 8, 6, 3},        // brought into view again
        {kHomeKey, 0, 0, 4},
        {0x41, 0, 0, 4},       // other keys are ignored
    };
    for (const Step& s : steps) {
        list.OnKey(s.key);
        EXPECT_EQ(list.GetSelectedIndex(), s.selected) << std::hex << s.key;
        EXPECT_EQ(list.FirstVisible(), s.first) << std::hex << s.key;
        EXPECT_EQ(static_cast<int>(listener.codes.size()), s.events) << std::hex << s.key;
    }
}

TEST_F(ListBoxTest, ShortListDoesNotScroll) {
    Fill(10, 4);
    list.OnKey(kPageDown);
    EXPECT_EQ(list.FirstVisible(), 0);
    EXPECT_EQ(list.GetSelectedIndex(), -1);
    list.OnKey(kEndKey);
    EXPECT_EQ(list.GetSelectedIndex(), 3);
    EXPECT_EQ(list.FirstVisible(), 0);
}

TEST_F(ListBoxTest, AddingASelectedItemAnnouncesAndShowsIt) {
    Fill(3, 5);
    list.AddItem("new", true);
    EXPECT_EQ(list.GetSelectedIndex(), 5);
    EXPECT_EQ(list.FirstVisible(), 3);
    EXPECT_THAT(listener.codes, ElementsAre(KrDXListBox::kSelectionChanged));
    EXPECT_EQ(list.GetItemText(5), "new");
    EXPECT_EQ(list.GetItemText(6), "");
}

TEST_F(ListBoxTest, RemovingTheLastItemWhileTheEndShowsMovesTheViewUp) {
    Fill(3, 6);
    list.OnKey(kEndKey);
    ASSERT_EQ(list.FirstVisible(), 3);
    list.RemoveItem(5);
    EXPECT_EQ(list.FirstVisible(), 2);
    EXPECT_EQ(list.LastVisible(), 4);
    list.RemoveItem(17);  // out of range: nothing
    EXPECT_EQ(list.GetItemCount(), 5);
    list.RemoveItem(0);
    list.RemoveItem(0);
    EXPECT_EQ(list.FirstVisible(), 0);  // all fit
}

TEST_F(ListBoxTest, ClicksSelectAndASecondQuickClickActivates) {
    Fill(4, 6);  // rows at y 105, 117, 129, 141
    Click(106);
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    clock->Advance(299);
    Click(108);
    EXPECT_THAT(listener.codes, ElementsAre(KrDXListBox::kSelectionChanged, KrDXListBox::kItemActivated));
    // Another row in between starts the sequence again.
    listener.codes.clear();
    Click(118);
    clock->Advance(100);
    Click(106);
    clock->Advance(100);
    Click(106);
    EXPECT_THAT(listener.codes, ElementsAre(KrDXListBox::kSelectionChanged, KrDXListBox::kSelectionChanged,
                                            KrDXListBox::kItemActivated));
    // Too slow: no activation.
    listener.codes.clear();
    clock->Advance(300);
    Click(106);
    EXPECT_TRUE(listener.codes.empty());
}

// A busy update takes both clicks at once: they count as far apart as the
// player made them.
TEST_F(ListBoxTest, ClicksHandledTogetherCountFromWhenTheyWereMade) {
    Fill(4, 6);
    const auto madeAt = [&](std::uint32_t time, int y) {
        platform::ScopedInputTime input(time);
        Click(y);
    };
    clock->Advance(2000);  // every click below was made before now
    madeAt(1400, 106);
    madeAt(1950, 106);  // 550 ms apart
    EXPECT_THAT(listener.codes, ElementsAre(KrDXListBox::kSelectionChanged));
    listener.codes.clear();
    madeAt(1960, 118);
    madeAt(2160, 118);  // 200 ms apart
    EXPECT_THAT(listener.codes, ElementsAre(KrDXListBox::kSelectionChanged, KrDXListBox::kItemActivated));
}

TEST_F(ListBoxTest, ClickBetweenRowsKeepsTheSelection) {
    Fill(4, 6);
    Click(118);
    ASSERT_EQ(list.GetSelectedIndex(), 1);
    Click(112);  // between row 0 (105..108) and row 1 (117..120)
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    // Disabled items cannot be clicked.
    list.SetItemEnabled(2, false);
    Click(130);
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    // A release without a press, or outside the box, does nothing.
    list.OnMouse(210, 106, false);
    list.OnMouse(210, 106, true);
    list.OnMouse(50, 106, false);
    EXPECT_EQ(list.GetSelectedIndex(), 1);
}

TEST_F(ListBoxTest, ThumbFollowsTheViewAndDraggingItScrolls) {
    Fill(3, 13);  // ten scroll positions
    KrOverlay picture(31);
    picture.CreateImage(10, 10);
    list.AttachScrollThumb(290, 110, picture);
    ASSERT_NE(list.Thumb(), nullptr);
    EXPECT_EQ(list.Thumb()->GetY(), 10);
    list.OnKey(kEndKey);
    EXPECT_EQ(list.Thumb()->GetY(), 110);
    list.OnKey(kHomeKey);
    list.OnKey(kPageDown);  // first 3 -> 10 + 100 x 3 / 10
    EXPECT_EQ(list.Thumb()->GetY(), 40);

    // Grab the thumb 4 pixels below its top and drag.
    const std::size_t events = listener.codes.size();
    list.OnMouse(292, 44, true);
    list.OnMouse(292, 79, true);  // thumb at 75: nearest stops 70 (i 6) and 80 (i 7) -> the smaller
    EXPECT_EQ(list.Thumb()->GetY(), 75);
    EXPECT_EQ(list.FirstVisible(), 6);
    list.OnMouse(292, 82, true);
    EXPECT_EQ(list.FirstVisible(), 7);
    list.OnMouse(292, 500, true);  // beyond the travel: the thumb stays
    EXPECT_EQ(list.Thumb()->GetY(), 78);
    list.OnMouse(292, 82, false);
    EXPECT_EQ(listener.codes.size(), events);  // the release ends the drag, no click
}

TEST_F(ListBoxTest, FontsWithDifferentLineHeightsAreRefused) {
    KrMonoFont tall;
    LoadMono(tall, {"#", "#", "#", "#"}, "x");
    EXPECT_FALSE(list.SetFonts(font, tall, font));
    EXPECT_EQ(list.Font(KrDXListBox::kSelected).GetLineHeight(), 3);
    EXPECT_TRUE(list.SetFonts(font, font, font));
}

TEST_F(ListBoxTest, SelectionCannotChangeWhileItIsAnnounced) {
    Fill(3, 5);
    bool reentered = true;
    listener.onEvent = [&](int) { reentered = list.SetSelection(4); };
    list.OnKey(kDown);
    EXPECT_FALSE(reentered);
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    listener.onEvent = nullptr;
    EXPECT_TRUE(list.SetSelection(2));
    EXPECT_FALSE(list.SetSelection(2));
    EXPECT_FALSE(list.SetSelection(-1));
    EXPECT_EQ(list.GetSelectedIndex(), -1);
}

TEST_F(ListBoxTest, DrawShowsPicturesUnderRowsAndTheSelectedFont) {
    Fill(2, 3);
    list.RowPicture().CreateImage(50, 4);
    list.SelectedPicture().CreateImage(60, 4);
    list.SetSelectedPictureOffset(-1, -1);
    list.Select(1);
    Pyxa::testing::RecordingImage screen(800, 600);
    Pyxa::Graphics g(&screen);
    list.Draw(g);
    const std::vector<std::string> log = screen.Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "Blt 200,100 src (0,0,100,50)");  // the background
    EXPECT_EQ(log[1], "Blt 204,105 src (0,0,50,4)");    // row picture under item 0
    // Item 1's row: the selected picture, offset, then its text.
    EXPECT_NE(std::find(log.begin(), log.end(), "Blt 203,141 src (0,0,60,4)"), log.end());
}

}  // namespace
