/*
 * Checks where the crash window's layout puts its parts and when it offers sending, with and
 * without a report address.
 */
#include "framework/app/crash_window.h"

#include <gtest/gtest.h>

namespace Pyxa {
namespace {

TEST(CrashWindowTest, WithoutAReportAddressCloseNowSpansTheWholeWidth) {
    const FatalErrorLayout alone = LayoutFatalErrorWindow(false, true);
    EXPECT_FALSE(alone.hasSendButton);
    EXPECT_EQ(alone.closeButton, Rect(8, 268, 384, 24));
    EXPECT_EQ(alone.message, Rect(8, 8, 384, 84));
    EXPECT_EQ(alone.report, Rect(8, 92, 384, 168));

    const FatalErrorLayout both = LayoutFatalErrorWindow(true, true);
    EXPECT_TRUE(both.hasSendButton);
    EXPECT_TRUE(both.sendEnabled);
    EXPECT_EQ(both.sendButton, Rect(8, 268, 188, 24));
    // The pair fills the 384 pixels of the lone button: 188 + 8 of gap + 188, so the right edge
    // stays at 392.
    EXPECT_EQ(both.closeButton, Rect(204, 268, 188, 24));
    // Without an application object there is nothing to send with.
    EXPECT_FALSE(LayoutFatalErrorWindow(true, false).sendEnabled);
}

}  // namespace
}  // namespace Pyxa
