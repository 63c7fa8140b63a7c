// Push buttons: the listener's event sequences through the widget manager,
// the over-face fade, and the looks, read from a recording image.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/app/button_widget.h"
#include "framework/app/dialog_button.h"
#include "framework/app/testing/recording_listeners.h"
#include "framework/app/testing/widget_tree_test.h"
#include "framework/app/widget_manager.h"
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
using testing::RecordingButtonListener;
using testing::RecordingImage;

// The 7 in the expected event strings.
constexpr int kId = 7;

// A font that records where its text lands after the context's translation.
class PlacedFont : public FixedWidthFont {
public:
    using FixedWidthFont::FixedWidthFont;
    // Adds the context's translation, cut to whole pixels, before recording. Text drawn in a moved
    // context is then recorded where it appears, not at the unmoved place it was asked for.
    void DrawText(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour,
                  const Rect& clip) override {
        FixedWidthFont::DrawText(g, x + static_cast<int>(g->translateX), y + static_cast<int>(g->translateY), text,
                                 colour, clip);
    }
    // SetFont keeps a clone, and the dialog button tests cast that clone back to PlacedFont.
    // Without this override the copy would lack the class the cast relies on.
    Font* Clone() override { return new PlacedFont(*this); }
};

// "FillRect (x,y,w,h) r,g,b" for fills, "Blt x,y src (...) from <name> a<alpha>" for blits.
std::vector<std::string> Describe(const RecordingImage& target,
                                  const std::vector<std::pair<Image*, std::string>>& names = {}) {
    std::vector<std::string> out;
    for (const RecordedCall& c : target.calls) {
        std::string line = c.ToString();
        if (c.op == "FillRect") {
            line += " " + std::to_string(c.colour.red) + "," + std::to_string(c.colour.green) + "," +
                    std::to_string(c.colour.blue);
        } else if (c.op == "Blt") {
            // The name is found by comparing addresses. An image missing from the list gets no
            // "from" part, which the tests that pass no name rely on.
            for (const auto& [image, name] : names) {
                if (image == c.source) line += " from " + name;
            }
            // For a blit the alpha shows how strongly a face was tinted; 255 is a face drawn in
            // full.
            line += " a" + std::to_string(c.colour.alpha);
        }
        out.push_back(line);
    }
    return out;
}

// --- Events through the manager ---------------------------------------------

class ButtonEventTest : public testing::WidgetTreeTest {
protected:
    // The button covers x 20 to 119 and y 20 to 49. The point 30,30 used below is therefore 10,10
    // inside it, and 150,80 is off it.
    void SetUp() override {
        WidgetTreeTest::SetUp();
        button.Resize(20, 20, 100, 30);
        manager.AddWidget(&button);
        listener.events.clear();
    }

    // Comes before the button because the button keeps a pointer to it and must not outlive it.
    RecordingButtonListener listener;
    ButtonWidget button{kId, &listener};
};

// Each update reports "held" only while the pointer is over the button, so the second step, after
// the drag off, adds nothing. Coming back gives a hover but no move line, as moves are reported
// only with no mouse button down. The release happens off the button, so there is no "released".
TEST_F(ButtonEventTest, PressDragOffAndReleaseIsNoActivationAndHoldsOnlyOverTheButton) {
    manager.MouseMove(30, 30);
    manager.MouseDown(30, 30, 1);
    manager.UpdateStep();
    manager.MouseMove(150, 80);  // dragged off
    manager.UpdateStep();
    manager.MouseMove(40, 25);   // back over it
    manager.UpdateStep();
    manager.MouseMove(150, 80);
    manager.MouseUp(150, 80, 1);
    manager.UpdateStep();
    EXPECT_THAT(listener.events, ElementsAre("hover 7", "move 7 10,10", "pressed 7 c1", "held 7", "unhover 7",
                                             "hover 7", "held 7", "unhover 7"));
}

TEST_F(ButtonEventTest, ClicksReportTheirCountAndActivateOnlyWithTheFocus) {
    struct Case {
        // The code holds both button and count: negative for the right button, 2 for a double
        // click. 3 is the middle button and not a triple click, so it reports a count of 1.
        int clickCode;
        bool appHasFocus;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {1, true, {"pressed 7 c1", "released 7"}},
        {-1, true, {"pressed 7 c1", "released 7"}},   // right button
        {2, true, {"pressed 7 c2", "released 7"}},    // left double click
        {3, true, {"pressed 7 c1", "released 7"}},    // middle button
        {1, false, {"pressed 7 c1"}},                 // another program has the focus
    };
    // One move before the loop is enough, since the pointer then stays over the button in every
    // round.
    manager.MouseMove(30, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clickCode);
        manager.appHasFocus = c.appHasFocus;
        // In the first round this also removes the hover and move lines from the pointer's
        // arrival.
        listener.events.clear();
        manager.MouseDown(30, 30, c.clickCode);
        manager.MouseUp(30, 30, c.clickCode);
        EXPECT_EQ(listener.events, c.events);
    }
}

