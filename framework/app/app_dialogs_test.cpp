// The application's dialog registry: placement, ids in use, the three ways
// of closing, modal dialogs, and what the destructor deletes.

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/app/dialog.h"
#include "framework/app/testing/test_app.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/testing/fixed_width_font.h"

namespace Pyxa::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A dialog that measures with fixed fonts and tells when it is deleted.
class TracedDialog : public Dialog {
public:
    // The flag may be null. Otherwise it must outlive the dialog, because the destructor writes to
    // it.
    TracedDialog(int id, bool isModal, int buttonMode, bool* deleted)
        : Dialog(id, isModal, L"Header", L"Body", L"Footer", buttonMode), deleted_(deleted) {
        // Fixed metrics keep the measured height independent of the fonts installed on the
        // machine.
        FixedWidthFont header{10, 12, 16, 2};
        FixedWidthFont lines{10, 12, 16, 0};
        SetHeaderFont(header);
        SetLinesFont(lines);
    }
    ~TracedDialog() override {
        if (deleted_ != nullptr) *deleted_ = true;
    }

private:
    bool* deleted_;
};

class DialogApp : public TestApp {
public:
    // The texts passed in are ignored, so every dialog made through ShowDialog has the same
    // content and only id, modality and buttons vary.
    Dialog* CreateDialog(int id, bool isModal, const std::wstring&, const std::wstring&, const std::wstring&,
                         int buttonMode) override {
        return new TracedDialog(id, isModal, buttonMode, nullptr);
    }
    void OnModalDialogOpened() override { hooks.push_back("opened"); }
    void OnModalDialogClosed() override { hooks.push_back("closed"); }

    // One shared list for both hooks lets a test check their order as well as their number.
    std::vector<std::string> hooks;
};

class DialogRegistryTest : public ::testing::Test {
protected:
    DialogRegistryTest() {
        app.instanceFolder = dir.Path();
        // Static members, so a value left by another test would carry over into this one.
        PyxaAppBase::idleSuspended = false;
        PyxaAppBase::redrawFailing = false;
        app.Init();
        app.loaderAcknowledged = true;
    }
    // Reads the widget's own back pointer, so the widget must not have been deleted yet.
    bool InManager(Widget* w) { return w->manager == app.widgetManager.get(); }

    // The application is declared last and therefore destroyed first, while the clock, the windows
    // and the folder it uses still exist.
    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ScopedMessageBoxScript boxes;
    kr_testing::TempDir dir;
    DialogApp app;
};

TEST_F(DialogRegistryTest, ADialogWithoutAWidthIsPlacedByTheScreenSize) {
    // For the odd size, 641 / 2 = 320, (641 - 320) / 2 = 160 and 483 / 5 = 96.
    const struct {
        int screenWidth, screenHeight;
        Rect placed;  // the dialog's height is its measured height
    } cases[] = {
        {640, 480, Rect(160, 96, 320, 0)},
        {800, 600, Rect(200, 120, 400, 0)},
        {641, 483, Rect(160, 96, 320, 0)},  // divisions truncate
    };
    for (const auto& c : cases) {
        app.width = c.screenWidth;
        app.height = c.screenHeight;
        // Id 3 is used in each round, so adding the new dialog closes the one before it. That
        // leaves one dialog from the loop for the count at the end.
        Dialog* d = app.CreateDialog(3, false, L"", L"", L"", 1);
        // Measured before the dialog is added, while its width is still 0, so the expected height
        // does not come from the placement under test.
        const int measured = d->MeasureHeight(c.placed.width);
        app.AddDialog(d);
        EXPECT_EQ(d->GetRect(), Rect(c.placed.x, c.placed.y, c.placed.width, measured)) << c.screenWidth;
        EXPECT_TRUE(InManager(d));
        EXPECT_TRUE(InManager(d->yesButton.get()));  // its buttons came along
    }
    // A dialog that has a width keeps its place.
    Dialog* sized = app.CreateDialog(4, false, L"", L"", L"", 0);
    sized->Resize(5, 6, 70, 80);
    app.AddDialog(sized);
    EXPECT_EQ(sized->GetRect(), Rect(5, 6, 70, 80));
    EXPECT_EQ(app.GetDialogCount(), 2);
}

TEST_F(DialogRegistryTest, ShowDialogWithAnIdInUseClosesTheOldDialogFirst) {
    Dialog* first = app.ShowDialog(7, false, L"", L"", L"", 1);
    Dialog* second = app.ShowDialog(7, false, L"", L"", L"", 2);
    ASSERT_NE(first, second);
    EXPECT_EQ(app.FindDialog(7), second);
    EXPECT_EQ(app.GetDialogCount(), 1);
    // The old dialog can still be read here because its deletion is only queued.
    EXPECT_EQ(first->result, 0);  // closed unanswered
    EXPECT_FALSE(InManager(first));
    EXPECT_FALSE(InManager(first->yesButton.get()));
    EXPECT_TRUE(InManager(second));
    // The old one goes after the current update.
    EXPECT_THAT(app.deferredDeletes, ElementsAre(first));
}

TEST_F(DialogRegistryTest, ClosingAnUnknownIdAnswersFalseAndChangesNothing) {
    Dialog* d = app.ShowDialog(1, false, L"", L"", L"", 1);
    EXPECT_FALSE(app.CloseDialog(2));
    EXPECT_FALSE(app.CloseDialog(2, true, true));
    // A null pointer is turned away before its id is read.
    EXPECT_FALSE(app.CloseDialog(static_cast<Dialog*>(nullptr)));
    EXPECT_EQ(app.GetDialogCount(), 1);
    EXPECT_EQ(d->result, Dialog::kNoResult);
    EXPECT_TRUE(InManager(d));
    EXPECT_THAT(app.deferredDeletes, IsEmpty());
}

