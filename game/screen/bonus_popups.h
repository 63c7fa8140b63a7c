#pragma once
// The short-lived sprites the in-game screen spawns over the play field when
// the player earns something, and the markers it keeps there:
//
//   PopupPoint        a rising point number
//   EarnedPopup       the coins-earned corner popup
//   SuperGlorp        the star burst of a size-5 ("super") or size-6
//                     ("mega") merge
//   RowBonus/ColBonus a title uncovered by a sweeper running along a row or
//                     a column (five cells: the mini bonus; six: the full one)
//   RockSmasherBonus  two, three or four rockons smashed at once
//   BigMergeBonus     a big merge's title and points flying apart
//   TargetBonus       the pulsing target star under a column
//   TutorialPopup     a tutorial pointer picture that pops in and shrinks away
//   FrenzyBonusIndicator  the share of the board that was coins after a
//                     frenzy, in percent, with a celebration for a full board
//
// Each is a GameSprite: the spawner sets it up (or fills its block) and
// appends it to the application's object list; the in-game screen updates
// it once per update and deletes it once it marks itself dead.  None plays
// a sound.  Every one ends itself: a SuperGlorp marks itself dead on the
// update its countdown reaches 0, so no finished popup lingers in the list
// or in a saved game.
//
// Saved form: the class's block (the Block structs below, little-endian,
// offsets in brackets) and then the game sprite's layers.  A pointer field
// is saved as its number in the saved-pointer table (saved_pointers.h).
// Every field is checked on loading; a bad one fails the load with a reason
// (Pieces::LoadFailure).

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/math/kr_rect.h"
#include "game/pieces/game_sprite.h"

class KrFont;
class KrOverlay;
class KrTiledOverlay;

// Screen coordinates of popups stay within this (saved values beyond it are damage).
inline constexpr std::int32_t kPopupCoordLimit = 1 << 20;

// ---- PopupPoint (type 29, layer 5).
class PopupPoint : public GameSprite {
public:
    static constexpr int kType = 29;
    static constexpr int kLayer = 5;
    static constexpr std::int32_t kMaxLife = 1 << 20;
    struct Block {
        static constexpr std::size_t kSize = 32;
        std::int32_t age = 0;        // [0]
        std::int32_t life = 80;      // [4]
        std::int32_t centerX = 0;    // [8]
        std::int32_t baseY = 0;      // [12]
        std::int32_t points = 0;     // [16]
        std::int32_t rise = 0;       // [20]
        bool riseFlag = true;        // [24] and 3 bytes padding
        KrFont* font = nullptr;      // [28] saved as its pointer number
        void Write(std::uint8_t* at) const;
        bool Read(const std::uint8_t* at);  // false: the font number is not in the table
        const char* Problem() const;
    };

    PopupPoint();
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    void Reset() override {}
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "PopupPoint"; }
    bool Serialize(SaveStream stream) override;

    Block block;
};

// ---- EarnedPopup (type 0, layer 5): drawn at fixed places of the top-left corner.
class EarnedPopup : public GameSprite {
public:
    static constexpr int kType = 0;
    static constexpr int kLayer = 5;
    static constexpr int kLife = 250;
    static constexpr std::int32_t kMaxDelay = 1 << 20;
    struct Block {
        static constexpr std::size_t kSize = 32;
        std::int32_t countdown = kLife;  // [0]
        std::int32_t drop = 0;           // [4]
        std::int32_t opacity = 100;      // [8]
        std::int32_t delay = 0;          // [12]
        std::int32_t glowOpacity = 0;    // [16]
        std::int32_t coins = 0;          // [20]
        double glowScale = 1.0;          // [24]
        void Write(std::uint8_t* at) const;
        void Read(const std::uint8_t* at);
        const char* Problem() const;
    };

    EarnedPopup();
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    void Reset() override {}
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "EarnedPopup"; }
    bool Serialize(SaveStream stream) override;

    Block block;
};

// ---- SuperGlorp (type 29; layer 5).
class SuperGlorp : public GameSprite {
public:
    static constexpr int kType = 29;
    static constexpr int kLayer = 5;
    static constexpr int kLife = 85;
    enum Kind : std::int32_t { kSuper = 0, kMega = 1 };
    struct Block {
        static constexpr std::size_t kSize = 40;
        std::int32_t centerX = 0;     // [0]
        std::int32_t centerY = 0;     // [4]
        std::int32_t countdown = 0;   // [8]
        std::int32_t spin = 0;        // [12] degrees
        double starScale = 0.4;       // [16]
        double titleScale = 0.6;      // [24]
        std::int32_t kind = kSuper;   // [32] and 4 bytes padding
        void Write(std::uint8_t* at) const;
        void Read(const std::uint8_t* at);
        const char* Problem() const;
    };

