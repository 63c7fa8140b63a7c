// Dialog boxes: button modes and layout, measuring, drawing, dragging, the
// buttons' events, and the nested loop of RunUntilResult.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/app/dialog.h"
#include "framework/app/testing/recording_listeners.h"
#include "framework/app/testing/test_app.h"
#include "framework/app/testing/widget_tree_test.h"
#include "framework/app/widget_manager.h"
#include "framework/assets/sys_font.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/fixed_width_font.h"
#include "framework/graphics/testing/recording_image.h"

namespace Pyxa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::DrawnText;
using testing::FixedWidthFont;
using testing::RecordedCall;
using testing::RecordingDialogListener;
using testing::RecordingImage;

// Header font: 10 pixels a character, ascent 12, height 16, ascent padding 2.
// Body font: the same without the padding.
struct Fonts {
    FixedWidthFont header{10, 12, 16, 2};
    FixedWidthFont lines{10, 12, 16, 0};

    // Tests read what was drawn from d.headerFont and d.linesFont afterwards, not from these two
    // members.
    void GiveTo(Dialog& d) {
        d.SetHeaderFont(header);
        d.SetLinesFont(lines);
    }
};

// The cast is unchecked, so call this only for a font that was set from a FixedWidthFont; a font
// the dialog picked by itself is a SysFont and would be misread.
std::vector<DrawnText>& Drawn(std::unique_ptr<Font>& f) { return static_cast<FixedWidthFont&>(*f).drawn; }

// Narrows the text character by character, which is enough for the ASCII texts used here. "Title"
// drawn at x 175, y 34 becomes "Title 175,34".
std::string Place(const DrawnText& t) {
    std::string text(t.text.begin(), t.text.end());
    return text + " " + std::to_string(t.x) + "," + std::to_string(t.y);
}

// Keeps the drawing order, so an ElementsAre on the result also checks which text came first.
std::vector<std::string> Places(const std::vector<DrawnText>& drawn) {
    std::vector<std::string> out;
    for (const DrawnText& t : drawn) out.push_back(Place(t));
    return out;
}

// --- Buttons and their layout -----------------------------------------------

TEST(DialogLayoutTest, ButtonModesGiveTheirButtonsLaidOutAlongTheBottom) {
    struct Case {
        const char* name;
        int mode;
        int sidePadding;
        std::vector<std::wstring> labels;
        std::vector<Rect> rects;
    };
    // A 400 x 200 dialog at (10, 20) with the default insets: the buttons'
    // top is 20 + 200 - 24 - 24 = 172; a pair is (400 - 48 - 8) / 2 = 172 wide.
    const Case cases[] = {
        {"yes/no", 1, 0, {L"YES", L"NO"}, {Rect(34, 172, 172, 24), Rect(214, 172, 172, 24)}},
        {"ok/cancel", 2, 0, {L"OK", L"CANCEL"}, {Rect(34, 172, 172, 24), Rect(214, 172, 172, 24)}},
        {"side padding", 2, 10, {L"OK", L"CANCEL"}, {Rect(44, 172, 162, 24), Rect(214, 172, 162, 24)}},
        {"footer button", 3, 0, {L"Continue"}, {Rect(34, 172, 352, 24)}},
        {"none", 0, 0, {}, {}},
        {"unknown mode", 4, 0, {}, {}},
    };
    // The side padding case takes 10 off each end: a button is (400 - 48 - 20 - 8) / 2 = 162 wide,
    // the left one starts at 10 + 24 + 10 = 44 and the right one at 44 + 162 + 8 = 214.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each mode gets the same footer text, but only mode 3 may turn it into a button label.
        Dialog d(5, false, L"Title", L"Body", L"Continue", c.mode);
        // Set before Resize, the last call made before the rectangles are read.
        d.buttonSidePadding = c.sidePadding;
        d.Resize(10, 20, 400, 200);
        std::vector<std::wstring> labels;
        std::vector<Rect> rects;
        for (DialogButton* b : {d.yesButton.get(), d.noButton.get()}) {
            // A mode without this button leaves the pointer null. Skipping it makes the length of
            // the two lists show which buttons exist: two for modes 1 and 2, one for mode 3, none
            // for the rest.
            if (b == nullptr) continue;
            labels.push_back(b->label);
            rects.push_back(b->GetRect());
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(rects, c.rects);
        if (d.yesButton) {
            EXPECT_EQ(d.yesButton->id, Dialog::kYesButtonId);
        }
        if (d.noButton) {
            EXPECT_EQ(d.noButton->id, Dialog::kNoButtonId);
        }
    }
}

