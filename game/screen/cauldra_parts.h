#pragma once
// The vessel around the 6 x 6 grid, the cauldra, in three layers: a Base
// behind the pieces (display layer 20), a Mid (18) and a Top (16) in front
// of them.  Each layer is an overlay without an image of its own whose Draw
// paints a fixed list of pictures of the image bank.  There are five looks,
// one triple each: normal (Arcade, Karma, Speedy), puzzle, and the factory
// sunshine ("wires"), switch and goal looks.  The in-game screen owns the
// five (Cauldras, in the order normal, wires, switch, goal, puzzle), lays
// them out once and shows the triple of the level's mode.
//
// The switch look carries the six column switches of the factory switch
// levels: each column's switch rises (arming, 185 updates), is armed,
// is thrown when hit, and is locked by a falling lock (50 updates).  The
// column states live in the in-game screen's switch word (two bits per
// column: 00 idle, 01 armed, 10 thrown, 11 locked); this code writes the
// transitions 00->01, 01->10 and 10->11.
//
// CauldraFloor: the two floor overlays under the grid, which shake when the
// cauldra is hit.
//
// Saved forms (little-endian):
//   switch cauldra  72 bytes: arm timers, lock timers, rattle timers of
//                   columns 0..5, int32 each
//   floor           12 bytes: step counter (int32), shaking flag byte,
//                   3 zero bytes, strength (float32)

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/overlays/kr_overlay.h"
#include "foundation/files/save_stream.h"
#include "foundation/math/kr_rect.h"

struct Overlays;
class KrTiledOverlay;

// The draw layers of the three parts.
inline constexpr int kCauldraBaseLayer = 20;
inline constexpr int kCauldraMidLayer = 18;
inline constexpr int kCauldraTopLayer = 16;

// One part of a look: an overlay that draws bank pictures.
class CauldraLayer : public KrOverlay {
public:
    // Made on layer 31 and moved to its display layer.
    explicit CauldraLayer(int layer);
};

// A triple.  Destruction destroys Top, then Mid, then Base.
class CauldraParts {
public:
    CauldraParts(std::unique_ptr<KrOverlay> base, std::unique_ptr<KrOverlay> mid, std::unique_ptr<KrOverlay> top);
    virtual ~CauldraParts();
    CauldraParts(const CauldraParts&) = delete;
    CauldraParts& operator=(const CauldraParts&) = delete;

    // Enables and shows each part not shown yet.
    static void Show(CauldraParts& parts);
    // Disables and hides each part that is shown.
    static void Hide(CauldraParts& parts);
    bool IsShown() const;

    std::unique_ptr<KrOverlay> Base;
    std::unique_ptr<KrOverlay> Mid;
    std::unique_ptr<KrOverlay> Top;
};

// Where the looks read the running game (the pieces' current playing state
// and the application by default; tests set their own).
namespace CauldraContext {
// 0 Arcade, 1 Puzzle, 2 Karma, 3 Factory, 4 Speedy, 5 none.
int GameType();
// The side stack's height (the application's session), 0..6 and beyond.
int StackHeight();
// The factory switch word (null: none).
std::uint32_t* SwitchWord();
void SetGameTypeSource(std::function<int()> source);
void SetStackHeightSource(std::function<int()> source);
void SetSwitchWordSource(std::function<std::uint32_t*()> source);
}  // namespace CauldraContext