TEST_F(ButtonEventTest, ADialogButtonShowsThePointingHand) {
    DialogButton dialogButton(8, &listener);
    dialogButton.Resize(20, 60, 50, 20);
    manager.AddWidget(&dialogButton);
    host.cursors.clear();
    // The point 30,70 is inside the dialog button, which covers x 20 to 69 and y 60 to 79, and 5,5
    // is on neither button. Entering asks for cursor 1 and leaving puts 0 back.
    manager.MouseMove(30, 70);
    manager.MouseMove(5, 5);
    EXPECT_THAT(host.cursors, ElementsAre(1, 0));
    // The dialog button dies with this test body while the manager lives on in the fixture, so it
    // must be taken out first.
    manager.RemoveWidget(&dialogButton);
}

// --- The over-face fade -----------------------------------------------------

class ButtonFadeTest : public ButtonEventTest {
protected:
    void SetUp() override {
        ButtonEventTest::SetUp();
        button.normalImage = &normal;
        button.overImage = &over;
    }
    // One update step moves the fade once, so n is the number of steps.
    void Updates(int n) {
        for (int i = 0; i < n; ++i) manager.UpdateStep();
    }

    RecordingImage normal{100, 30};
    RecordingImage over{100, 30};
};

TEST_F(ButtonFadeTest, FadesInToFullStrengthInTenStepsOfATenth) {
    button.fadeInSpeed = 0.1;
    manager.MouseMove(30, 30);
    Updates(5);
    // Five sums of 0.1 may carry a rounding error, so this comparison allows for it. The full
    // strength further down is compared exactly, because Update sets it to 1.0 when it comes close
    // enough.
    EXPECT_DOUBLE_EQ(button.overAlpha, 0.5);

    RecordingImage target(200, 100);
    Graphics g(&target);
    button.Draw(g);
    // The normal face under the over face at trunc(0.5 x 255).
    EXPECT_THAT(Describe(target, {{&normal, "normal"}, {&over, "over"}}),
                ElementsAre("Blt 0,0 src (0,0,100,30) from normal a255", "Blt 0,0 src (0,0,100,30) from over a127"));
    // Drawing the faded face must not leave tinting on for whatever is drawn next with the same
    // context.
    EXPECT_FALSE(g.GetTintImages());

    Updates(5);
    EXPECT_EQ(button.overAlpha, 1.0);
    // The target collects calls until it is cleared, and the next check must see the second draw
    // alone: at full strength the normal face is no longer drawn beneath.
    target.Clear();
    button.Draw(g);
    EXPECT_THAT(Describe(target, {{&over, "over"}}), ElementsAre("Blt 0,0 src (0,0,100,30) from over a255"));
}

// Three steps bring the strength to about 0.6. With fadeOutSpeed at 0 the leave event itself puts
// it to 0, so no update step follows here.
TEST_F(ButtonFadeTest, LeavingWithoutAFadeOutDropsTheOverFaceAtOnce) {
    button.fadeInSpeed = 0.2;
    manager.MouseMove(30, 30);
    Updates(3);
    manager.MouseMove(150, 80);
    EXPECT_EQ(button.overAlpha, 0.0);
}

// While hovering, the strength stays 0 because there is no fade-in, and leaving lifts it to 1 at
// once. Steps of 0.25 are exact in binary, so the values can be compared directly. The fifth step
// shows that it stops at 0 and does not go below.
TEST_F(ButtonFadeTest, AFadeOutStartsFromFullStrength) {
    button.fadeOutSpeed = 0.25;
    manager.MouseMove(30, 30);
    Updates(2);
    EXPECT_EQ(button.overAlpha, 0.0);  // no fade-in: the over face shows plainly
    manager.MouseMove(150, 80);
    EXPECT_EQ(button.overAlpha, 1.0);
    std::vector<double> steps;
    for (int i = 0; i < 5; ++i) {
        manager.UpdateStep();
        steps.push_back(button.overAlpha);
    }
    EXPECT_THAT(steps, ElementsAre(0.75, 0.5, 0.25, 0.0, 0.0));
}

