#pragma once
// An in-game state for the play screen's tests that does nothing: every
// operation of PlayingBase is an empty body.  Fixtures derive from it and
// record only the calls their tests look at.

#include "game/pieces/playing_base.h"

namespace screen_testing {

class IdlePlaying : public PlayingBase {
public:
    void ClearPlayfield() override {}
    void ShowCombo(int, int, int) override {}
    void ShowRockSmasherBonus(int, int, int, int) override {}
    void UpdateSwitch(int) override {}
    void ResetComboCount() override {}
    void ShakeCauldra(float, SoundHandle*) override {}
    void GameOverEffect() override {}
    void SpawnLilRocks(int, int, int) override {}
    void SmashCell(GridCell) override {}
    void HitCell(int, int) override {}
    bool GrowTuzzleAt(int, int) override { return false; }
    void AddPoints(int, int, bool, int, int) override {}
    void AddCoins(int, int) override {}
    void SpawnExcessGlorpBall(int) override {}
    void ShowPopupImage(GameItem&) override {}
    void HitTargets(int) override {}
    void EndMove() override {}
    void AddTime(int, int, int) override {}
    bool SerializeGame(SaveStream) override { return true; }
    void RestartLevel(int) override {}
    void SetStackHeight(int, bool) override {}
};

}  // namespace screen_testing