// Four different background insets make a mix-up of sides visible: left 5 and right 7 enter the
// width, bottom 8 the top edge. The left button starts at 5 + 10 = 15, the right one at 15 + 130 +
// 8 = 153.
TEST(DialogLayoutTest, BackgroundInsetsAndButtonHeightMoveTheButtons) {
    Dialog d(5, false, L"", L"", L"", 2);
    d.backgroundInsets = Insets{5, 6, 7, 8};
    d.contentInsets = Insets{10, 10, 10, 10};
    d.buttonHeight = 30;
    d.Resize(0, 0, 300, 150);
    // bw = (300 - 10 - 7 - 5 - 10 - 8) / 2 = 130; top = 150 - 10 - 8 - 30 = 102.
    EXPECT_EQ(d.yesButton->GetRect(), Rect(15, 102, 130, 30));
    EXPECT_EQ(d.noButton->GetRect(), Rect(153, 102, 130, 30));
}

TEST(DialogLayoutTest, MeasuredHeightCountsWhatIsShown) {
    struct Case {
        const char* name;
        std::wstring header, lines, footer;
        int mode;
        int height;
    };
    // Insets 48; header 16 - 2; body "Hello" one line of 16; spacing 10
    // after the header; footer 8 + 16; buttons 8 + 24 + 8.
    const Case cases[] = {
        {"everything", L"Title", L"Hello", L"Bye", 2, 48 + 14 + 10 + 16 + 8 + 16 + 8 + 32},
        {"empty body adds nothing", L"Title", L"", L"Bye", 2, 48 + 14 + 8 + 16 + 8 + 32},
        {"footer as the button", L"Title", L"Hello", L"Continue", 3, 48 + 14 + 10 + 16 + 8 + 32},
        {"body alone", L"", L"Hello", L"", 0, 48 + 16},
        {"buttons alone", L"", L"", L"", 1, 48 + 32},
        {"nothing", L"", L"", L"", 0, 48},
        // 40 characters need two lines in 400 - 48 - 4 = 348 pixels.
        {"wrapped body", L"", L"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbb", L"", 0, 48 + 32},
    };
    // Gaps count only between parts that are shown. Buttons below text cost 8 + 32, buttons alone
    // 32, and a body without a header has no 10 above it. With everything shown the sum is 152.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d(5, false, c.header, c.lines, c.footer, c.mode);
        Fonts fonts;
        fonts.GiveTo(d);
        EXPECT_EQ(d.MeasureHeight(400), c.height);
    }
}

// Which system font each text gets when none was given: face, point size at
// 96 dots per inch, character set.
TEST(DialogFontsTest, MissingFontsBecomeTheSystemFaceAtTheirSizes) {
    struct Expected {
        const char* what;
        Font* font;
        int pointSize;
        int charSet;
    };
    Dialog d(5, false, L"Title", L"Body", L"", 1);
    // The height itself is dropped. Nothing else here measures or draws the dialog as a whole, yet
    // its header and body fonts are read below.
    d.MeasureHeight(400);
    RecordingImage target(640, 480);
    RecordingImage picture(30, 30);
    d.yesButton->Resize(0, 0, 100, 24);
    d.noButton->Resize(0, 0, 100, 24);
    // Only this button gets a picture, so the two draws take different paths and end up with
    // different fonts: 10 point for the plain look, 12 point with character set 1 for the picture.
    d.noButton->componentImage = &picture;
    Graphics g(&target);
    d.yesButton->Draw(g);  // no picture: drawn as a plain button
    d.noButton->Draw(g);
    // The list copies raw font pointers, so it has to be built after the measuring and both draws;
    // a pointer taken earlier could still be null.
    for (const Expected& e : {Expected{"header", d.headerFont.get(), 14, SysFont::kAnsiCharSet},
                              Expected{"body", d.linesFont.get(), 12, SysFont::kAnsiCharSet},
                              Expected{"plain button", d.yesButton->font.get(), 10, SysFont::kAnsiCharSet},
                              Expected{"dialog button", d.noButton->font.get(), 12, 1}}) {
        SCOPED_TRACE(e.what);
        // A checked cast, because the kind of font is part of what is tested. The assertion leaves
        // the test before a null pointer would be used.
        const auto* sys = dynamic_cast<SysFont*>(e.font);
        ASSERT_NE(sys, nullptr);
        EXPECT_EQ(sys->GetLogicalFont().faceName, "Arial Unicode MS");
        // The expected height goes through the same conversion from points, so the check is about
        // the point size and not about rounding.
        EXPECT_EQ(sys->GetLogicalFont().height, SysFont::CharacterHeight(e.pointSize, SysFont::kResourceDpi));
        EXPECT_EQ(sys->GetLogicalFont().charSet, e.charSet);
    }
}

