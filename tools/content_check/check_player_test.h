#pragma once
// A content check's test on the shared game: one player of its own, made and
// chosen before the test and deleted after it, with the game back at its
// title.

#include "game/testing/game_harness.h"

namespace content_check {

class CheckPlayerTest : public game_testing::GameTest {
protected:
    explicit CheckPlayerTest(const char* name) : name_(name) {}
    void SetUp() override {
        GameTest::SetUp();
        player_ = App().CreatePlayer(name_);
        App().SelectPlayer(player_);
    }
    void TearDown() override {
        Game().StartAtTitle();
        App().DeletePlayer(player_);
        App().SelectPlayer(-1);
        GameTest::TearDown();
    }
    int player_ = -1;

private:
    const char* name_;
};

}  // namespace content_check
