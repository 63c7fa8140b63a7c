/*
 * Runs dialogs under a scripted message box: the script supplies the button ids that the modal
 * loop delivers, and a probe dialog records what reached its handler. Centring is checked as plain
 * arithmetic on bare windows, and placement storage by reading the registry once the dialog has
 * closed. The radio group checks run from inside WM_INITDIALOG, while the controls of a template
 * built in memory exist.
 */
#include "foundation/app/kr_dialog.h"

#include <gtest/gtest.h>

#include "foundation/app/kr_reg.h"
#include "platform/message_box.h"

namespace {

class ProbeDialog : public KrDialog {
public:
    explicit ProbeDialog(int id) : KrDialog(id) {}
    explicit ProbeDialog(const char* name) : KrDialog(name) {}
    std::intptr_t OnMessage(std::uint32_t message, platform::WPARAM wparam, platform::LPARAM) override {
        if (message == platform::WM_INITDIALOG) {
            // DoModalRunsUntilTheHandlerEndsAndIsCentredOnItsParent compares this rectangle with
            // the centred position, so centring has to be done before the handler sees
            // WM_INITDIALOG.
            init_rect = GetWindow()->GetRect();
            return 1;
        }
        if (message == platform::WM_COMMAND) {
            // The control id is the low word of wparam; the high word carries the notification
            // code and is masked off.
            commands.push_back(static_cast<int>(wparam & 0xFFFF));
            // 77 differs from the button id 1, so DoModal answering 77 shows that the EndDialog
            // value is returned and not the id.
            if ((wparam & 0xFFFF) == 1) platform::EndDialog(GetWindow(), 77);
        }
        return 0;
    }
    RECT init_rect{};
    std::vector<int> commands;
};

class UnnamedDialog : public ProbeDialog {
public:
    // Id 0 gives neither a number nor a template name, so GetName falls back to the type name, and
    // to that of the most derived class.
    UnnamedDialog() : ProbeDialog(0) {}
};

TEST(KrDialogTest, PlacementNames) {
    EXPECT_EQ(ProbeDialog(202).GetName(), "202");
    EXPECT_EQ(ProbeDialog("LAUNCHER").GetName(), "LAUNCHER");
    EXPECT_EQ(UnnamedDialog().GetName(), "(anonymous namespace)::UnnamedDialog");
}

TEST(KrDialogTest, CentreOnWindowTruncatesTowardZero) {
    platform::Window reference;
    reference.Move(0, 0, 800, 600);
    platform::Window window;
    window.Move(5, 5, 101, 51);
    CentreOnWindow(&reference, &window);
    // Both halves truncate separately: 800 / 2 - 101 / 2 = 400 - 50 = 350, and 600 / 2 - 51 / 2 =
    // 300 - 25 = 275.
    EXPECT_EQ(window.GetRect().left, 350);
    EXPECT_EQ(window.GetRect().top, 275);
    EXPECT_EQ(window.GetRect().right - window.GetRect().left, 101);

    reference.Move(-101, -11, 101, 11);  // (-101 + 0) / 2 = -50, (-11 + 0) / 2 = -5
    window.Move(0, 0, 10, 10);
    CentreOnWindow(&reference, &window);
    // -50 - 10 / 2 = -55. Rounding down would make the midpoint -51 and the result -56, so the
    // negative case tells the two roundings apart.
    EXPECT_EQ(window.GetRect().left, -55);
    EXPECT_EQ(window.GetRect().top, -10);
}

TEST(KrDialogTest, DoModalRunsUntilTheHandlerEndsAndIsCentredOnItsParent) {
    // 2001 is only recorded and leaves the dialog running; the 1 after it ends the loop.
    platform::ScopedMessageBoxScript script({2001, 1});
    ProbeDialog dialog(201);
    EXPECT_EQ(dialog.DoModal(), 77);
    EXPECT_EQ(dialog.commands, (std::vector<int>{2001, 1}));
    const RECT desktop = platform::GetDesktopWindow()->GetRect();
    const int width = dialog.init_rect.right - dialog.init_rect.left;
    // DoModal got no parent, so the desktop takes its place as the reference.
    EXPECT_EQ(dialog.init_rect.left, (desktop.left + desktop.right) / 2 - width / 2);
}

TEST(KrDialogTest, AnUnknownTemplateGivesMinusOne) {
    platform::ScopedMessageBoxScript script;
    ProbeDialog dialog(999);
    EXPECT_EQ(dialog.DoModal(), -1);
    // Nothing was shown, so the failure comes before any box is put up.
    EXPECT_TRUE(script.Shown().empty());
}

TEST(KrDialogTest, CentredDialogsLeaveThePlacementKeysAlone) {
    platform::ScopedMessageBoxScript script;
    ProbeDialog dialog(202);
    dialog.DoModal();
    KrConstReg dialogs;
    // This needs the key to be absent beforehand, so a test that creates it has to remove it
    // again, as the next one does.
    EXPECT_FALSE(dialogs.Open(platform::HKEY_CURRENT_USER, "Software\\Krandell\\Dialogs"));
}

TEST(KrDialogTest, AnUncentredDialogKeepsItsPlacement) {
    platform::ScopedMessageBoxScript script;
    ProbeDialog dialog(204);
    // With centring off the placement is stored on closing, under a sub key named after the
    // dialog's id.
    dialog.centre = false;
    dialog.DoModal();
    KrConstReg placement;
    ASSERT_TRUE(placement.Open(platform::HKEY_CURRENT_USER, "Software\\Krandell\\Dialogs\\204"));
    std::uint32_t width = 0;
    EXPECT_TRUE(placement.ReadDword("Width", width));
    // The stored width is in pixels, so 186 dialog units have to be converted before comparing.
    EXPECT_EQ(static_cast<int>(width), platform::DialogUnitsToPixelsX(186));
    // An empty name opens the company key itself, whose write key is needed to delete the sub key
    // below it.
    KrReg root("");
    platform::RegDeleteKey(root.GetWriteKey(), "Dialogs");
}

TEST(KrDialogTest, AlreadyRunningShowsItsTextAndEndsWithOk) {
    platform::ScopedMessageBoxScript script;
    CAlreadyRunningDlg dialog;
    dialog.text = "\"Game\" is already running";
    EXPECT_EQ(dialog.DoModal(), 1);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "\"Game\" is already running");
    EXPECT_EQ(script.Shown()[0].buttons.size(), 1u);
}

