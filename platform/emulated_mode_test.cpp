#include "platform/emulated_mode.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct MapCase {
    int windowW, windowH, modeW, modeH, x, y;
    int wantX, wantY;
};

TEST(EmulatedModeTest, WindowPointsMapIntoTheScaledPicture) {
    const MapCase cases[] = {
        {1024, 768, 800, 600, 0, 0, 0, 0},          // same aspect: corners meet
        {1024, 768, 800, 600, 928, 711, 725, 555},  // 1.28 times larger
        {1024, 768, 800, 600, 1023, 767, 799, 599},
        {1280, 720, 800, 600, 160, 0, 0, 0},        // wider: bars left and right
        {1280, 720, 800, 600, 640, 360, 400, 300},
        {1280, 720, 800, 600, 10, 700, 0, 583},     // on a bar: clamped to the picture
        {1280, 720, 800, 600, 1275, 5, 799, 4},
        {800, 1000, 800, 600, 400, 100, 400, 0},    // taller: bars above and below
        {800, 600, 800, 600, 123, 456, 123, 456},   // no scaling
        {0, 600, 800, 600, 123, 456, 123, 456},     // no window size: unchanged
        {800, 600, 0, 0, -5, 9, -5, 9},
    };
    for (const MapCase& c : cases) {
        const ModePoint p = MapWindowPointToMode(c.windowW, c.windowH, c.modeW, c.modeH, c.x, c.y);
        EXPECT_EQ(p.x, c.wantX) << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.wantY) << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y;
        // A picture point put in the window (a warp of the pointer) comes back as itself.
        const ModePoint there = MapModePointToWindow(c.windowW, c.windowH, c.modeW, c.modeH, p.x, p.y);
        const ModePoint back = MapWindowPointToMode(c.windowW, c.windowH, c.modeW, c.modeH, there.x, there.y);
        EXPECT_EQ(back.x, p.x) << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y;
        EXPECT_EQ(back.y, p.y) << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y;
    }
}

TEST(EmulatedModeTest, AWindowWithoutAModeKeepsItsPoints) {
    int x = 900, y = 700;
    MapToEmulatedMode(12345, &x, &y);  // no such window
    EXPECT_EQ(x, 900);
    EXPECT_EQ(y, 700);
}

// A window a manager sized otherwise than the program asked shows the asked
// picture scaled into it: its points map into that picture, and a window of
// the asked size keeps its points, also outside it (a held drag).
TEST(EmulatedModeTest, AWindowOfAnotherSizeThanAskedMapsIntoItsPicture) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("asked", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SetAskedSize(window, 800, 600);
    int x = -5, y = 900;
    MapToEmulatedMode(SDL_GetWindowID(window), &x, &y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 900);
    int w = 0, h = 0;
    PictureSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);

    SDL_SetWindowSize(window, 636, 760);  // a tile: the picture 636 x 477, 141 rows below its top
    x = 628, y = 141 + 440;
    MapToEmulatedMode(SDL_GetWindowID(window), &x, &y);
    EXPECT_EQ(x, 628 * 800 / 636);
    EXPECT_EQ(y, 440 * 600 / 477);
    PictureSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    // The program's desktop points of the picture stand at the window's place.
    SDL_SetWindowPosition(window, 1300, 40);
    EXPECT_TRUE(PictureScaled(window));
    const SDL_Rect picture = PictureRect(window);
    EXPECT_EQ(picture.x, 1300);
    EXPECT_EQ(picture.w, 800);
    x = 1300 + 628, y = 40 + 141 + 440;
    DesktopToProgram(window, &x, &y);
    EXPECT_EQ(x, 1300 + 628 * 800 / 636);
    EXPECT_EQ(y, 40 + 440 * 600 / 477);
    ProgramToWindow(window, &x, &y);
    EXPECT_NEAR(x, 628, 1);
    EXPECT_NEAR(y, 141 + 440, 1);

    ForgetAskedSize(window);
    PictureSize(window, &w, &h);
    EXPECT_EQ(w, 636);  // the window's own size once nothing was asked
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace platform
