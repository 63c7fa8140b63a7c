#pragma once
// The progress chamber: the meter at the left of the cauldra that shows how
// far the level has come and tells the rules when the level's quota is met.
// The in-game screen holds one at a time (as IProgress) and makes the one
// of the mode at level set-up:
//
//   NullProgressChamber             Puzzle: nothing shown
//   BallProgressChamber             Arcade, Karma, Speedy: a flask of balls
//   FactoryWiresProgressChamber     factory sunshine levels: a gauge fed by
//                                   the delivered sunshine
//   FactoryGoalProgressChamber      factory goal levels: a segmented gauge
//                                   with the goal's text
//   FactorySwitchesProgressChamber  factory switch levels: a box of balls
//
// The ball chambers throw a SplashBonus (the milestone picture) when their
// pile passes 25, 50, 75 and 100 percent, each once until Reset.
//
// What the chambers read of the running game comes through ProgressLink,
// which the in-game screen fills (without one: a Pieces::Playing() that is
// set gives the sunshine counters and the goal kind, and everything else is
// 0).
//
// Saved forms (little-endian):
//   NullProgressChamber             forced-full flag (1 byte)
//   FactoryWiresProgressChamber     28 bytes (spark phase, step phase,
//                                   level, sun counter; sun-shown byte and 3
//                                   zero bytes; spark x, meter top y), flag
//   FactoryGoalProgressChamber      shown points, segment height (int32),
//                                   goal text (int32 length and bytes), flag
//   BallProgressChamber             container record (ball_container.h),
//                                   glow block (32 bytes: glow y, left x,
//                                   right x doubles, shown byte, 7 zero
//                                   bytes), chamber block (20 bytes: four
//                                   zero int32, the 100, 75, 50, 25 % flags)
//   FactorySwitchesProgressChamber  container record, chamber block
//   SplashBonus                     update count, x, y (int32), picture id
//                                   (int32: 30..33 for P100, P75, P50, P25),
//                                   then the game sprite's layers
// Loading checks every value and fails (false) on damage.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "engine/text/text_box.h"
#include "foundation/files/save_stream.h"
#include "foundation/math/kr_rect.h"
#include "game/pieces/game_sprite.h"
#include "game/screen/ball_container.h"

class KrTiledOverlay;

// What a chamber reads and writes of the running game.  Null pointers read
// as 0 (and are not written).
struct ProgressLink {
    // The glorp count that fills a ball chamber.
    const std::int32_t* quota = nullptr;
    // Ball kinds AddBalls picks from (the level's colours).
    const std::vector<std::int32_t>* kinds = nullptr;
    // Sunshine delivered and required (sunshine levels).
    const std::int32_t* delivered = nullptr;
    const std::int32_t* required = nullptr;
    // Where delivered sunshine entered the board (sparks fly there too).
    const std::vector<KrPoint>* deliveryPoints = nullptr;
    // The goal (goal levels): kind 0..9, required count, achieved count
    // (the points goal writes the level score into it), goal size, score.
    const std::int32_t* goalKind = nullptr;
    const std::int32_t* goalRequired = nullptr;
    std::int32_t* goalAchieved = nullptr;
    const std::int32_t* goalSize = nullptr;
    const std::int32_t* levelScore = nullptr;
};

class IProgress : public KrOverlay {
public:
    IProgress();
    ~IProgress() override = default;

    virtual void Layout() = 0;
    virtual void Reset() = 0;
    virtual void Update() = 0;
    virtual void ForceFull() = 0;
    virtual bool IsFull() = 0;
    virtual bool Serialize(SaveStream stream) = 0;
    virtual void RefreshGoal() {}

    ProgressLink link;

protected:
    std::int32_t Read(const std::int32_t* p) const { return p != nullptr ? *p : 0; }
};

class IProgressFakeFullMeterImpl : public IProgress {
public:
    void ForceFull() override { forcedFull = true; }
    bool IsFull() override { return forcedFull; }
    bool forcedFull = false;
};

class NullProgressChamber : public IProgressFakeFullMeterImpl {
public:
    void Layout() override { forcedFull = false; }
    void Reset() override { forcedFull = false; }
    void Update() override {}
    bool Serialize(SaveStream stream) override;
};

// A milestone picture thrown from the fill point: pops, wobbles and fades
// in over 80 updates on layer 5.
class SplashBonus : public GameSprite {
public:
    static constexpr int kType = 29;
    static constexpr int kLife = 80;
    static constexpr std::size_t kBlockSize = 16;
    // Saved picture ids (the saved games' pointer table).
    static constexpr std::int32_t kP100Id = 30, kP75Id = 31, kP50Id = 32, kP25Id = 33;