// --- Drawing ----------------------------------------------------------------

class DialogDrawTest : public ::testing::Test {
protected:
    // Clears the target first, so the log holds this one drawing. The calls stay in target
    // afterwards, where tests look up colours and source pictures that the strings leave out.
    std::vector<std::string> Draw(Dialog& d) {
        target.Clear();
        Graphics g(&target);
        d.Draw(g);
        return target.Log();
    }

    // The dialogs are locals of the test bodies, so these fonts and the target outlive them.
    Fonts fonts;
    RecordingImage target{640, 480};
};

// The outline starts at 12,12 and the fill one pixel further in. The right shadow strip runs from
// y 24 to 24 + 164 = 188, where the bottom strip begins. They do not overlap, so the
// half-transparent black is not laid on twice in the corner.
TEST_F(DialogDrawTest, TheDefaultFrameHasAnOutlineABackgroundAndAShadow) {
    Dialog d(5, false, L"", L"", L"", 0);
    fonts.GiveTo(d);
    d.Resize(0, 0, 400, 200);
    EXPECT_THAT(Draw(d), ElementsAre("DrawRect (12,12,375,175)", "FillRect (13,13,374,174)",
                                     "FillRect (388,24,12,164)", "FillRect (24,188,376,12)"));
    // The logged strings carry no colour, hence the look into the recorded calls, in the order
    // listed above.
    EXPECT_EQ(target.calls[0].colour, Rgba(255, 255, 255));
    EXPECT_EQ(target.calls[1].colour, Rgba(80, 80, 80));
    EXPECT_EQ(target.calls[2].colour, Rgba(0, 0, 0, 128));
    EXPECT_EQ(target.calls[3].colour, Rgba(0, 0, 0, 128));
}

TEST_F(DialogDrawTest, APictureBackgroundFillsTheBackgroundInsets) {
    Dialog d(5, false, L"", L"", L"", 0);
    fonts.GiveTo(d);
    RecordingImage picture(30, 30);
    d.componentImage = &picture;
    d.backgroundInsets = Insets{4, 6, 8, 10};
    d.Resize(0, 0, 400, 200);
    Draw(d);
    // Stops here when nothing was drawn, since the next lines index the first call.
    ASSERT_FALSE(target.calls.empty());
    // The top-left corner first, at the background's corner.
    EXPECT_EQ(target.calls[0].ToString(), "Blt 4,6 src (0,0,10,10)");
    EXPECT_EQ(target.calls[0].source, &picture);
}

// Texts are centred between the insets, around x = 200: "Title" is 50 wide and starts at 175,
// "Bye" is 30 wide and starts at 185. Three different colours tell the three parts apart.
TEST_F(DialogDrawTest, HeaderBodyAndFooterStackDownTheDialog) {
    Dialog d(5, false, L"Title", L"Hello", L"Bye", 2);
    fonts.GiveTo(d);
    d.SetColor(Dialog::kHeaderColour, Rgba(1, 1, 1));
    d.SetColor(Dialog::kLinesColour, Rgba(2, 2, 2));
    d.SetColor(Dialog::kFooterColour, Rgba(3, 3, 3));
    d.Resize(0, 0, 400, 200);
    Draw(d);
    // Header at 24 + 12 - 2 = 34; body box from 34 + 4 + 10 = 48, its first
    // baseline 12 lower; footer at 48 + 16 + 16 + 8 = 88.
    EXPECT_THAT(Places(Drawn(d.headerFont)), ElementsAre("Title 175,34", "Bye 185,88"));
    EXPECT_THAT(Places(Drawn(d.linesFont)), ElementsAre("Hello 175,60"));
    EXPECT_EQ(Drawn(d.headerFont)[0].colour, Rgba(1, 1, 1));
    EXPECT_EQ(Drawn(d.linesFont)[0].colour, Rgba(2, 2, 2));
    // The footer is drawn with the header font, so it is the second entry of that font's record.
    EXPECT_EQ(Drawn(d.headerFont)[1].colour, Rgba(3, 3, 3));
}

