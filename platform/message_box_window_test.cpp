/*
 * Checks where the message box puts its text and buttons, measured against the same font file, and
 * that no box is shown where no desktop can be reached. The layout tests build a request, pass it
 * to LayOutMessageBox and examine the struct it fills. The last test calls ShowMessageBoxWindow
 * under a changed environment and looks at both its outcome and the answer variable.
 */
#include "platform/message_box_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dd_text.h"
#include "platform/testing/scoped_env.h"

namespace {

using platform::MessageBoxLayout;

// Touching the far edge still counts as inside: x 10 with width 90 ends at 100 and fits a box 100
// wide.
bool Within(const MessageBoxLayout::Box& inner, int width, int height) {
    return inner.x >= 0 && inner.y >= 0 && inner.x + inner.width <= width && inner.y + inner.height <= height;
}

TEST(MessageBoxWindow, TheTextIsDrawnInTheProgramsOwnFontFile) {
    ASSERT_TRUE(std::filesystem::exists(platform::MessageBoxFontFile()))
        << "scripts/setup installs fonts-dejavu-core";
    // The box's measures come from that file, whatever the font
    // configuration makes of "sans" or "monospace".
    auto own = platform::ddraw::TextFont::OpenFile(platform::MessageBoxFontFile(), 15);
    // Stops the test here, since own is dereferenced below.
    ASSERT_NE(own, nullptr);
    MessageBoxLayout layout;
    const auto request = platform::MakeMessageBoxRequest("A line", "Caption", platform::MB_OK);
    ASSERT_TRUE(platform::LayOutMessageBox(request, &layout));
    // The layout adds 2 pixels to the height of the face at size 15, so a change of size or
    // spacing there must be made here too.
    EXPECT_EQ(layout.lineHeight, own->Height() + 2);
    EXPECT_EQ(platform::ddraw::TextFont::OpenFile("/no/such/font.ttf", 15), nullptr);
}

TEST(MessageBoxWindow, TextBreaksIntoLinesAndEveryPieceStaysInsideTheBox) {
    // An unbroken run with no space to wrap at; the last case holds two of them.
    const std::string longLine(60, 'w');
    const struct {
        const char* what;
        std::string text;
        std::uint32_t type;
        std::size_t lines;
        std::size_t buttons;
    } cases[] = {
        {"one line, one button", "Saved.", platform::MB_OK, 1, 1},
        {"a question in two lines", "Hardware Acceleration was switched on during this session.\r\n"
                                    "Would you like to keep Hardware Acceleration switched on?",
         platform::MB_YESNO | platform::MB_ICONQUESTION, 2, 2},
        {"no text", "", platform::MB_YESNOCANCEL, 1, 3},
        {"a long paragraph wraps", "word " + std::string("and more words to say ") + longLine + " " + longLine,
         platform::MB_RETRYCANCEL, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxLayout layout;
        ASSERT_TRUE(platform::LayOutMessageBox(platform::MakeMessageBoxRequest(c.text.c_str(), "Box", c.type),
                                               &layout));
        EXPECT_EQ(layout.lines.size(), c.lines);
        ASSERT_EQ(layout.buttons.size(), c.buttons);
        // Must be opened at the size the layout measures with, or the widths below would say
        // nothing about the box.
        auto font = platform::ddraw::TextFont::OpenFile(platform::MessageBoxFontFile(), 15);
        for (const std::wstring& line : layout.lines)
            EXPECT_LE(layout.textLeft + font->TextWidth(line), layout.width) << "a line leaves the box";
        // The right edge of the button before: one at x 100, 80 wide, lets the next start at 180
        // or later.
        int left = 0;
        for (const auto& b : layout.buttons) {
            EXPECT_TRUE(Within(b.box, layout.width, layout.height));
            EXPECT_GE(b.box.x, left) << "buttons stand left to right without overlapping";
            // With the text at 10 and two lines of 20, no button may start above 50.
            EXPECT_GE(b.box.y, layout.textTop + static_cast<int>(layout.lines.size()) * layout.lineHeight);
            left = b.box.x + b.box.width;
        }
    }
}

TEST(MessageBoxWindow, TheButtonsKeepTheOrderAndLabelsOfTheRequest) {
    MessageBoxLayout layout;
    ASSERT_TRUE(platform::LayOutMessageBox(platform::MakeMessageBoxRequest("Keep?", "Q", platform::MB_YESNO), &layout));
    // The count must hold before the elements are indexed.
    ASSERT_EQ(layout.buttons.size(), 2u);
    EXPECT_EQ(layout.buttons[0].id, platform::IDYES);
    EXPECT_EQ(layout.buttons[0].label, L"Yes");
    EXPECT_EQ(layout.buttons[1].id, platform::IDNO);
    EXPECT_EQ(layout.buttons[1].label, L"No");
}

// A display that cannot be reached leaves SDL on a driver without a
// desktop: no one could see or answer the box there, so the caller falls
// back (to the standard error) instead of waiting for ever.
TEST(MessageBoxWindow, WithoutAReachableDesktopNoBoxIsShown) {
    // These variables steer SDL's choice of video driver, so all three are overridden before the
    // box is asked for.
    kr_testing::ScopedEnv display("DISPLAY", ":987654");
    kr_testing::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    kr_testing::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    // A write to the answer would show as a value other than -1.
    int answer = -1;
    EXPECT_EQ(platform::ShowMessageBoxWindow(platform::MakeMessageBoxRequest("Nobody sees this", "Box", 0), &answer),
              platform::BoxWindowOutcome::kNoDesktop);
    EXPECT_EQ(answer, -1);
}

}  // namespace