    SplashBonus();
    // Shows the picture (a bank overlay) centred on (x, y).
    void Start(KrOverlay* image, int x, int y);
    void Reset() override;
    void Update() override;
    int GetType() override { return kType; }
    const char* SavedClassName() const override { return "SplashBonus"; }
    bool Serialize(SaveStream stream) override;

    // The bank picture of a saved id (30..33), null for another id.
    static KrOverlay* PictureOfId(std::int32_t id);
    static std::int32_t IdOfPicture(const KrOverlay* image);

    std::int32_t count = 0;
    std::int32_t centerX = 0, centerY = 0;
    KrOverlay* image = nullptr;
};

class TuzzleChamber : public IProgress {
public:
    static constexpr std::size_t kChamberBlockSize = 20;

    virtual void AddBalls(int count) = 0;
    virtual void AddBallsOfKind(int count, int kind) = 0;
    virtual bool IsFilled() = 0;
    virtual bool IsFilledPercent(int percent) = 0;
    virtual bool CanSplash() { return true; }
    virtual bool IsDraining() = 0;
    virtual void Release() = 0;
    virtual KrPoint GetFillPoint() = 0;

    void ForceFull() override { full100 = true; }
    bool IsFull() override { return full100; }

    // The milestones 100, 75, 50, 25 % in that order, each once.
    void CheckMilestones();
    // Every splash thrown goes here too (null: none); tests watch it.
    static void SetSplashObserver(void (*observer)(int percent));

    std::array<std::int32_t, 4> words{};
    bool full100 = false, full75 = false, full50 = false, full25 = false;

protected:
    void ClearChamberBlock();
    bool SerializeChamberBlock(SaveStream stream);
    void Splash(int percent, KrOverlay* image);
};

// A chamber of balls: the container of its wall table.
class BallChamberBase : public TuzzleChamber {
public:
    BallChamberBase(const BallContainerDesc& desc);
    void AddBalls(int count) override;
    void AddBallsOfKind(int count, int kind) override;
    bool IsFilled() override { return container.IsFilled(); }
    bool IsFilledPercent(int percent) override { return container.IsFilledPercent(percent); }
    bool IsDraining() override { return container.IsDraining(); }
    void Release() override { container.Release(); }
    KrPoint GetFillPoint() override { return KrPoint{container.FillX(), container.FillY()}; }
    // Makes the first ball picture the physics' ball, this container the
    // current one, then shows the chamber.
    void Show() override;

    BallContainer container;

private:
    std::int32_t quotaCopy_ = 0;
};

class NormalTuzzleChamber : public BallChamberBase {
public:
    static constexpr std::size_t kGlowBlockSize = 32;
    using BallChamberBase::BallChamberBase;

    virtual void DrawContents(Pyxa::Graphics& g);
    // The glow lines' place for the fill point (run by Update).
    void UpdateGlow();

    double glowY = 0, leftGlowX = 0, rightGlowX = 0;
    bool glowShown = false;

protected:
    int glowBottom_ = -1;
    int glowHeight_ = 0;
};

class BallProgressChamber : public NormalTuzzleChamber {
public:
    BallProgressChamber();
    void Layout() override;
    void Reset() override;
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
};

class FactorySwitchesProgressChamber : public BallChamberBase {
public:
    FactorySwitchesProgressChamber();
    void Layout() override;
    void Reset() override;
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
};

class FactoryWiresProgressChamber : public IProgressFakeFullMeterImpl {
public:
    static constexpr std::size_t kBlockSize = 28;
    static constexpr int kSunFade = 125;

    void Layout() override;
    void Reset() override;
    void Update() override;
    bool IsFull() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;

    std::int32_t sparkPhase = 0;
    std::int32_t stepPhase = 0;
    std::int32_t level = 0;
    std::int32_t sunCounter = 0;
    bool sunShown = false;
    std::int32_t sparkX = 0;
    std::int32_t meterTopY = 0;

private:
    void Sparks();
    KrRect gauge_{};
};

class FactoryGoalProgressChamber : public IProgressFakeFullMeterImpl {
public:
    // Stops the program (the unrecoverable-error path) unless the running
    // game is a factory goal level.
    FactoryGoalProgressChamber();
    // For tests and tools: no check of the running game.
    struct Unchecked {};
    explicit FactoryGoalProgressChamber(Unchecked);

    void Layout() override;
    void Reset() override { forcedFull = false; }
    void Update() override;
    bool IsFull() override;
    void RefreshGoal() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;

    // The goal text of a kind, formatted (kind outside 0..9: "").
    static std::string GoalText(int kind, int required, int size);
    // Points added to the shown points per update (at least 1).
    static std::int32_t PointsStep(std::int32_t required);

    KrTextBox text;
    std::int32_t shownPoints = 0;
    // 1/1024 pixel.
    std::int32_t segmentHeight = 0;

private:
    KrRect gauge_{};
    int lineX_ = 0, lineY_ = 0;
    bool linePlaced_ = false;
};