TEST_F(ButtonFadeTest, HeldOffTheButtonTheFadeStands) {
    button.fadeInSpeed = 0.1;
    manager.MouseMove(30, 30);
    Updates(3);
    manager.MouseDown(30, 30, 1);
    manager.MouseMove(150, 80);
    // Read after the pointer has left, because leaving changes the strength by itself: with no
    // fade-out set it goes to 0. The updates that follow, with the mouse button still down, must
    // not change it.
    const double held = button.overAlpha;
    Updates(3);
    EXPECT_EQ(button.overAlpha, held);
    manager.MouseUp(150, 80, 1);
}

// --- Looks ------------------------------------------------------------------

class ButtonLookTest : public ::testing::Test {
protected:
    ButtonLookTest() {
        button.Resize(0, 0, 100, 30);
        button.label = L"OK";
        button.SetFont(font);
    }
    // The text is recorded by the button's clone of the font, not by the member font that was
    // handed to SetFont.
    std::vector<DrawnText>& Labels() { return static_cast<FixedWidthFont*>(button.font.get())->drawn; }
    // Clears both records first, so each result describes one draw only. The label does not show
    // up in the returned list, since the font records it instead of the target.
    std::vector<std::string> Draw() {
        target.Clear();
        Labels().clear();
        Graphics g(&target);
        button.Draw(g);
        return Describe(target, {{&normal, "normal"}, {&over, "over"}, {&down, "down"}, {&disabledFace, "disabled"}});
    }

    RecordingButtonListener listener;
    ButtonWidget button{kId, &listener};
    // The expected positions follow from the first two numbers: 10 for each character and an
    // ascent of 12.
    FixedWidthFont font{10, 12, 16};
    RecordingImage target{200, 100};
    RecordingImage normal{100, 30};
    RecordingImage over{100, 30};
    RecordingImage down{100, 30};
    RecordingImage disabledFace{100, 30};
};

TEST_F(ButtonLookTest, TheLabelIsPlacedByItsJustification) {
    // On a width of 100, centring gives (100 - 20) / 2 = 40 and right alignment 100 - 20 = 80. The
    // values 2 and -1 stand for anything else, which is left-aligned at 0.
    struct Case {
        int justification;
        int x;
    };
    // "OK" is 20 wide; y = (30 + 12 - 12 / 6 - 1) / 2 = 19.
    for (const Case c : {Case{0, 40}, Case{1, 80}, Case{2, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.justification);
        button.labelJustification = c.justification;
        Draw();
        ASSERT_EQ(Labels().size(), 1u);
        EXPECT_EQ(Labels()[0].x, c.x);
        EXPECT_EQ(Labels()[0].y, 19);
    }
}

TEST_F(ButtonLookTest, ThePlainLookIsRaisedOrSunkenAsHeldAndInverted) {
    const std::vector<std::string> raised = {
        "FillRect (0,0,100,30) 212,212,212", "FillRect (0,0,99,1) 255,255,255", "FillRect (0,0,1,29) 255,255,255",
        "FillRect (0,29,100,1) 0,0,0",       "FillRect (99,0,1,30) 0,0,0",      "FillRect (1,28,98,1) 132,132,132",
        "FillRect (98,1,1,28) 132,132,132",
    };
    // The four outer edges keep their places and only swap black and white. The inner grey line is
    // the one that moves, from the bottom and right to the top and left. The lists are compared in
    // drawing order.
    const std::vector<std::string> sunken = {
        "FillRect (0,0,100,30) 212,212,212", "FillRect (0,0,99,1) 0,0,0",       "FillRect (0,0,1,29) 0,0,0",
        "FillRect (0,29,100,1) 255,255,255", "FillRect (99,0,1,30) 255,255,255", "FillRect (1,1,97,1) 132,132,132",
        "FillRect (1,1,1,27) 132,132,132",
    };
    struct Case {
        bool inverted;
        bool held;
        bool sunkenLook;
    };
    // All four combinations: the look is sunken when exactly one of inverted and held is set, and
    // the label moves by one pixel with the look, not with the press.
    for (const Case c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true},
                         Case{true, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "inverted " << c.inverted << " held " << c.held);
        button.inverted = c.inverted;
        // Both flags are needed, as a button pressed with the pointer elsewhere does not count as
        // held.
        button.isDown = button.isOver = c.held;
        EXPECT_EQ(Draw(), c.sunkenLook ? sunken : raised);
        ASSERT_EQ(Labels().size(), 1u);
        EXPECT_EQ(Labels()[0].x, c.sunkenLook ? 41 : 40);
        EXPECT_EQ(Labels()[0].y, c.sunkenLook ? 20 : 19);
    }
}