    SuperGlorp();
    // Layer 5, scales 0.4 and 0.6, countdown 85; kind 0 super, 1 mega (others count as super).
    void Setup(int x, int y, int kind);
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    void Reset() override {}
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "SuperGlorp"; }
    bool Serialize(SaveStream stream) override;

    Block block;
};

// ---- The row and column bonus sprites (type 29; layer 1, set-up 15): the
// common base of RowBonus and ColBonus.  (The in-game screen's decision of
// which bonus a merge earns lives in its own RowColBonus namespace.)
class RowColBonusSprite : public GameSprite {
public:
    static constexpr int kType = 29;
    static constexpr int kLayer = 15;
    static constexpr int kSweepStep = 12;
    static constexpr int kSweepCells = 18;
    struct Block {
        static constexpr std::size_t kSize = 40;
        std::int32_t sweepOffset = 0;  // [0]
        bool mini = false;             // [4] and 3 bytes padding
        std::int32_t firstX = 0;       // [8]
        std::int32_t firstY = 0;       // [12]
        std::int32_t titleX = 0;       // [16]
        std::int32_t titleY = 0;       // [20]
        KrRect clip{};                 // [24] left, top, right, bottom
        void Write(std::uint8_t* at) const;
        void Read(const std::uint8_t* at);
        const char* Problem() const;
    };

    RowColBonusSprite();
    // Layer 15, block cleared, then Start.  A negative first cell means the
    // whole line (the full bonus), any other the five cells from there.
    void Setup(int line, int firstCell);
    virtual void Start(int line, int firstCell) = 0;
    void Update() override;
    void Reset() override {}
    int GetType() override { return kType; }
    // Always: the board waits for the sweep before it settles and refills.
    bool IsBusy() override { return true; }
    bool Serialize(SaveStream stream) override;

    Block block;

protected:
    // The title picture of the block's size and the sweeper (null without a bank).
    virtual KrOverlay* Title() const = 0;
    virtual KrOverlay* Sweeper() const = 0;
};

class RowBonus : public RowColBonusSprite {
public:
    // Row and first column.
    void Start(int row, int firstColumn) override;
    void Draw(Pyxa::Graphics& g) override;
    const char* SavedClassName() const override { return "RowBonus"; }

protected:
    KrOverlay* Title() const override;
    KrOverlay* Sweeper() const override;
};

class ColBonus : public RowColBonusSprite {
public:
    // Column and first row.
    void Start(int column, int firstRow) override;
    void Draw(Pyxa::Graphics& g) override;
    const char* SavedClassName() const override { return "ColBonus"; }

protected:
    KrOverlay* Title() const override;
    KrOverlay* Sweeper() const override;
};

// ---- RockSmasherBonus (type 29; layer 1, set-up 5): 20 + 80 + 40 updates.
class RockSmasherBonus : public GameSprite {
public:
    static constexpr int kType = 29;
    static constexpr int kLayer = 5;
    static constexpr std::array<int, 3> kPhaseUpdates = {20, 80, 40};
    // One picture's look: the order of the records is title, rock, smasher, points.
    struct Image {
        std::int32_t frame = 0;      // [+0]
        std::int32_t reserved = 0;   // [+4]
        double scale = 1.0;          // [+8]
        std::int32_t opacity = 0;    // [+16]
        std::int32_t offset = 0;     // [+20]
    };
    enum { kTitle = 0, kRock = 1, kSmasher = 2, kPoints = 3 };
    struct Block {
        static constexpr std::size_t kSize = 120;
        std::int32_t phase = 0;       // [0]
        std::int32_t countdown = 0;   // [4]
        std::int32_t kind = 0;        // [8] 0, 1, 2 for 2, 3, 4 rockons
        std::int32_t x = 0;           // [12]
        std::int32_t y = 0;           // [16]
        std::int32_t reserved = 0;    // [20]
        std::array<Image, 4> images{};  // [24] [48] [72] [96]
        void Write(std::uint8_t* at) const;
        void Read(const std::uint8_t* at);
        const char* Problem() const;
    };

    RockSmasherBonus();
    // Kind 0, 1 or 2 (clamped); layer 5, phase 0, countdown 20.
    void Setup(KrPoint at, int kind);
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    void Reset() override {}
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "RockSmasherBonus"; }
    bool Serialize(SaveStream stream) override;

    Block block;
};