// A dialog with a radio group: controls 10 (group start), 11, text 12,
// 13, then 14 starting the next group.
class RadioDialog : public KrDialog {
public:
    RadioDialog() : KrDialog(0) {}
    std::intptr_t OnMessage(std::uint32_t message, platform::WPARAM, platform::LPARAM) override {
        if (message == platform::WM_INITDIALOG) test(GetWindow());
        if (message == platform::WM_COMMAND) platform::EndDialog(GetWindow(), 1);
        return 0;
    }
    // Must be set before the dialog runs, since WM_INITDIALOG calls it without a check.
    void (*test)(platform::HWND) = nullptr;
};

void RunRadioTest(void (*test)(platform::HWND)) {
    using platform::ControlKind;
    platform::DialogTemplate t{0, "Radio", 100, 100,
                               {{10, ControlKind::kRadioButton, "a", 0, 0, 1, 1, platform::WS_GROUP},
                                {11, ControlKind::kRadioButton, "b", 0, 0, 1, 1, 0},
                                {12, ControlKind::kText, "t", 0, 0, 1, 1, 0},
                                {13, ControlKind::kRadioButton, "c", 0, 0, 1, 1, 0},
                                {14, ControlKind::kRadioButton, "d", 0, 0, 1, 1, platform::WS_GROUP},
                                {1, ControlKind::kDefaultButton, "OK", 0, 0, 1, 1, 0}}};
    platform::ScopedMessageBoxScript script;
    RadioDialog dialog;
    dialog.test = test;
    // The dialog object travels as the init parameter, which is how DialogProc finds the object to
    // pass messages to.
    platform::RunModalDialog(t, nullptr, &KrDialog::DialogProc, reinterpret_cast<platform::LPARAM>(&dialog));
}

TEST(KrDialogTest, RadioGroupGetAndSet) {
    RunRadioTest([](platform::HWND d) {
        // 5 is a value the read has to replace: with no button checked the index becomes -1.
        int index = 5;
        // The last argument picks the direction: true reads the buttons into index, false checks
        // the button that index names.
        KrDialog::RadioGroup(10, d, index, true);
        EXPECT_EQ(index, -1);

        index = 1;
        KrDialog::RadioGroup(10, d, index, false);
        EXPECT_EQ(d->GetItem(10)->GetCheck(), platform::BST_UNCHECKED);
        EXPECT_EQ(d->GetItem(11)->GetCheck(), platform::BST_CHECKED);
        EXPECT_EQ(d->GetItem(13)->GetCheck(), platform::BST_UNCHECKED);

        // The text control is skipped without counting: 13 is index 2.
        index = 2;
        KrDialog::RadioGroup(10, d, index, false);
        // A value that no button has, so the 2 read back must come from control 13.
        index = -7;
        KrDialog::RadioGroup(10, d, index, true);
        EXPECT_EQ(index, 2);
        EXPECT_EQ(d->GetItem(14)->GetCheck(), platform::BST_UNCHECKED);

        // Two selected: the last one wins.
        d->GetItem(10)->SetCheck(platform::BST_CHECKED);
        // Button 13 is still checked from before, so indexes 0 and 2 are both set and the read
        // gives 2.
        KrDialog::RadioGroup(10, d, index, true);
        EXPECT_EQ(index, 2);
    });
}

}  // namespace