TEST_F(ButtonLookTest, TheLabelTakesTheOverColourUnderThePointer) {
    button.SetColor(ButtonWidget::kLabelColour, Rgba(1, 2, 3));
    button.SetColor(ButtonWidget::kLabelOverColour, Rgba(4, 5, 6));
    button.frameless = true;
    EXPECT_THAT(Draw(), IsEmpty());  // frameless: no background, no bevel
    EXPECT_EQ(Labels().at(0).colour, Rgba(1, 2, 3));
    // The pointer alone changes the colour; without isDown the button is not held and the label
    // does not move.
    button.isOver = true;
    Draw();
    EXPECT_EQ(Labels().at(0).colour, Rgba(4, 5, 6));
}

TEST_F(ButtonLookTest, HeldFacesFallBackFromDownToOverToNormal) {
    struct Case {
        const char* name;
        bool withDown;
        bool withOver;
        std::string blit;
    };
    // Only the down face is drawn at 0,0. The faces that replace it are moved to 1,1, while the
    // label moves by one pixel in all three rounds.
    const Case cases[] = {
        {"down face", true, true, "Blt 0,0 src (0,0,100,30) from down a255"},
        {"over face", false, true, "Blt 1,1 src (0,0,100,30) from over a255"},
        {"normal face", false, false, "Blt 1,1 src (0,0,100,30) from normal a255"},
    };
    button.SetColor(ButtonWidget::kLabelOverColour, Rgba(4, 5, 6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button.normalImage = &normal;
        // The same button serves every round, so a face the case does without has to be set back
        // to null.
        button.overImage = c.withOver ? &over : nullptr;
        button.downImage = c.withDown ? &down : nullptr;
        button.isDown = true;
        button.isOver = true;
        EXPECT_THAT(Draw(), ElementsAre(c.blit));
        // Held: colour 1, one pixel down and right.
        ASSERT_EQ(Labels().size(), 1u);
        EXPECT_EQ(Labels()[0].x, 41);
        EXPECT_EQ(Labels()[0].y, 20);
        EXPECT_EQ(Labels()[0].colour, Rgba(4, 5, 6));
    }
}

TEST_F(ButtonLookTest, FacesCanBeRectanglesOfTheNormalSheet) {
    // One image holds three faces stacked at y 0, 30 and 60. It is not among the names Draw passes
    // on, so the expected lines have no "from" part.
    RecordingImage sheet(100, 120);
    button.normalImage = &sheet;
    button.normalRect = Rect(0, 0, 100, 30);
    button.overRect = Rect(0, 30, 100, 30);
    button.downRect = Rect(0, 60, 100, 30);
    EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,0,100,30) a255"));
    button.isOver = true;
    EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,30,100,30) a255"));
    // The down rectangle counts as a down face of its own, so it is drawn unmoved at 0,0.
    button.isDown = true;
    EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,60,100,30) a255"));
}

TEST_F(ButtonLookTest, ADisabledFaceWinsOverTheOverFaceWhateverItsStrength) {
    button.normalImage = &normal;
    button.overImage = &over;
    button.disabledImage = &disabledFace;
    button.SetDisabled(true);
    button.isOver = true;
    // With isDown and isOver set, only the disabled state keeps the button from being held, so the
    // drawing gets as far as the disabled face. At 0.5 two blits would appear if the fade were
    // looked at first.
    button.isDown = true;  // not held while disabled
    for (const double alpha : {0.0, 0.5, 1.0}) {
        button.overAlpha = alpha;
        EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,0,100,30) from disabled a255")) << alpha;
    }
    // Without a disabled face the usual faces show.
    button.disabledImage = nullptr;
    button.overAlpha = 0;
    // isDown and isOver are still set, but a disabled button is not held, so the over face is
    // drawn at 0,0 and not moved by a pixel.
    EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,0,100,30) from over a255"));
}

TEST_F(ButtonLookTest, SkipDrawDrawsNothing) {
    button.skipDraw = true;
    EXPECT_THAT(Draw(), IsEmpty());
    EXPECT_THAT(Labels(), IsEmpty());
}

// --- Dialog buttons ---------------------------------------------------------

