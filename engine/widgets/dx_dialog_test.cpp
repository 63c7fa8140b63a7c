/*
 * Runs modal dialogs in a test application and checks what they do to buttons, the current widget,
 * the cursor, text input and positions. DoModal blocks until the dialog ends, so the modal tests
 * put their checks and the ending action in the onShown hook, which runs inside that call, and
 * compare the returned result afterwards. An undecided dialog has the result -1. The fixture
 * resets the state that dialogs share before each test.
 */
#include "engine/widgets/dx_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "engine/app/testing/engine_app_fixture.h"
#include "engine/widgets/edit_control.h"
#include "framework/app/widget_manager.h"
#include "platform/window.h"

namespace engine_testing {
namespace {

class TestDialog : public KrDxDialog {
public:
    void OnShown() override {
        ++shown;
        if (onShown) onShown();
    }
    void Tick() override {
        // The base step runs first, so onTick sees the state after the update, such as the
        // background's new opacity during a fade.
        KrDxDialog::Tick();
        ++ticks;
        if (onTick) onTick();
    }
    int shown = 0;
    int ticks = 0;
    std::function<void()> onShown;
    std::function<void()> onTick;
};

class DialogTest : public EngineAppFixture {
protected:
    void SetUp() override {
        StartApp();
        SetFocus(true);
        screen.Resize(0, 0, 800, 600);
        app->SetCurrentWidget(&screen);
        clock->Advance(1000);
        // The layer and the dialog pointer are static and shared by all dialogs; without the reset
        // a test would start with what an earlier one left.
        KrDxDialog::SetDialogLayer(KrDxDialog::kLayerUnset);
        KrDxDialog::SetDialogPointer(nullptr);
    }
    // screen is a member of the fixture, so the app must let go of it before it is destroyed.
    void TearDown() override { app->SetCurrentWidget(nullptr); }

    // An opaque w x h overlay at (x, y).
    static void Solid(KrOverlay& o, int w, int h, int x = 0, int y = 0) {
        o.CreateImage(w, h, true, true);
        std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h, 0xFF406080);
        o.GetImage()->SetBits(pixels.data(), w, h, true);
        o.SetPos(x, y);
    }
    static void MakeButton(KrButton& b, int id, int flags = 0) {
        Solid(b, 20, 20);
        b.styleFlags = flags;
        b.SetTiles(2, 2, 1);
        b.id = id;
    }
    // The button lands at (bx + 10, by + 70), and releasing it ends the dialog with id as the
    // result. It goes in by pointer, so the caller keeps it alive while the dialog uses it.
    void Build(TestDialog& d, KrButton& b, int id, int bx, int by) {
        KrOverlay bg(31);
        Solid(bg, 200, 100, bx, by);
        d.SetBackground(bg);
        MakeButton(b, id);
        d.AddButton(&b, 10, 70);
    }

