#include "platform/window_placement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace platform {
namespace {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// A window manager as the placement sees it: where a new window's client
// area lands when the window is made at a position, and where it lands
// after a move to a position.
struct Manager {
    std::string name;
    bool frameTold;                            // the window system allows for the frame in a move
    std::function<Point(Point)> made;          // made at a position
    std::function<Point(Point, Point)> moved;  // moved to a position, from where it stood
};

const Manager kManagers[] = {
    // Frames the window where it was made; a move keeps x but puts the
    // client area a title bar lower (as twm does).
    {"twm", false, [](Point p) { return Point{p.x + 2, p.y + 29}; },
     [](Point ask, Point) { return Point{ask.x, ask.y + 27}; }},
    // Frames the window where it was made; reads a move as the client
    // area's (as i3 does for a floating window).
    {"i3", false, [](Point p) { return Point{p.x + 2, p.y + 20}; }, [](Point ask, Point) { return ask; }},
    // Tells its frame's size, which the window system takes off a move.
    {"told", true, [](Point p) { return Point{p.x + 1, p.y + 24}; }, [](Point ask, Point) { return ask; }},
    // Tells nothing and reads a move as the frame's.
    {"frame", false, [](Point p) { return Point{p.x + 4, p.y + 22}; },
     [](Point ask, Point) { return Point{ask.x + 4, ask.y + 22}; }},
    // Draws no frame.
    {"none", false, [](Point p) { return p; }, [](Point ask, Point) { return ask; }},
};

TEST(WindowPlacementTest, TheClientAreaEndsWhereItWasAskedToStandUnderEveryManager) {
    for (const Manager& manager : kManagers) {
        SCOPED_TRACE(manager.name);
        const Point place{476, 131};
        WindowPlacement placement(place.x, place.y);
        Point at = manager.made(place);
        std::uint32_t now = 0xFFFFFF00u;  // across the tick count's wrap
        int moves = 0;
        for (int look = 0; look < 50 && placement.Pending(); ++look, now += 10) {
            if (placement.Look(at.x, at.y, manager.frameTold, now) == WindowPlacement::Step::Move) {
                at = manager.moved(Point{placement.AskX(), placement.AskY()}, at);
                ++moves;
            }
        }
        EXPECT_FALSE(placement.Pending());
        EXPECT_EQ(at, place) << "at " << at.x << "," << at.y;
        EXPECT_LE(moves, 2);
        EXPECT_EQ(placement.X(), place.x);
        EXPECT_EQ(placement.Y(), place.y);
    }
}

TEST(WindowPlacementTest, AManagerThatDoesNotAnswerAMoveIsWaitedForAWhileThenLeftAlone) {
    WindowPlacement placement(100, 100);
    EXPECT_EQ(placement.Look(102, 129, false, 5000), WindowPlacement::Step::Move);
    EXPECT_EQ(placement.AskX(), 98);
    EXPECT_EQ(placement.AskY(), 71);
    EXPECT_EQ(placement.Look(102, 129, false, 5000 + WindowPlacement::kAnswerMs - 1), WindowPlacement::Step::Wait);
    EXPECT_TRUE(placement.Pending());
    EXPECT_EQ(placement.Look(102, 129, false, 5000 + WindowPlacement::kAnswerMs), WindowPlacement::Step::Done);
    EXPECT_FALSE(placement.Pending());
}

TEST(WindowPlacementTest, AManagerThatNeverPutsItInPlaceIsMovedOnlySoOften) {
    // Every move lands somewhere new, never in place (a tiling manager's own layout).
    WindowPlacement placement(100, 100);
    int moves = 0;
    for (int look = 0; look < 50 && placement.Pending(); ++look) {
        if (placement.Look(200 + look, 300, false, 0) == WindowPlacement::Step::Move) ++moves;
    }
    EXPECT_FALSE(placement.Pending());
    EXPECT_EQ(moves, WindowPlacement::kMostTries);
}

TEST(WindowPlacementTest, AWindowAlreadyInPlaceOrPutElsewhereByTheProgramIsNotMoved) {
    WindowPlacement inPlace(10, 20);
    EXPECT_EQ(inPlace.Look(10, 20, false, 0), WindowPlacement::Step::Done);
    EXPECT_FALSE(inPlace.Pending());
    WindowPlacement cancelled(10, 20);
    cancelled.Cancel();
    EXPECT_EQ(cancelled.Look(12, 40, false, 0), WindowPlacement::Step::Done);
    EXPECT_FALSE(WindowPlacement().Pending());
}

}  // namespace
}  // namespace platform