class DialogButtonLookTest : public ::testing::Test {
protected:
    DialogButtonLookTest() {
        button.Resize(0, 0, 100, 30);
        button.label = L"OK";
        button.SetFont(font);
        // The frames in these tests are cut from componentImage, so no normalImage is set.
        button.componentImage = &picture;
    }
    std::vector<DrawnText>& Labels() { return static_cast<PlacedFont*>(button.font.get())->drawn; }
    // Where the top-left corner of each nine-slice frame landed, and its source.
    std::vector<std::string> Draw() {
        target.Clear();
        Labels().clear();
        Graphics g(&target);
        button.Draw(g);
        // Checked on every draw: a translation left behind would move whatever is drawn next with
        // the same context.
        EXPECT_EQ(g.translateX, 0) << "the translation is undone";
        // Every other piece of a frame lies right of or below its corner.
        std::vector<std::string> corners;
        for (const RecordedCall& c : target.calls) {
            // A frame is drawn in pieces, and its first call is the top-left one. Keeping the
            // calls that land on that same spot gives one entry for each frame, so two frames laid
            // over each other give two.
            if (c.x != target.calls[0].x || c.y != target.calls[0].y) continue;
            corners.push_back(c.ToString() + " a" + std::to_string(c.colour.alpha));
        }
        return corners;
    }

    RecordingButtonListener listener;
    DialogButton button{kId, &listener};
    PlacedFont font{10, 12, 16, 3};
    RecordingImage target{200, 100};
    // Has room for four frames of 90 by 30, one below the other. Cut three by three, such a frame
    // has pieces of 30 by 10, the size seen in the expected corners.
    RecordingImage picture{90, 120};
};

TEST_F(DialogButtonLookTest, OnePictureMovesWholeWhileHeld) {
    // Makes the picture a single frame. No state rectangle is set either, so a press can only be
    // shown by moving it.
    picture.height = 30;
    // y = (30 + 12 - 2 - 3 - 1) / 2 = 18.
    EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,0,30,10) a255"));
    EXPECT_EQ(Labels().at(0).x, 40);
    EXPECT_EQ(Labels().at(0).y, 18);
    EXPECT_EQ(Labels().at(0).colour, Rgba(255, 255, 255));

    // Only the x offset is changed and the y offset keeps its 1, so the frame lands at 2,1. The
    // label goes from 40 to 42, and from 18 to 18 + 1 + 5 = 24 with its own offset added.
    button.isDown = button.isOver = true;
    button.downOffsetX = 2;
    button.labelOffsetY = 5;
    EXPECT_THAT(Draw(), ElementsAre("Blt 2,1 src (0,0,30,10) a255"));
    EXPECT_EQ(Labels().at(0).x, 42);
    EXPECT_EQ(Labels().at(0).y, 24);
}

TEST_F(DialogButtonLookTest, StateRectanglesChooseTheFrameAndOnlyTheLabelMoves) {
    button.normalRect = Rect(0, 0, 90, 30);
    button.overRect = Rect(0, 30, 90, 30);
    button.downRect = Rect(0, 60, 90, 30);
    EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,0,30,10) a255"));
    button.isOver = true;
    EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,30,30,10) a255"));
    button.isDown = true;
    EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,60,30,10) a255"));
    // The frame stays at 0,0 because the down rectangle shows the press, yet the label still moves
    // by one pixel from 40,18.
    EXPECT_EQ(Labels().at(0).x, 41);
    EXPECT_EQ(Labels().at(0).y, 19);

    // A fading over frame over the normal one.
    button.isDown = false;
    // isOver is still set, but a strength above 0 takes precedence: the normal frame comes first
    // and the over frame on top, with alpha 0.25 * 255 = 63.75 cut to 63.
    button.overAlpha = 0.25;
    EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,0,30,10) a255", "Blt 0,0 src (0,30,30,10) a63"));

    // A disabled rectangle needs both a width and a height.
    button.SetDisabled(true);
    button.overAlpha = 0;
    // With the pointer away and no fade left, the normal frame is what remains when the rectangle
    // of height 0 is passed over.
    button.isOver = false;
    button.disabledRect = Rect(0, 0, 90, 0);
    EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,0,30,10) a255"));
    button.disabledRect = Rect(0, 90, 90, 30);
    EXPECT_THAT(Draw(), ElementsAre("Blt 0,0 src (0,90,30,10) a255"));
}

// The returned corners do not matter here. The first call on the target is the background fill in
// the default grey of the plain look, which no picture frame would produce.
TEST_F(DialogButtonLookTest, WithoutAPictureItDrawsAsAPlainButton) {
    button.componentImage = nullptr;
    Draw();
    ASSERT_FALSE(target.calls.empty());
    EXPECT_EQ(target.calls[0].op, "FillRect");
    EXPECT_EQ(target.calls[0].colour, Rgba(212, 212, 212));
}

}  // namespace
}  // namespace Pyxa
