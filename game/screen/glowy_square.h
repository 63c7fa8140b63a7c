#pragma once
// GlowySquare: the glow over one grid cell of a chain.  It flares up in
// steps over 45 updates and settles at its end opacity, stays lit while the
// chain is being built, then goes out in order of strength (5 updates
// apart) over 25 updates and marks itself dead.  InterferenceSquare is the
// glow of a cell hit by the interference machine: it waits an extra delay
// first.
//
// Saved form: the 64-byte block below (InterferenceSquare: its 4-byte delay
// first), then the game sprite's layers.  Every field is checked on loading.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "game/pieces/game_sprite.h"

class KrTiledOverlay;

class GlowySquare : public GameSprite {
public:
    static constexpr int kType = 35;
    static constexpr int kFlareUpdates = 45;
    static constexpr int kFadeUpdates = 25;
    // Strengths beyond this are refused on loading (chains are far shorter).
    static constexpr int kMaxStrength = 1000;

    // The 64-byte block, offsets in brackets.
    struct Block {
        static constexpr std::size_t kSize = 64;
        std::int32_t strength = 0;        // [0]
        std::int32_t startOpacity = 0;    // [4]
        std::int32_t endOpacity = 0;      // [8]
        std::int32_t flare = 0;           // [12] updates of the flare left
        std::int32_t fadeOut = 0;         // [16] updates of the fade-out left
        std::int32_t fadeDelay = 0;       // [20]
        std::int32_t fadeState = 0;       // [24] 0 waiting, 1 delay scheduled, 2 fading
        std::array<std::int32_t, 8> frames{};  // [28] the flare's tiles
        bool release = false;             // [60] the chain is complete; [61..63] padding
        void Write(std::uint8_t* at) const;
        void Read(const std::uint8_t* at);
        // What is wrong with a loaded block, or null.
        const char* Problem() const;
    };

    GlowySquare();

    // Starts the glow of a strength (negative counts as 0).
    void Start(int strength);
    // Centred on a cell of the current grid.
    void PlaceAtCell(int column, int row);

    void Update() override;
    // Takes the picture again from the image bank with its tile grid.
    void Reset() override;
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "GlowySquare"; }
    bool Serialize(SaveStream stream) override;

    int Opacity() const { return opacity_; }
    int Tile() const { return tile_; }
    const Block& Data() const { return m_; }
    void SetRelease() { m_.release = true; }

    // Whether the in-game screen is building a chain (false without one);
    // the in-game screen sets it.
    static void SetChainInProgressQuery(std::function<bool()> query);

    // The opacity the updates so far gave a glow in the block's state.
    static int OpacityOfLastUpdate(const Block& block);

protected:
    virtual KrTiledOverlay* BankPictureOf();
    bool SerializeGlow(SaveStream stream);

private:
    void SetLook(int tile, int opacity);

    Block m_;
    int opacity_ = 0;
    int tile_ = 0;
};

class InterferenceSquare : public GlowySquare {
public:
    InterferenceSquare();
    // Updates to wait before the glow starts.
    void SetExtraDelay(int updates) { extraDelay_ = updates < 0 ? 0 : updates; }
    int ExtraDelay() const { return extraDelay_; }

    void Update() override;
    const char* SavedClassName() const override { return "InterferenceSquare"; }
    bool Serialize(SaveStream stream) override;

protected:
    KrTiledOverlay* BankPictureOf() override;

private:
    std::int32_t extraDelay_ = 0;
};