// The footer moves up by exactly the one missing body line of 16: 34 + 4 + 10 = 48, then 16 + 8
// more gives 72, against 88 with a body.
TEST_F(DialogDrawTest, AnEmptyBodyStillLeavesTheHeaderSpacing) {
    Dialog d(5, false, L"Title", L"", L"Bye", 2);
    fonts.GiveTo(d);
    d.Resize(0, 0, 400, 200);
    Draw(d);
    EXPECT_THAT(Places(Drawn(d.headerFont)), ElementsAre("Title 175,34", "Bye 185,72"));
}

// In mode 3 the footer text belongs to the button, so the header font must have drawn the title
// and nothing else.
TEST_F(DialogDrawTest, TheFooterOfAFooterButtonIsNotDrawnAsText) {
    Dialog d(5, false, L"Title", L"Hello", L"Continue", 3);
    fonts.GiveTo(d);
    d.Resize(0, 0, 400, 200);
    Draw(d);
    EXPECT_THAT(Places(Drawn(d.headerFont)), ElementsAre("Title 175,34"));
    EXPECT_EQ(d.yesButton->label, L"Continue");
}

TEST_F(DialogDrawTest, ButtonLabelColoursFollowTheDialogsTable) {
    Dialog d(5, false, L"", L"", L"", 1);
    for (DialogButton* b : {d.yesButton.get(), d.noButton.get()}) {
        EXPECT_EQ(b->GetColor(ButtonWidget::kLabelColour), Rgba(0, 0, 0));
        EXPECT_EQ(b->GetColor(ButtonWidget::kLabelOverColour), Rgba(0, 0, 0));
    }
    // Set after construction on purpose: the buttons exist by now, so the dialog has to pass a
    // changed colour on to them.
    d.SetColor(Dialog::kButtonLabelColour, Rgba(255, 0, 0));
    d.SetColor(Dialog::kButtonLabelOverColour, Rgba(0, 255, 0));
    FixedWidthFont buttonFont(8, 10, 14);
    d.SetButtonFont(buttonFont);
    d.Resize(0, 0, 400, 200);
    for (DialogButton* b : {d.yesButton.get(), d.noButton.get()}) {
        EXPECT_EQ(b->GetColor(ButtonWidget::kLabelColour), Rgba(255, 0, 0));
        EXPECT_EQ(b->GetColor(ButtonWidget::kLabelOverColour), Rgba(0, 255, 0));
        Graphics g(&target);
        // Drawn directly and with no mouse over it, so the normal label colour is expected and not
        // the one for hovering. A record of exactly one text per button shows that the two do not
        // write into one shared font record.
        b->Draw(g);
        ASSERT_EQ(Drawn(b->font).size(), 1u);
        EXPECT_EQ(Drawn(b->font)[0].colour, Rgba(255, 0, 0));
    }
    EXPECT_EQ(d.GetColor(Dialog::kButtonLabelColour), Rgba(255, 0, 0));
}

// --- In the widget tree -----------------------------------------------------

class DialogTreeTest : public testing::WidgetTreeTest {
protected:
    // A copy of the manager's children in their own order, bottom first: a later entry lies above
    // an earlier one.
    std::vector<Widget*> Children() { return {manager.children.begin(), manager.children.end()}; }
};