    RecordingWidget screen;
};

TEST_F(DialogTest, NestedDialogsEndedByPostedReleasesRestoreButtonsAndCursor) {
    KrButton screenButton;
    MakeButton(screenButton, 1);
    screenButton.Activate("screen");
    app->cursorNumber = 11;  // the game hides the system cursor

    TestDialog outer, inner;
    KrButton outerButton, innerButton;
    Build(outer, outerButton, 7, 100, 100);
    Build(inner, innerButton, 3, 300, 300);
    EXPECT_EQ(KrDxDialog::DialogLayer(), 1);

    int innerResult = -2;
    inner.onShown = [&] {
        EXPECT_EQ(KrDxDialog::ModalDepth(), 2);
        EXPECT_EQ(app->CurrentWidget(), &inner);
        EXPECT_FALSE(screenButton.acceptsInput);
        EXPECT_FALSE(outerButton.acceptsInput);
        EXPECT_TRUE(innerButton.acceptsInput);
        app->PostButtonRelease(&innerButton);
    };
    outer.onShown = [&] {
        EXPECT_EQ(app->cursorNumber, 0);  // the arrow while a dialog runs
        EXPECT_FALSE(screenButton.acceptsInput);
        EXPECT_TRUE(app->IsRegistered(&outerButton));
        EXPECT_EQ(outerButton.GetLayer(), 1);
        innerResult = inner.DoModal(0);
        // The inner dialog is gone; the outer one is current again, with its buttons.
        EXPECT_EQ(KrDxDialog::ModalDepth(), 1);
        EXPECT_EQ(app->CurrentWidget(), &outer);
        EXPECT_TRUE(outerButton.acceptsInput);
        EXPECT_FALSE(screenButton.acceptsInput);
        EXPECT_FALSE(app->IsRegistered(&innerButton));
        EXPECT_EQ(app->cursorNumber, 0);  // restored only by the outermost
        app->PostButtonRelease(&outerButton);
    };
    EXPECT_EQ(outer.DoModal(0), 7);
    EXPECT_EQ(innerResult, 3);
    EXPECT_EQ(KrDxDialog::ModalDepth(), 0);
    EXPECT_EQ(app->CurrentWidget(), &screen);
    EXPECT_TRUE(screenButton.acceptsInput);
    EXPECT_FALSE(app->IsRegistered(&outerButton));
    EXPECT_FALSE(outerButton.IsShown());
    EXPECT_EQ(app->cursorNumber, 11);
    EXPECT_TRUE(app->suspendedButtonSets.empty());
    EXPECT_EQ(Pyxa::PyxaAppBase::ModalNestingLevel(), 0);
    screenButton.Deactivate();
}

// The desktop's text input (and its input method) is on only while a dialog
// whose edit control takes its keys is the current widget, at the field;
// a dialog over it takes it away until it ends.
TEST_F(DialogTest, TheTextInputIsOnAtTheFieldOnlyWhileADialogWithAnEditControlRuns) {
    using Field = std::optional<RECT>;
    // The latest recorded change tells the current state: a rectangle means on at that place, none
    // means off. An empty record counts as off too.
    const auto last = [&]() -> Field {
        return Windows().textInput.empty() ? Field{} : Windows().textInput.back().second;
    };
    TestDialog named, question;
    KrButton namedButton, questionButton;
    Build(named, namedButton, 7, 100, 100);
    Build(question, questionButton, 3, 300, 300);
    KrEditControl entry;
    entry.SetPos(150, 160);
    entry.Setup(KrFont(), 120, 30);
    named.AddChild(&entry, KrDxDialog::kKeepOffset, KrDxDialog::kKeepOffset, false);
    const platform::WindowHandle window = app->mainWindow;

    EXPECT_FALSE(last());
    // Starts with a rectangle, so that finding none at the end proves the hook ran and saw the
    // input off.
    Field inQuestion = RECT{};
    named.onShown = [&] {
        ASSERT_TRUE(last());
        EXPECT_EQ(Windows().textInput.back().first, window);
        const KrRect field = entry.GetField();
        EXPECT_EQ(KrRect(*last()), field);  // the game's picture fills the client area
        question.onShown = [&] {
            inQuestion = last();
            app->PostButtonRelease(&questionButton);
        };
        question.DoModal(0);
        EXPECT_EQ(KrRect(*last()), field);
        app->PostButtonRelease(&namedButton);
    };
    EXPECT_EQ(named.DoModal(0), 7);
    EXPECT_FALSE(inQuestion);
    EXPECT_FALSE(last());
}

TEST_F(DialogTest, BoundLettersEndTheDialogInEitherCaseButTogglesNever) {
    struct Case {
        int pressed;
        int expected;
    };
    for (const Case& c : {Case{'y', 5}, Case{'Y', 5}, Case{'t', 99}, Case{'q', 99}}) {
        SCOPED_TRACE(c.pressed);
        TestDialog d;
        KrButton yes, toggle;
        Build(d, yes, 5, 100, 100);
        MakeButton(toggle, 6, KrButton::kToggle);
        d.AddButtonWithKey(&yes, 'Y');
        d.AddButtonWithKey(&toggle, 't');
        d.onShown = [&] {
            d.HandleKey(c.pressed);
            // Without a result the dialog would go on running and DoModal would not return, so an
            // ignored key ends it with 99.
            if (d.ModalDepth() == 1 && d.Result() == -1) d.EndDialog(99);
        };
        EXPECT_EQ(d.DoModal(0), c.expected);
    }
}

// On a Cyrillic or Greek layout the Y key types a letter of its own
// script: the letter shortcut answers to the key held as it comes.
TEST_F(DialogTest, ALetterShortcutAnswersToItsKeyOnEveryLayout) {
    struct Case {
        const char* what;
        std::vector<int> held;  // virtual keys
        int typed;
        int expected;
    };
    // A typed Latin letter decides by itself: 'q' with the Y key held matches nothing. For a
    // letter of another script the held key decides, so 0x43D with Y held gives 5, unless Ctrl is
    // held too.
    const Case cases[] = {
        {"ru Y key", {'Y'}, 0x43D, 5},
        {"gr Y key", {'Y'}, 0x3C5, 5},
        {"ru N key", {'N'}, 0x442, 6},
        {"another letter key", {'Q'}, 0x439, 99},
        {"with Ctrl held", {platform::VK_CONTROL, 'Y'}, 0x259, 99},
        {"a Latin letter of another key", {'Y'}, 'q', 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDialog d;
        KrButton yes, no;
        Build(d, yes, 5, 100, 100);
        MakeButton(no, 6);
        d.AddButtonWithKey(&yes, 'y');
        d.AddButtonWithKey(&no, 'n');
        d.onShown = [&] {
            // The dialog looks at the held keys as well as the typed code. They go up again so
            // that the next case starts with no key held.
            for (int key : c.held) app->widgetManager->KeyDown(key);
            d.HandleKey(c.typed);
            for (int key : c.held) app->widgetManager->KeyUp(key);
            if (d.ModalDepth() == 1 && d.Result() == -1) d.EndDialog(99);
        };
        EXPECT_EQ(d.DoModal(0), c.expected);
    }
}

TEST_F(DialogTest, FadeInOnThe3DDisplayOnly) {
    TestDialog d;
    KrButton ok;
    Build(d, ok, 2, 100, 100);
    KrOverlay child(31);
    Solid(child, 10, 10);
    child.SetTransparency(50);  // added at half opacity: it fades in to half
    d.AddChild(&child, 20, 20, false);
    std::vector<int> backgroundAlpha;
    d.onTick = [&] { backgroundAlpha.push_back(static_cast<int>(d.Background()->GetTint() >> 24)); };
    // The fade runs before OnShown, so ending the dialog here leaves the 50 fade steps as the
    // whole tick count.
    d.onShown = [&] { d.EndDialog(1); };
    app->display->Set3D(true);
    ASSERT_TRUE(app->IsHardware3DOn());
    EXPECT_EQ(d.DoModal(50), 1);
    ASSERT_GE(backgroundAlpha.size(), 2u);
    EXPECT_EQ(backgroundAlpha.back(), 255);
    EXPECT_TRUE(std::is_sorted(backgroundAlpha.begin(), backgroundAlpha.end()));
    EXPECT_LT(backgroundAlpha.front(), 20);
    EXPECT_EQ(d.shown, 1);
    // Half of 255 is 127.5, rounded up to 128: the fade ends at the child's own opacity, not at
    // 255.
    EXPECT_EQ(child.GetTint() >> 24, 128u);
    EXPECT_EQ(d.ticks, 50);  // one step a update over the fade time
    EXPECT_EQ(ok.GetTint() >> 24, 255u);

    app->display->Set3D(false);
    TestDialog flat;
    KrButton ok2;
    Build(flat, ok2, 2, 100, 100);
    flat.onShown = [&] { flat.EndDialog(4); };
    EXPECT_EQ(flat.DoModal(50), 4);
    EXPECT_EQ(flat.ticks, 0);  // shown at once, no loop needed
}

// With the background at (550, 100), the label covers (650, 110) to (700, 130) and the button
// (560, 170) to (580, 190). A press on either must not start a drag.
TEST_F(DialogTest, DraggingStaysOnScreenAndNeedsADragHandle) {
    TestDialog d;
    KrButton ok;
    Build(d, ok, 2, 550, 100);
    KrOverlay label(31);
    Solid(label, 50, 20);
    d.AddChild(&label, 100, 10, false);
    d.LeftDragStart(660, 115);  // on the label: no drag, though the background lies under it
    EXPECT_FALSE(d.IsDragging());
    d.LeftDragStart(565, 175);  // on the button: no drag
    EXPECT_FALSE(d.IsDragging());
    d.LeftDragStart(560, 110);
    ASSERT_TRUE(d.IsDragging());
    // The pointer moves by 140, which would put the background at x = 690; it stops at 800 - 200 =
    // 600. The children keep their offsets: 600 + 100 for the label, 600 + 10 for the button.
    d.MouseInput(700, 110, true, false);
    EXPECT_EQ(d.Background()->GetX(), 600);  // its right edge on the screen's
    EXPECT_EQ(label.GetPos(), (KrPoint{700, 110}));
    EXPECT_EQ(ok.GetPos(), (KrPoint{610, 170}));
    // Movement counts from the last pointer position, not from where the drag began: 650 - 700 =
    // -50 and 50 - 110 = -60 take the background from (600, 100) to (550, 40).
    d.MouseInput(650, 50, true, false);
    EXPECT_EQ(d.Background()->GetPos(), (KrPoint{550, 40}));
    d.MouseInput(650, 50, false, false);
    EXPECT_FALSE(d.IsDragging());
}

TEST_F(DialogTest, NothingRunsWhileShuttingDown) {
    TestDialog d;
    KrButton ok;
    Build(d, ok, 2, 100, 100);
    app->shutDown = true;
    EXPECT_EQ(d.DoModal(0), -1);
    EXPECT_EQ(d.shown, 0);
    EXPECT_TRUE(app->suspendedButtonSets.empty());
    app->shutDown = false;
}

TEST_F(DialogTest, CenterAndOffsets) {
    TestDialog d;
    KrButton ok;
    Build(d, ok, 2, 0, 0);
    EXPECT_EQ(ok.GetPos(), (KrPoint{10, 70}));
    d.Center();
    EXPECT_EQ(d.Background()->GetPos(), (KrPoint{300, 250}));
    EXPECT_EQ(ok.GetPos(), (KrPoint{310, 320}));
    // The last two numbers are the right and bottom edges: the middle is (300, 200), and taking
    // off half the background gives (200, 150).
    d.Center(100, 100, 500, 300);
    EXPECT_EQ(d.Background()->GetPos(), (KrPoint{200, 150}));
    // RecomputeOffsets takes the button where it now stands, (-200, -150) from the background, so
    // the move to (10, 10) puts it at (-190, -140) instead of (20, 80).
    ok.SetPos(0, 0);
    d.RecomputeOffsets();
    d.Move(10, 10);
    EXPECT_EQ(ok.GetPos(), (KrPoint{-190, -140}));
    d.RemoveButton(&ok);
    d.Move(0, 0);
    EXPECT_EQ(ok.GetPos(), (KrPoint{-190, -140}));
}

}  // namespace
}  // namespace engine_testing