// ---- BigMergeBonus (type 29; layer 1, set-up 5): 10 + 40 + 10 updates.
class BigMergeBonus : public GameSprite {
public:
    static constexpr int kType = 29;
    static constexpr int kLayer = 5;
    static constexpr std::array<int, 3> kPhaseUpdates = {10, 40, 10};
    struct Block {
        static constexpr std::size_t kSize = 48;
        std::int32_t phase = 0;          // [0]
        std::int32_t countdown = 0;      // [4]
        std::int32_t x = 0;              // [8]
        std::int32_t y = 0;              // [12]
        double titleScale = 0.5;         // [16]
        std::int32_t titleOpacity = 0;   // [24]
        std::int32_t spread = 0;         // [28]
        double pointsScale = 1.5;        // [32]
        std::int32_t pointsOpacity = 0;  // [40]
        std::int32_t spreadCopy = 0;     // [44]
        void Write(std::uint8_t* at) const;
        void Read(const std::uint8_t* at);
        const char* Problem() const;
    };

    BigMergeBonus();
    void Setup(KrPoint at);
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    void Reset() override {}
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "BigMergeBonus"; }
    bool Serialize(SaveStream stream) override;

    Block block;
};

// ---- TargetBonus (type 11, layer 1): the star under a column, (215 + 80 column, 545).
class TargetBonus : public GameSprite {
public:
    static constexpr int kType = 11;
    static constexpr int kLayer = 1;
    static constexpr std::int32_t kMaxLife = 1 << 24;
    struct Block {
        static constexpr std::size_t kSize = 20;
        std::int32_t column = 0;     // [0]
        std::int32_t age = 0;        // [4]
        std::int32_t life = 0;       // [8]
        std::int32_t pulse = 0;      // [12] 0..19
        std::int32_t starFrame = 0;  // [16] 0 or 1
        void Write(std::uint8_t* at) const;
        void Read(const std::uint8_t* at);
        const char* Problem() const;
    };

    TargetBonus();
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    void Reset() override {}
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "TargetBonus"; }
    bool Serialize(SaveStream stream) override;

    Block block;
};

// ---- TutorialPopup (type 32, layer 1): pops in over 15 updates; closing
// (closing countdown 35) shrinks it away and ends it.
class TutorialPopup : public GameSprite {
public:
    static constexpr int kType = 32;
    static constexpr int kLayer = 1;
    static constexpr int kPopUpdates = 15;
    static constexpr int kCloseUpdates = 35;
    struct Block {
        static constexpr std::size_t kSize = 20;
        std::int32_t age = 0;              // [0]
        std::int32_t centerX = 0;          // [4]
        std::int32_t centerY = 0;          // [8]
        std::int32_t closing = 0;          // [12]
        KrTiledOverlay* image = nullptr;   // [16] saved as its pointer number
        void Write(std::uint8_t* at) const;
        bool Read(const std::uint8_t* at);
        const char* Problem() const;
    };

    TutorialPopup();
    // One of the bank's four pointer pictures (index 0..3; others none), centred at (x, y).
    void Setup(int picture, int x, int y);
    void Close() { block.closing = kCloseUpdates; }
    void Update() override;
    // Takes its picture again from the bank with its tile grid, disabled.
    void Reset() override;
    int GetType() override { return kType; }
    bool IsKeptOutOfSaveLists() override { return true; }
    const char* SavedClassName() const override { return "TutorialPopup"; }
    bool Serialize(SaveStream stream) override;

    Block block;
};

// ---- FrenzyBonusIndicator (type 33, layer 10): a member of the in-game
// screen.  The frenzy tally counts coin cells into coinsCounted (and their
// value into coinsWon); the shown percent climbs one point per update to
// coinsCounted / 36; a full board celebrates with two growing rings.
class FrenzyBonusIndicator : public GameSprite {
public:
    static constexpr int kType = 33;
    static constexpr int kLayer = 10;
    static constexpr int kCells = 36;
    static constexpr int kHoldUpdates = 200;
    static constexpr int kCelebrationUpdates = 100;
    struct Block {
        static constexpr std::size_t kSize = 64;
        std::int32_t coinsCounted = 0;      // [0] 0..36
        std::int32_t coinsWon = 0;          // [4]
        std::int32_t delay = 0;             // [8] hold countdown
        std::int32_t shownPercent = 0;      // [12]
        std::int32_t age = 0;               // [16]
        std::int32_t ring1Opacity = 0;      // [20]
        std::int32_t ring2Opacity = 0;      // [24]
        std::int32_t celebration = 0;       // [28]
        double bonusScale = 1.0;            // [32]
        double ring1Scale = 0.6;            // [40]
        double ring2Scale = 0.5;            // [48]
        bool celebrating = false;           // [56] and 7 bytes padding
        void Write(std::uint8_t* at) const;
        void Read(const std::uint8_t* at);
        const char* Problem() const;
    };

    FrenzyBonusIndicator();
    void StartCelebration();
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    void Reset() override {}
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "FrenzyBonusIndicator"; }
    bool Serialize(SaveStream stream) override;

    Block block;
};
