/*
 * Checks the saved block byte by byte and through a round trip, so that a moved field or a changed
 * byte order fails.
 */
#include "game/app/game_session.h"

#include <gtest/gtest.h>

namespace {

TEST(GameSession, ANewSessionIsLevelOneWithNoPick) {
    GameSession session;
    EXPECT_EQ(session.Save(), GameSession{}.Save());
    const GameSession::Bytes bytes = session.Save();
    ASSERT_EQ(bytes.size(), 68u);
    // level 1 at offset 4, pick -1 at offset 8, everything else 0
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Level 1 sets only the low byte of its field, while -1 is FF in all four bytes from 8 to
        // 11.
        const std::uint8_t expected = i == 4 ? 1 : (i >= 8 && i < 12) ? 0xFF : 0;
        EXPECT_EQ(bytes[i], expected) << i;
    }
}

TEST(GameSession, FieldsAreWrittenLittleEndianAtTheirOffsetsAndReadBack) {
    GameSession session;
    // Four different bytes make the order visible: 04 must come first and 01 last.
    session.score = 0x01020304;
    session.level = 5;
    session.pick = 72;
    session.stackHeight = 6;
    session.cycleIndex = 3;
    session.tipsAtStart = true;
    session.gameOver = true;
    session.expert = true;
    // The last reserved byte lands at 24 + 43 = 67, the end of the block.
    session.reserved[43] = 0xAB;
    const GameSession::Bytes bytes = session.Save();
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(bytes[8], 72);
    EXPECT_EQ(bytes[12], 6);
    EXPECT_EQ(bytes[16], 3);
    EXPECT_EQ(bytes[20], 1);
    EXPECT_EQ(bytes[21], 0);
    EXPECT_EQ(bytes[22], 1);
    EXPECT_EQ(bytes[23], 1);
    EXPECT_EQ(bytes[67], 0xAB);
    EXPECT_EQ(GameSession::Load(bytes), session);

    session.Reset();
    EXPECT_EQ(session, GameSession{});
}

TEST(GameSession, AnyNonZeroFlagByteReadsAsTrue) {
    GameSession::Bytes bytes = GameSession{}.Save();
    // Neither 0x7F nor 2 is a value Save writes for a flag.
    bytes[20] = 0x7F;
    bytes[22] = 2;
    const GameSession session = GameSession::Load(bytes);
    EXPECT_TRUE(session.tipsAtStart);
    EXPECT_TRUE(session.gameOver);
    EXPECT_FALSE(session.expert);
}

}  // namespace
