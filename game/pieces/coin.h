#pragma once
// The coin: a grid item that pays when it is destroyed.  A drop sets one of
// its two kinds (one coin or five coins) or neither; the in-game screen sets
// the already-paid flag when it paid the coin itself before destroying it.
//
// Saved form: five-coin, one-coin and already-paid flags (1 byte each), then
// the GameItem layers.  The same three bytes survive a pattern change.

#include "game/pieces/game_sprite.h"

class Coin : public GameItem {
public:
    // The runs of 18 tiles of the bank's coin strip.
    static constexpr int kRunTiles = 18;
    static constexpr int kOneCoinTile = 0;
    static constexpr int kFiveCoinTile = 18;
    static constexpr int kPlainTile = 36;
    // Updates the debris of a destroyed coin lives.
    static constexpr int kDebrisLife = 200;

    Coin() = default;

    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    void Reset() override {}
    int GetType() override { return PieceType::Coin; }
    bool IsCoin() override { return true; }
    // Plays the coin sound, throws spinning debris and pays its worth
    // unless already paid; always true.
    bool Kill(int reason) override;
    bool CanMergeWith(GameItem*) override { return false; }
    void SaveState(PieceStateBuffer& buffer) override;
    void RestoreState(PieceStateBuffer& buffer) override;
    const char* SavedClassName() const override { return "Coin"; }

    // The first tile of the kind's run.
    int FirstTile() const { return fiveCoin ? kFiveCoinTile : oneCoin ? kOneCoinTile : kPlainTile; }

    bool fiveCoin = false;
    bool oneCoin = false;
    bool alreadyPaid = false;
};