TEST_F(DialogTreeTest, ButtonsJoinAndLeaveTheManagerDirectlyAboveTheDialog) {
    Dialog d(5, false, L"", L"", L"", 1);
    testing::LoggingWidget other("O", &log, 0, 0, 10, 10);
    manager.AddWidget(&d);
    EXPECT_THAT(Children(), ElementsAre(&d, d.yesButton.get(), d.noButton.get()));
    EXPECT_EQ(d.yesButton->parent, &manager);

    manager.AddWidget(&other);
    // Raising the dialog must carry its buttons along. The count of 4 guards against buttons lost
    // or added twice on the way, and against indexing past the end.
    manager.RaiseToTop(&d);
    ASSERT_EQ(Children().size(), 4u);
    EXPECT_EQ(Children()[0], &other);
    EXPECT_EQ(Children()[1], &d);

    manager.RemoveWidget(&d);
    EXPECT_THAT(Children(), ElementsAre(&other));
    EXPECT_EQ(d.yesButton->manager, nullptr);
    // The widgets are locals while the manager belongs to the fixture and lives longer, so each
    // one is taken out before the test body ends.
    manager.RemoveWidget(&other);
}

TEST_F(DialogTreeTest, DeletingAnAttachedDialogTakesItsButtonsAlong) {
    auto d = std::make_unique<Dialog>(5, false, L"", L"", L"", 2);
    manager.AddWidget(d.get());
    // There is no RemoveWidget first, so destruction alone has to detach the dialog and both
    // buttons. Otherwise the manager would keep pointers to freed widgets.
    d.reset();
    EXPECT_THAT(Children(), IsEmpty());
}

TEST_F(DialogTreeTest, NoPressesAndReleasesReachTheListenerAndSetTheResult) {
    Dialog d(5, false, L"", L"", L"", 1);
    RecordingDialogListener listener;
    d.listener = &listener;
    d.Resize(0, 0, 200, 100);
    manager.AddWidget(&d);
    // NO: x 24 + 72 + 8 = 104, y 100 - 48 = 52, 72 x 24.
    ASSERT_EQ(d.noButton->GetRect(), Rect(104, 52, 72, 24));
    // The move comes first so that the button is under the mouse when pressed. The point 120,60
    // lies inside x 104 to 176 and y 52 to 76.
    manager.MouseMove(120, 60);
    manager.MouseDown(120, 60, 1);
    // A press is reported to the listener but decides nothing; the result is set by the release.
    EXPECT_EQ(d.result, Dialog::kNoResult);
    manager.MouseUp(120, 60, 1);
    EXPECT_THAT(listener.events, ElementsAre("pressed 5/1001", "released 5/1001"));
    EXPECT_EQ(d.result, Dialog::kNoButtonId);

    // Other ids are no business of the dialog.
    d.OnButtonPressed(1002, 1);
    // Neither call may reach the listener or replace the result left by the click.
    d.OnButtonReleased(999);
    EXPECT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(d.result, Dialog::kNoButtonId);
    manager.RemoveWidget(&d);
}

// The manager's area is 200 x 100 here. Dragging keeps the grabbed point as an offset into the
// dialog, 60 - 50 = 10 in both directions at first, and limits the position and that offset
// separately.
TEST_F(DialogTreeTest, DraggingStopsEightPixelsPastTheEdgesWithTheHeldPointInside) {
    Dialog d(5, false, L"", L"", L"Go", 3);
    d.Resize(50, 20, 100, 60);
    manager.AddWidget(&d);
    // Forgets cursors set so far, so that the list at the end covers just this drag.
    host.cursors.clear();
    manager.MouseMove(60, 30);
    manager.MouseDown(60, 30, 1);
    EXPECT_TRUE(d.dragging);
    EXPECT_EQ(d.dragAnchorX, 10);
    EXPECT_EQ(d.dragAnchorY, 10);

    // Unlimited, x would be -500 - 10 = -510; it stops at -8, while y follows freely to 35 - 10 =
    // 25. The pointer is now outside the dialog, so the horizontal offset is pulled back in, to 8.
    manager.MouseMove(-500, 35);  // far off to the left
    EXPECT_EQ(d.x, -8);
    EXPECT_EQ(d.y, 25);
    EXPECT_EQ(d.dragAnchorX, 8);
    EXPECT_EQ(d.dragAnchorY, 10);

    // Here both directions hit their limit: x stops at 108 and y at 48. The pointer lies beyond
    // the far corner, so the offsets end at 91 and 51, nine pixels short of the dialog's size.
    manager.MouseMove(300, 500);  // far off to the bottom right
    EXPECT_EQ(d.x, 200 - 100 + 8);
    EXPECT_EQ(d.y, 100 - 60 + 8);
    EXPECT_EQ(d.dragAnchorX, 100 - 9);
    EXPECT_EQ(d.dragAnchorY, 60 - 9);
    // The button came along.
    EXPECT_EQ(d.yesButton->GetRect(), Rect(d.x + 24, d.y + 60 - 24 - 24, 100 - 48, 24));

    manager.MouseUp(300, 500, 1);
    EXPECT_FALSE(d.dragging);
    EXPECT_THAT(host.cursors, ElementsAre(2, 0));  // the open hand, then the arrow
    manager.RemoveWidget(&d);
}

