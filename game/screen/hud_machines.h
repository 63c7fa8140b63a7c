#pragma once
// Three machines of the play screen, members of the in-game screen:
//
// MysteryBox (Karma): a box at the right of the screen that advances one
// stage each time the player earns a piece (AddPiece): it builds up, cracks,
// opens its lid, shows an egg that floats up while it charges, and on the
// ninth piece breaks into 16 egg bits and 25 coins.  A prize then flies to
// one of five places at the screen's edge and fades in, and a new box fades
// in.  The prizes come in three series of five: critters, their sunglasses,
// their hats; after all fifteen the box stays finished.
//
// EnergyBeam: the power meter beside the vessel.  In Arcade a beam whose
// length is 290 - 46 x the power level, with beamlets running down it,
// rings, a heating pin from level 4 and red rings as a warning; level 6
// draws only the pin.  In Puzzle mode rising rings.
//
// InterferenceMachine: slides up from the bottom edge over 125 updates and
// zaps with particle bursts.
//
// Saved forms: each machine's state is one block of plain little-endian
// fields (104, 20 and 12 bytes); every field is checked on loading and a
// bad one fails the load without changing the machine.

#include <cstddef>
#include <cstdint>

#include "engine/overlays/kr_overlay.h"
#include "foundation/files/save_stream.h"

class MysteryBox : public KrOverlay {
public:
    static constexpr std::size_t kBlockSize = 104;
    static constexpr int kFrames = 13;  // stage frames 0..12; -1 no box
    static constexpr int kMaxCharge = 180;
    static constexpr int kPrizePlaces = 5;
    static constexpr int kFlightWait = 300;
    static constexpr int kFlightUpdates = 150;
    static constexpr int kPrizeFade = 300;
    static constexpr int kBoxFade = 250;
    static constexpr int kEggBits = 16;
    static constexpr int kEggCoins = 25;

    struct State {
        bool animating = false;          // [0]
        bool crossFade = false;          // [1] and 2 reserved bytes
        std::int32_t stageFrame = 0;     // [4] -1: no box
        std::int32_t current = 0;        // [8]
        std::int32_t next = 0;           // [12]
        std::int32_t last = 0;           // [16]
        std::int32_t duration = 0;       // [20]
        std::int32_t frameCountdown = 0; // [24]
        std::int32_t fade = 0;           // [28] 0..100
        std::int32_t piecesAdded = 0;    // [32] 0..9
        bool shadesComplete = false;     // [36]
        bool crittersComplete = false;   // [37] and 2 bytes padding
        std::int32_t seriesPrizes = 0;   // [40] 0..5
        std::int32_t shades = 0;         // [44] 0..5
        std::int32_t hats = 0;           // [48] 0..5
        std::int32_t newestOpacity = 0;  // [52] 0..100
        std::int32_t charge = 0;         // [56] 0..180
        std::int32_t updateCounter = 0;  // [60]
        std::int32_t flightCounter = 0;  // [64]
        std::int32_t flightWait = 0;     // [68]
        std::int32_t prizeCountdown = 0; // [72]
        std::int32_t flightCountdown = 0;// [76]
        std::int32_t prizeX = 0, prizeY = 0;     // [80] [84]
        std::int32_t startX = 0, startY = 0;     // [88] [92]
        std::int32_t targetX = 0, targetY = 0;   // [96] [100]

        void Write(std::uint8_t* at) const;
        void Read(const std::uint8_t* at);
        const char* Problem() const;
        bool operator==(const State&) const = default;
    };

    MysteryBox();

    // The player earned a piece.
    void AddPiece();
    // Once per Karma update in this order, after the in-game screen has
    // counted state.updateCounter up by one.
    void UpdateCharge();
    void UpdateAnimation();
    void UpdatePieceFlight();
    void PlayFrames(int duration, int first, int last, bool crossFade);

    void Draw(Pyxa::Graphics& g) override;
    void DrawFrame(Pyxa::Graphics& g, int frame, int opacity);
    bool Serialize(SaveStream stream);

    // Whether every prize has come (AddPiece then does nothing).
    bool IsFinished() const { return state.hats >= 5 && state.shadesComplete; }
    bool IsFlightActive() const {
        return state.flightWait > 0 || state.prizeCountdown > 0 || state.flightCountdown > 0;
    }

    State state;

private:
    void BreakEgg();
    void CountPrize();
    void EndBoxCycle();
    void Sparkle(int x, int y);
};

class EnergyBeam : public KrOverlay {
public:
    static constexpr std::size_t kBlockSize = 20;
    static constexpr int kMaxLevel = 6;

    struct State {
        std::int32_t updateCounter = 0;  // [0]
        std::int32_t level = 0;          // [4] 0..6
        bool rings = false;              // [8]
        bool upperRings = false;         // [9]
        bool beamlets = false;           // [10]
        bool smallRings = false;         // [11]
        std::int32_t x = 0, y = 0;       // [12] [16]

        void Write(std::uint8_t* at) const;
        void Read(const std::uint8_t* at);
        const char* Problem() const;
        bool operator==(const State&) const = default;
    };

    EnergyBeam();

    // The in-game screen's per-mode set-up.  Arcade: beamlets, small rings
    // and rings (the rings carry the warning red rings from level 4),
    // layer 12, (724, 167).  Puzzle: rings and upper rings, layer 17,
    // (724, 109).
    void SetUpArcade();
    void SetUpPuzzle();
    void SetLevel(int level);

    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream);

    // The beam's length at a power level: 290 - 46 level.
    static int BeamLength(int powerLevel) { return 290 - 46 * powerLevel; }
    // The number of beamlet segments at a power level: length / 25 + 2.
    static int SegmentCount(int powerLevel) { return BeamLength(powerLevel) / 25 + 2; }
    // The largest horizontal jitter of a beamlet at a beam level.
    static int Jitter(int level) { return level == 0 ? 0 : (level <= 3 ? 1 : 2); }

    State state;
    // The power level the beam draws by (the game's, GameSession::stackHeight);
    // tests set it, otherwise it is read from the application at each draw.
    int powerOverride = -1;

private:
    int PowerLevel() const;
};

class InterferenceMachine : public KrOverlay {
public:
    static constexpr std::size_t kBlockSize = 12;
    static constexpr int kSlideUpdates = 125;
    static constexpr int kLayer = 7;

    struct State {
        std::int32_t offset = 0;     // [0] pixels shown above the bottom edge
        std::int32_t countdown = 0;  // [4]
        std::int32_t done = 0;       // [8]

        void Write(std::uint8_t* at) const;
        void Read(const std::uint8_t* at);
        const char* Problem() const;
        bool operator==(const State&) const = default;
    };

    // Layer 7; its picture is the bank's rockon interrupter, taken at the
    // first use.
    InterferenceMachine();

    // The in-game screen starts the slide.
    void StartSlide() { state.countdown = kSlideUpdates; }
    void UpdateSlide();
    // A fast pulse burst at the nozzle, (73, 607 - offset).
    void EmitZap();
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream);

    // The machine picture's height (0 without a picture).
    int MachineHeight();

    State state;

private:
    void TakePicture();
};
