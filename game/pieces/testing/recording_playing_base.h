#pragma once
// A PlayingBase for the pieces' tests: it records every call as one line of
// text ("AddPoints 25 1 1 300 200"), answers GrowTuzzleAt and SerializeGame
// with the values set in it, and while it lives it is the in-game state that
// the pieces see (Pieces::SetPlaying), with the tutorial never current.

#include <string>
#include <vector>

#include "game/pieces/playing_base.h"

class RecordingPlayingBase : public PlayingBase {
public:
    // Also gives the grid the play geometry: origin (217, 68), squares of 80,
    // tuzzle_merges 15, diagonal merges allowed.
    RecordingPlayingBase();
    ~RecordingPlayingBase() override;

    void ClearPlayfield() override;
    void ShowCombo(int index, int amount, int colour) override;
    void ShowRockSmasherBonus(int index, int count, int x, int y) override;
    void UpdateSwitch(int row) override;
    void ResetComboCount() override;
    void ShakeCauldra(float strength, SoundHandle* sound) override;
    void GameOverEffect() override;
    void SpawnLilRocks(int x, int y, int count) override;
    void SmashCell(GridCell cell) override;
    void HitCell(int column, int row) override;
    bool GrowTuzzleAt(int column, int row) override;
    void AddPoints(int base, int chainStep, bool popup, int x, int y) override;
    void AddCoins(int coins, int kind) override;
    void SpawnExcessGlorpBall(int index) override;
    void ShowPopupImage(GameItem& item) override;
    void HitTargets(int column) override;
    void EndMove() override;
    void AddTime(int seconds, int x, int y) override;
    bool SerializeGame(SaveStream stream) override;
    void RestartLevel(int level) override;
    void SetStackHeight(int level, bool silent) override;

    // The calls so far, oldest first; Take empties the list.
    const std::vector<std::string>& Calls() const { return calls_; }
    std::vector<std::string> Take();

    bool growAnswer = false;
    bool serializeAnswer = true;
    // Where the pieces warped the pointer to, oldest first.
    std::vector<KrPoint> warps;

private:
    void Record(std::string line) { calls_.push_back(std::move(line)); }
    std::vector<std::string> calls_;
};