TEST_F(DialogTreeTest, ADoubleClickStartsNoDrag) {
    Dialog d(5, false, L"", L"", L"", 0);
    d.Resize(50, 20, 100, 60);
    manager.AddWidget(&d);
    manager.MouseMove(60, 30);
    // The last argument is the click count. With a drag running, the next move would take x to 10
    // - 10 = 0 instead of leaving it at 50.
    manager.MouseDown(60, 30, 2);
    manager.MouseMove(10, 10);
    EXPECT_FALSE(d.dragging);
    EXPECT_EQ(d.x, 50);
    manager.MouseUp(10, 10, 2);
    manager.RemoveWidget(&d);
}

// --- RunUntilResult ---------------------------------------------------------

// An application whose dialogs measure with fixed fonts, and which records
// the button events its dialogs turn into.
class RegistryApp : public testing::TestApp {
public:
    // Sets the fixed fonts on each dialog the application creates, including one made through
    // ShowDialog while a loop is running.
    Dialog* CreateDialog(int id, bool isModal, const std::wstring& header, const std::wstring& lines,
                         const std::wstring& footer, int buttonMode) override {
        Dialog* d = TestApp::CreateDialog(id, isModal, header, lines, footer, buttonMode);
        dialogFonts.GiveTo(*d);
        return d;
    }
    void OnButtonReleased(int id) override { releasedButtons.push_back(id); }
    // Counts after the base update has run, so the hook fires at the end of the third update. The
    // equality makes it fire once until updates is set back to 0.
    void UpdateWidgets() override {
        TestApp::UpdateWidgets();
        if (++updates == 3 && onThirdUpdate) onThirdUpdate();
    }

    Pyxa::Fonts dialogFonts;
    std::vector<int> releasedButtons;
    int updates = 0;
    std::function<void()> onThirdUpdate;
};

class RunUntilResultTest : public ::testing::Test {
protected:
    RunUntilResultTest() {
        app.instanceFolder = dir.Path();
        // These two flags are static and so outlast a single test; both are reset before Init so
        // that an earlier test cannot influence this one.
        PyxaAppBase::idleSuspended = false;
        PyxaAppBase::redrawFailing = false;
        app.Init();
        app.loaderAcknowledged = true;
    }
    // A dialog of the registry, 400 x 200 at (100, 100).
    Dialog* Show(int id, bool isModal, const std::wstring& footer, int buttonMode) {
        // The dialog is sized before it is registered. The application holds it from then on, and
        // the pointer returned is for looking only.
        Dialog* d = app.CreateDialog(id, isModal, L"Quit?", L"", footer, buttonMode);
        d->Resize(100, 100, 400, 200);
        app.AddDialog(d);
        return d;
    }
    // A click at (x, y) as the desktop would deliver it.
    void QueueClick(int x, int y) {
        using namespace platform;
        // The messages just wait in the queue. They have to be queued before RunUntilResult, which
        // does not return until a result or another end arrives.
        windows->Queue(app.mainWindow, WM_MOUSEMOVE, 0, PackPoint(x, y));
        windows->Queue(app.mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, PackPoint(x, y));
        windows->Queue(app.mainWindow, WM_LBUTTONUP, 0, PackPoint(x, y));
    }

    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ScopedMessageBoxScript boxes;
    kr_testing::TempDir dir;
    // Declared last, so the clock, the window system and the folder it works with are ready before
    // it and destroyed after it.
    RegistryApp app;
};