namespace NormalCauldra {
class Base : public CauldraLayer {
public:
    Base() : CauldraLayer(kCauldraBaseLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
class Mid : public CauldraLayer {
public:
    Mid() : CauldraLayer(kCauldraMidLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
class Top : public CauldraLayer {
public:
    Top() : CauldraLayer(kCauldraTopLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
std::unique_ptr<CauldraParts> Make();
// Places the normal look's pictures of the bank.
void Layout(Overlays& bank);
// The four pictures the in-game screen places itself between the normal and
// the puzzle layouts ("cauldra/left_top.png", "cauldra/left_bottom.png",
// "puzzle/cauldra/base.jp2", "puzzle/cauldra/bellows_up.png").
void LayoutShared(Overlays& bank);
}  // namespace NormalCauldra

namespace PuzzleCauldra {
class Base : public CauldraLayer {
public:
    Base() : CauldraLayer(kCauldraBaseLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
class Mid : public CauldraLayer {
public:
    Mid() : CauldraLayer(kCauldraMidLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
class Top : public CauldraLayer {
public:
    Top() : CauldraLayer(kCauldraTopLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
std::unique_ptr<CauldraParts> Make();
void Layout(Overlays& bank);
}  // namespace PuzzleCauldra

namespace FactoryWiresCauldra {
class Base : public CauldraLayer {
public:
    Base() : CauldraLayer(kCauldraBaseLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
class Mid : public CauldraLayer {
public:
    Mid() : CauldraLayer(kCauldraMidLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
class Top : public CauldraLayer {
public:
    Top() : CauldraLayer(kCauldraTopLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
std::unique_ptr<CauldraParts> Make();
void Layout(Overlays& bank);
}  // namespace FactoryWiresCauldra

namespace FactoryGoalCauldra {
class Base : public CauldraLayer {
public:
    Base() : CauldraLayer(kCauldraBaseLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
class Mid : public CauldraLayer {
public:
    Mid() : CauldraLayer(kCauldraMidLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
class Top : public CauldraLayer {
public:
    Top() : CauldraLayer(kCauldraTopLayer) {}
    void Draw(Pyxa::Graphics& g) override;
};
std::unique_ptr<CauldraParts> Make();
void Layout(Overlays& bank);
}  // namespace FactoryGoalCauldra

// The switch look and its six column switches.
class FactorySwitchBaseCauldra : public CauldraParts {
public:
    static constexpr int kColumns = 6;
    static constexpr std::size_t kSavedSize = 72;
    static constexpr std::int32_t kArmUpdates = 185;
    static constexpr std::int32_t kLockUpdates = 50;
    static constexpr std::int32_t kRattleUpdates = 60;
    static constexpr int kIdleTile = 15;
    static constexpr int kLastTile = 29;
    static constexpr int kSwitchY = 538;
    static constexpr int kSwitchX = 192;
    // Kinds of StartSwitchChange.
    static constexpr int kArm = 1;
    static constexpr int kLock = 2;
    // Column states in the switch word.
    static constexpr std::uint32_t kIdle = 0, kArmed = 1, kThrown = 2, kLocked = 3;

    // The three parts (named apart from the triple's members they fill).
    class BaseLayer : public CauldraLayer {
    public:
        explicit BaseLayer(FactorySwitchBaseCauldra& owner) : CauldraLayer(kCauldraBaseLayer), owner_(owner) {}
        void Draw(Pyxa::Graphics& g) override;

    private:
        FactorySwitchBaseCauldra& owner_;
    };
    class MidLayer : public CauldraLayer {
    public:
        MidLayer() : CauldraLayer(kCauldraMidLayer) {}
        void Draw(Pyxa::Graphics& g) override;
    };
    class TopLayer : public CauldraLayer {
    public:
        TopLayer() : CauldraLayer(kCauldraTopLayer) {}
        void Draw(Pyxa::Graphics& g) override;
    };

    FactorySwitchBaseCauldra();

    // Places the look's pictures and prepares the six switches.
    void Layout(Overlays& bank);
    // Countdowns 0, switches and locks back to rest.
    void Reset();
    // kind 1 (kArm) starts arming an idle column; any other kind starts its
    // lock falling.
    void StartSwitchChange(int kind, int column);
    // An armed switch is hit: flash, sound, and (unless thrown or still
    // moving) the throw animation.
    void ActivateSwitch(int column);
    // A burst of sparks at the centre of the column's switch.
    void EmitSparks(int column);
    // Starts the lock's rattle (a hit on a locked switch).
    void Rattle(int column) { rattleTimers[Index(column)] = kRattleUpdates; }
    // One update of the three countdown arrays.  A column whose arming
    // ends is armed with its switch at rest on tile 0, the throw's frames
    // ready but not started.
    void Update();
    // An armed switch whose throw has played out becomes thrown.  The draw
    // of the switches does this; the switch rules call it too before they
    // look for a thrown switch, so that a draw skipped under load loses no
    // step of the cycle.
    void SettleThrows();
    // The 72 bytes; loading first sets each switch's look from the switch word.
    bool Serialize(SaveStream stream);

    // The column's two bits of the switch word (0 without one).
    std::uint32_t ColumnState(int column) const;
    void SetColumnState(int column, std::uint32_t state);

    // The switch sprite and the lock of a column (the bank's).
    KrTiledOverlay* Switch(int column) const;
    KrOverlay* Lock(int column) const;

    std::array<std::int32_t, kColumns> armTimers{};
    std::array<std::int32_t, kColumns> lockTimers{};
    std::array<std::int32_t, kColumns> rattleTimers{};

    static const std::array<std::int32_t, 16> kIdleSequence;
    static const std::array<std::int32_t, 21> kArmingSequence;
    // The screen shake of a landing lock.
    static const std::int32_t kLockShake[7][2];

private:
    static std::size_t Index(int column) { return static_cast<std::size_t>(column < 0 ? 0 : (column > 5 ? 5 : column)); }
    void RestSwitch(int column);
    void DrawSwitches(Pyxa::Graphics& g);
    // An armed switch counts as thrown once its animation has stopped off
    // tile 0; only ActivateSwitch starts one on an armed switch, as arming
    // and loading stop whatever the switch was playing.
    void SettleThrow(int column);
    static void StopOnTile(KrTiledOverlay& sw, int tile);
    KrPoint SwitchCentre(int column) const;
    Overlays* bank_ = nullptr;
    int sparkDx_ = -1, sparkDy_ = -1;
};

// The in-game screen's five looks, in their saved order.
struct Cauldras {
    Cauldras();
    std::unique_ptr<CauldraParts> normal;
    std::unique_ptr<CauldraParts> wires;
    std::unique_ptr<FactorySwitchBaseCauldra> switches;
    std::unique_ptr<CauldraParts> goal;
    std::unique_ptr<CauldraParts> puzzle;

    // The looks by index 0..4 (normal, wires, switch, goal, puzzle).
    CauldraParts& At(int index);
    // Runs the layouts in the order the in-game screen's Init does.
    void LayoutAll(Overlays& bank);
    // Shows the triple of index and hides the others.
    void ShowOnly(int index);
};

class CauldraFloor : public KrOverlay {
public:
    static constexpr std::size_t kSavedSize = 12;
    static constexpr int kSteps = 20;

    explicit CauldraFloor(int layer = 31) : KrOverlay(layer) {}

    // The floor's place at rest (also moves it there).
    void SetRest(int x, int y);
    // strength x the table's offsets, for 20 updates.
    void StartShake(float strength);
    void UpdateShake();
    bool Serialize(SaveStream stream);

    std::int32_t restX = 0, restY = 0;
    std::int32_t step = 0;
    bool shaking = false;
    float strength = 0;

    static const std::int32_t kShakeTable[kSteps][2];
};
