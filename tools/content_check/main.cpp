// content_check: the shipped level files read through the game's readers and
// every puzzle played on the real in-game screen (the tests of this folder).
// Options are Google Test's; CONTENT_CHECK_PUZZLE, CONTENT_CHECK_BUDGET,
// CONTENT_CHECK_TRACE and CONTENT_CHECK_AUTHOR steer the puzzle check
// (puzzles_test.cpp, puzzle_solver.cpp).
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