TEST_F(RunUntilResultTest, AScriptedReleaseEndsTheNestedLoopAndClosesTheDialog) {
    Dialog* d = Show(4, true, L"", 1);
    EXPECT_EQ(d->listener, &app);
    // NO lies at x 100 + 24 + 172 + 8 = 304, y 100 + 200 - 48 = 252.
    ASSERT_EQ(d->noButton->GetRect(), Rect(304, 252, 172, 24));
    QueueClick(310, 260);
    EXPECT_EQ(d->RunUntilResult(true), Dialog::kNoButtonId);
    EXPECT_EQ(app.FindDialog(4), nullptr);
    EXPECT_EQ(app.GetDialogCount(), 0);
    // The application hears a different id from the dialog's own: 3000 plus the dialog id for NO,
    // and 2000 plus the dialog id for YES, as the next test shows.
    EXPECT_THAT(app.releasedButtons, ElementsAre(3000 + 4));
    // The dialog may still be read here although it is closed, because its deletion is only
    // deferred.
    EXPECT_EQ(d->manager, nullptr);
    // Deleted after the current update, not inside it.
    EXPECT_THAT(app.deferredDeletes, ElementsAre(d));
}

TEST_F(RunUntilResultTest, WithoutClosingTheDialogStays) {
    Dialog* d = Show(4, true, L"Continue", 3);
    // The single button of mode 3 starts at x 100 + 24 = 124, y 252 and is 352 wide, so 150,260
    // hits it.
    QueueClick(150, 260);
    EXPECT_EQ(d->RunUntilResult(false), Dialog::kYesButtonId);
    EXPECT_EQ(app.FindDialog(4), d);
    EXPECT_EQ(d->manager, app.widgetManager.get());
    EXPECT_THAT(app.releasedButtons, ElementsAre(2000 + 4));
}

TEST_F(RunUntilResultTest, AShutdownEndsTheLoopAndClosingLeavesResultZero) {
    Dialog* d = Show(4, true, L"", 1);
    // Shut down before the loop starts and with no click queued, so the shutdown is the only thing
    // that can end it.
    app.Shutdown();
    EXPECT_EQ(d->RunUntilResult(true), 0);
    EXPECT_EQ(app.GetDialogCount(), 0);
}

TEST_F(RunUntilResultTest, ADialogClosedOrReplacedMeanwhileEndsTheLoopWithoutBeingTouchedAgain) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "closed");
        // Restarts the count for the second pass; the hook waits for exactly 3 and would otherwise
        // not fire again.
        app.updates = 0;
        Dialog* d = Show(4, true, L"", 1);
        Dialog* replacement = nullptr;
        app.onThirdUpdate = [&] {
            if (replace) {
                replacement = app.ShowDialog(4, false, L"", L"", L"", 1);
            } else {
                app.CloseDialog(4);
            }
        };
        // The dialog is deleted within the loop, after the update that closed it.
        EXPECT_EQ(d->RunUntilResult(true), 0);
        // Null after a plain close, the new dialog after a replacement: ending the old loop with
        // closing requested must not close the new holder of the same id.
        EXPECT_EQ(app.FindDialog(4), replacement);
        EXPECT_THAT(app.deferredDeletes, IsEmpty());
        if (replacement != nullptr) app.CloseDialog(4);
        // Closing the replacement only queued it for deletion; this frees it before the next pass
        // expects an empty queue.
        app.FlushDeferredDeletes();
    }
}

TEST_F(RunUntilResultTest, ADialogOutsideTheRegistryReturnsAtOnce) {
    // Not added to the application, so no click could ever reach it. Entering the loop would hang
    // the test.
    Dialog d(9, false, L"", L"", L"", 1);
    EXPECT_EQ(d.RunUntilResult(true), Dialog::kNoResult);
}

TEST(DialogListenerTest, WithoutAnApplicationADialogHasNoListener) {
    // A precondition: a dialog created while an application exists takes it as its listener, as
    // the first RunUntilResult test shows.
    ASSERT_EQ(PyxaAppBase::Instance(), nullptr);
    Dialog d(1, false, L"", L"", L"", 1);
    EXPECT_EQ(d.listener, nullptr);
    d.OnButtonReleased(Dialog::kYesButtonId);  // no listener to tell
    EXPECT_EQ(d.result, Dialog::kYesButtonId);
    // The result set by the release is handed back at once, with no application to run a loop.
    EXPECT_EQ(d.RunUntilResult(true), Dialog::kYesButtonId);
}

}  // namespace
}  // namespace Pyxa
