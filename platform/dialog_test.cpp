/*
 * Runs a sample dialog against scripted message box answers and checks what its procedure was sent
 * and what was shown. Each answer reaches Procedure as WM_COMMAND, and Procedure logs every
 * message to the Trace behind g_trace, so a test that runs the dialog must point g_trace at a live
 * Trace first and clear it before that Trace goes.
 */
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/message_box.h"

namespace platform {
namespace {

struct Trace {
    std::vector<std::uint32_t> messages;
    int end_on = IDOK;
};
Trace* g_trace = nullptr;

std::intptr_t Procedure(HWND dialog, std::uint32_t message, WPARAM wparam, LPARAM lparam) {
    g_trace->messages.push_back(message);
    // Control 20 is blank in the template, so this text can be in the box only if the procedure
    // runs before the box is shown.
    if (message == WM_INITDIALOG) SetDlgItemText(dialog, 20, "filled in");
    if (message == WM_COMMAND && static_cast<int>(wparam) == g_trace->end_on) EndDialog(dialog, 42);
    return 0;
}

DialogTemplate Sample() {
    return DialogTemplate{7, "Caption", 100, 50,
                          {{-1, ControlKind::kText, "Fixed text", 0, 0, 10, 10, 0},
                           {20, ControlKind::kEdit, "", 0, 0, 10, 10, 0},
                           {1, ControlKind::kDefaultButton, "OK", 0, 0, 10, 10, 0},
                           {9, ControlKind::kButton, "Again", 0, 0, 10, 10, 0}}};
}

TEST(DialogTest, RunsUntilTheProcedureEndsIt) {
    Trace trace;
    g_trace = &trace;
    // The two 9s miss end_on and the box comes back; IDOK matches and ends the run with 42, hence
    // three commands and three boxes.
    ScopedMessageBoxScript script({9, 9, IDOK});
    EXPECT_EQ(RunModalDialog(Sample(), nullptr, &Procedure, 0), 42);
    EXPECT_EQ(trace.messages, (std::vector<std::uint32_t>{WM_INITDIALOG, WM_COMMAND, WM_COMMAND, WM_COMMAND, WM_DESTROY}));
    const auto shown = script.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "Caption");
    EXPECT_EQ(shown[0].text, "Fixed text\nfilled in");
    ASSERT_EQ(shown[0].buttons.size(), 2u);
    EXPECT_EQ(shown[0].default_id, IDOK);
    EXPECT_EQ(shown[0].buttons[1].label, "Again");
    g_trace = nullptr;
}

TEST(DialogTest, ADialogThatNeverEndsGivesUpWithMinusOne) {
    Trace trace;
    // No control in Sample has this id, so EndDialog is never reached.
    trace.end_on = 12345;
    g_trace = &trace;
    ScopedMessageBoxScript script;
    EXPECT_EQ(RunModalDialog(Sample(), nullptr, &Procedure, 0), -1);
    EXPECT_EQ(trace.messages.back(), WM_DESTROY);
    g_trace = nullptr;
}

TEST(DialogTest, ControlsAnswerTheirDialogCode) {
    Window radio;
    EXPECT_EQ(SendMessage(&radio, WM_GETDLGCODE, 0, 0), 0);
    EXPECT_EQ(EndDialog(&radio, 1), false);
    EXPECT_EQ(DialogUnitsToPixelsX(228), 342);
    EXPECT_EQ(DialogUnitsToPixelsY(118), 191);
}

}  // namespace
}  // namespace platform
