/*
 * Formats one filled-in game to text, parses it into a fresh object and compares the two, then
 * checks that the parser refuses lines that are not games, such as test-runner output.
 */
#include "tools/content_check/factory_games.h"

#include <gtest/gtest.h>

namespace {

using content_check::FactoryGame;
using content_check::FactoryPlayerKind;

TEST(FactoryGamesTest, AGameReadsBackAsItWasPlayedAndOtherLinesAreNotGames) {
    FactoryGame game{41, FactoryPlayerKind::kGreedy, 4711u, {}};
    game.run.won = true;
    game.run.timeShare = 0.625;
    game.run.moves = 57;
    game.run.progress = 7;
    game.run.required = 7;
    // This is 2^64 - 59, too big for a signed 64-bit integer and not exact in a double, so a
    // detour through either would show.
    game.run.movesPrint = 18446744073709551557ull;
    game.run.steps = {{12.5, 1}, {99.25, 7}};
    FactoryGame read;
    ASSERT_TRUE(content_check::ParseFactoryGame(content_check::FormatFactoryGame(game), read));
    EXPECT_EQ(read.level, 41);
    EXPECT_EQ(read.player, FactoryPlayerKind::kGreedy);
    EXPECT_EQ(read.seed, 4711u);
    EXPECT_TRUE(read.run.won);
    EXPECT_DOUBLE_EQ(read.run.timeShare, 0.625);
    EXPECT_EQ(read.run.moves, 57);
    EXPECT_EQ(read.run.progress, 7);
    EXPECT_EQ(read.run.required, 7);
    EXPECT_EQ(read.run.movesPrint, game.run.movesPrint);
    // Stops the test here on a wrong count, because steps[1] is read next.
    ASSERT_EQ(read.run.steps.size(), 2u);
    EXPECT_DOUBLE_EQ(read.run.steps[1].seconds, 99.25);
    EXPECT_EQ(read.run.steps[1].progress, 7);

    // The "clever" line has all the required fields, so only its unknown player name can get it
    // refused.
    for (const char* line : {"", "[ RUN      ] FactoryLevelsTest.X", "game 3 aiming", "game 3 clever 1 1 0.5 3 1 1 9",
                             "factory check: one move per 4.0 s"}) {
        FactoryGame other;
        EXPECT_FALSE(content_check::ParseFactoryGame(line, other)) << line;
    }
}

}  // namespace
