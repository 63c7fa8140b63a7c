/*
 * Tests saving and restoring against a fake window and a temporary registry. The fake holds a
 * rectangle and a screen size and counts moves and centrings, so each test can tell which outcome
 * a restore chose. Store writes the four values directly, which lets the restore tests use
 * positions and sizes that the window never had.
 */
#include "foundation/app/window_placement.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_registry.h"

namespace {

// Move changes the rectangle as a real window would, while CentreOnDesktop only counts, so the
// size stays as it was for a second restore.
class FakeWindow : public PlacementWindow {
public:
    bool rect_readable = true;
    // 400 wide and 300 high, the size that Store must be given for a restore to move the window.
    int left = 100, top = 50, right = 500, bottom = 350;
    int screen_width = 1024, screen_height = 738;
    int moves = 0, centred = 0;

    bool GetScreenRect(int& l, int& t, int& r, int& b) const override {
        if (!rect_readable) return false;
        l = left, t = top, r = right, b = bottom;
        return true;
    }
    void Move(int l, int t, int w, int h) override {
        ++moves;
        left = l, top = t, right = l + w, bottom = t + h;
    }
    void CentreOnDesktop() override { ++centred; }
    bool GetFullScreenSize(int& w, int& h) const override {
        w = screen_width, h = screen_height;
        return true;
    }
};

class WindowPlacement : public ::testing::Test {
protected:
    // Negative positions go through the same unsigned cast that saving uses.
    void Store(int left, int top, int width, int height) {
        KrReg sub;
        ASSERT_TRUE(KrReg::OpenSub("Dialogs\\Options", app_.GetWriteKey(), sub));
        sub.WriteDword(static_cast<std::uint32_t>(left), "Left");
        sub.WriteDword(static_cast<std::uint32_t>(top), "Top");
        sub.WriteDword(static_cast<std::uint32_t>(width), "Width");
        sub.WriteDword(static_cast<std::uint32_t>(height), "Height");
    }

    // Declared before app_, so the temporary registry is in place when the application's key is
    // opened.
    platform::testing::TempRegistry temp_;
    KrReg app_{"Tuzzles"};
    FakeWindow window_;
};

TEST_F(WindowPlacement, SavesTheRectangleAsLeftTopWidthHeight) {
    SaveWindowPlacement("Dialogs\\Options", app_, &window_);
    KrConstReg sub;
    ASSERT_TRUE(sub.Open(app_.GetReadKey(), "Dialogs\\Options"));
    std::uint32_t l = 0, t = 0, w = 0, h = 0;
    ASSERT_TRUE(sub.ReadDword("Left", l) && sub.ReadDword("Top", t) && sub.ReadDword("Width", w) &&
                sub.ReadDword("Height", h));
    EXPECT_EQ(l, 100u);
    EXPECT_EQ(t, 50u);
    // The width is 500 - 100 and the height 350 - 50; the right and bottom edges themselves are
    // not stored.
    EXPECT_EQ(w, 400u);
    EXPECT_EQ(h, 300u);
}

TEST_F(WindowPlacement, AnUnreadableOrEmptyRectangleWritesNothing) {
    window_.rect_readable = false;
    SaveWindowPlacement("Dialogs\\Options", app_, &window_);
    window_.rect_readable = true;
    // Equal edges make the width 0, which counts as empty although the rectangle can be read.
    window_.right = window_.left;
    SaveWindowPlacement("Dialogs\\Options", app_, &window_);
    KrConstReg sub;
    // The result is ignored: the key may or may not exist, and only the absence of the value
    // matters.
    sub.Open(app_.GetReadKey(), "Dialogs\\Options");
    std::uint32_t v = 0;
    EXPECT_FALSE(sub.ReadDword("Left", v));
    SaveWindowPlacement("Dialogs\\Options", app_, nullptr);
    RestoreWindowPlacement("Dialogs\\Options", app_, nullptr);
}

TEST_F(WindowPlacement, RestoreMovesAWindowOfTheStoredSize) {
    Store(30, 40, 400, 300);
    RestoreWindowPlacement("Dialogs\\Options", app_, &window_);
    EXPECT_EQ(window_.moves, 1);
    EXPECT_EQ(window_.left, 30);
    EXPECT_EQ(window_.top, 40);
    EXPECT_EQ(window_.centred, 0);
}

TEST_F(WindowPlacement, NegativeCoordinatesBecomeZero) {
    Store(-20, -5, 400, 300);
    RestoreWindowPlacement("Dialogs\\Options", app_, &window_);
    EXPECT_EQ(window_.moves, 1);
    EXPECT_EQ(window_.left, 0);
    EXPECT_EQ(window_.top, 0);
}

TEST_F(WindowPlacement, APlaceTooNearTheScreenEdgeLeavesTheWindowAlone) {
    // 1014 is not less than 1024 - 10, so the place is refused by a single pixel, and the window
    // is not centred either.
    Store(1024 - 10, 40, 400, 300);
    RestoreWindowPlacement("Dialogs\\Options", app_, &window_);
    EXPECT_EQ(window_.moves, 0);
    EXPECT_EQ(window_.centred, 0);
    // 1013 and 727 are the largest left and top that pass. The refused restore left the size at
    // 400 by 300, so it still matches.
    Store(1024 - 11, 738 - 11, 400, 300);
    RestoreWindowPlacement("Dialogs\\Options", app_, &window_);
    EXPECT_EQ(window_.moves, 1);
}

TEST_F(WindowPlacement, ADifferentSizeOrNothingStoredCentresTheWindow) {
    // Nothing has been stored yet, so the first missing value is enough to centre the window.
    RestoreWindowPlacement("Dialogs\\Options", app_, &window_);
    EXPECT_EQ(window_.centred, 1);
    // One pixel of difference in width is enough to count as another size.
    Store(30, 40, 401, 300);
    RestoreWindowPlacement("Dialogs\\Options", app_, &window_);
    EXPECT_EQ(window_.centred, 2);
    EXPECT_EQ(window_.moves, 0);
}

}  // namespace