TEST_F(DialogRegistryTest, TheThreeWaysOfClosing) {
    // The four combinations of the two flags. The third shows that deleting alone also takes the
    // widget out of the manager, which would otherwise keep a pointer to a deleted dialog.
    const struct {
        const char* name;
        bool removeWidget, deleteDialog;
        bool staysInManager, deleted;
    } cases[] = {
        {"keep it all", false, false, true, false},
        {"remove only", true, false, false, false},
        {"delete (removes too)", false, true, false, true},
        {"remove and delete", true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool deleted = false;
        auto* d = new TracedDialog(5, false, 1, &deleted);
        app.AddDialog(d);
        EXPECT_TRUE(app.CloseDialog(5, c.removeWidget, c.deleteDialog));
        EXPECT_EQ(app.FindDialog(5), nullptr);
        EXPECT_EQ(app.GetDialogCount(), 0);
        EXPECT_EQ(d->result, 0);
        // Checked before the flush, since afterwards the dialog may no longer exist.
        EXPECT_EQ(InManager(d), c.staysInManager);
        app.FlushDeferredDeletes();
        EXPECT_EQ(deleted, c.deleted);
        // Closing without deletion hands the dialog back, so the test deletes it, taking it out of
        // the manager first if it is still there.
        if (!c.deleted) {
            if (c.staysInManager) app.widgetManager->RemoveWidget(d);
            delete d;  // the caller owns it again
        }
    }
}

TEST_F(DialogRegistryTest, AnAnsweredDialogKeepsItsResultAndTheOtherFormsCloseByItsId) {
    Dialog* d = app.ShowDialog(6, false, L"", L"", L"", 1);
    // Calling the handler directly stands in for a click. It sets the result but leaves the dialog
    // registered, as the next line shows.
    d->OnButtonReleased(Dialog::kNoButtonId);
    EXPECT_EQ(app.DialogResult(6), Dialog::kNoButtonId);
    EXPECT_TRUE(app.CloseDialog(d));
    // Closing writes 0 only over kNoResult, so the answer survives and can still be read until the
    // queued deletion runs.
    EXPECT_EQ(d->result, Dialog::kNoButtonId);
    EXPECT_FALSE(app.HasDialog(6));
    // The registry has forgotten the id, so the answer is no longer available through it.
    EXPECT_EQ(app.DialogResult(6), Dialog::kNoResult);
}

TEST_F(DialogRegistryTest, AModalDialogIsTheBaseModalWidgetWhileRegistered) {
    Dialog* plain = app.ShowDialog(1, false, L"", L"", L"", 1);
    Dialog* modal = app.ShowDialog(2, true, L"", L"", L"", 1);
    EXPECT_EQ(app.widgetManager->baseModalWidget, modal);
    // A single entry, although two dialogs were shown: the plain one does not call the hook.
    EXPECT_THAT(app.hooks, ElementsAre("opened"));
    app.CloseDialog(2);
    EXPECT_EQ(app.widgetManager->baseModalWidget, nullptr);
    EXPECT_THAT(app.hooks, ElementsAre("opened", "closed"));
    app.CloseDialog(plain);
    EXPECT_THAT(app.hooks, ElementsAre("opened", "closed"));
}

TEST_F(DialogRegistryTest, AddingARegisteredDialogAgainMovesItAndNeverDeletesIt) {
    bool deleted = false;
    auto* d = new TracedDialog(3, false, 1, &deleted);
    app.AddDialog(d);
    // Without the search by pointer in AddDialog, closing id 3 here would queue the very dialog
    // being added for deletion.
    app.AddDialog(d);      // the same id
    app.AddDialog(8, d);   // another id
    EXPECT_EQ(app.GetDialogCount(), 1);
    EXPECT_EQ(app.FindDialog(3), nullptr);
    EXPECT_EQ(app.FindDialog(8), d);
    EXPECT_TRUE(InManager(d));
    // A dialog queued by mistake during the moves would be deleted now, and the flag would show
    // it.
    app.FlushDeferredDeletes();
    EXPECT_FALSE(deleted);
    // Closed and deleted here, while the flag it sets still lives.
    EXPECT_TRUE(app.CloseDialog(8, true, true));
    app.FlushDeferredDeletes();
    EXPECT_TRUE(deleted);
}

// Written without the fixture because the application has to be destroyed inside the test body.
TEST(DialogRegistryLifetimeTest, TheDestructorDeletesTheRegisteredDialogsOnce) {
    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ScopedMessageBoxScript boxes;
    kr_testing::TempDir dir;
    // Declared outside the inner block, so the flags still exist when the application's destructor
    // deletes the dialogs.
    bool registered = false, closed = false;
    {
        DialogApp app;
        app.instanceFolder = dir.Path();
        app.Init();
        app.AddDialog(new TracedDialog(1, true, 1, &registered));
        app.AddDialog(new TracedDialog(2, false, 1, &closed));
        // At the end of the block dialog 1 is only in the registry and dialog 2 only in the
        // deferred deletes, so the destructor has to clear both.
        app.CloseDialog(2);  // waits in the deferred deletes
    }
    EXPECT_TRUE(registered);
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace Pyxa::testing
