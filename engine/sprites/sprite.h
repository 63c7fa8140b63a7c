#pragma once
// Sprites: tiled overlays that move along a position trajectory, turn along
// a rotation trajectory, drift with a velocity, or follow a parent sprite.
//
// The sprite manager keeps every shown sprite, sorted by plane and then
// layer (both descending, equal keys in show order), and ticks them once per
// update (TickAll, then UpdateAttached).  The game switches it off at start
// (DisableManager); owners then call Update themselves.
//
// Main thread only.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "engine/overlays/tiled_overlay.h"
#include "engine/sprites/trajectory.h"

class KrSprite : public KrTiledOverlay {
public:
    // Engine updates per second.
    static constexpr float kUpdateRate = 125.0f;
    // The farthest a sprite's motion takes its stored position on either
    // axis, and the largest velocity and acceleration it keeps (pixels per
    // update): far beyond any screen, far inside the int range.
    static constexpr std::int32_t kMaxPosition = 1 << 24;

    // A sprite on layer; shown (and with the manager on, entered in it) when
    // show is set.  Its position line counts engine updates from now.
    explicit KrSprite(int layer = kBackLayer, bool show = false);
    // Leaves its parent, lets its children go, leaves the manager and the
    // fractional list; the manager goes once it is empty.
    ~KrSprite() override;

    // --- Overlay operations
    bool IsSprite() override { return true; }
    // The plane's scroll offset plus the float position.
    float GetXf() override;
    float GetYf() override;
    // The float position follows the stored position.
    void OnMove(int dx, int dy) override;
    // Re-sorted in the manager.
    void OnPlaneChanged() override { Resort(); }
    void OnLayerChanged() override { Resort(); }
    void Show() override;
    void Hide() override;
    void AddFloatX(int dx) override { floatX_ += static_cast<float>(dx); }

    // --- Sprite operations
    // One update: nothing while frozen; otherwise follows the position
    // trajectory while it is active (else integrates the velocity unless
    // moving in the fractional step), then the rotation trajectory.
    virtual void Update();
    // The parent's when attached; the trajectory's end vector while it is
    // active; else the velocity per second.
    virtual float GetVelocityX();
    virtual float GetVelocityY();
    virtual void OnPositionTrajectoryEnd() {}
    virtual void OnRotationTrajectoryEnd() {}
    virtual void OnCollisionWith(KrOverlay& other) {}
    virtual void OnCollisions(const std::string& group, int totals) {}

    // Attaches to parent (leaving any other first), remembering both stored
    // positions; null detaches.
    void SetParent(KrSprite* parent);
    KrSprite* GetParent() const { return parent_; }
    const std::vector<KrSprite*>& Children() const { return children_; }

    // The position without the plane's scroll offset.
    void SetStoredPos(int x, int y);
    void SetStoredCenter(int x, int y);
    KrPoint GetStoredPos() const;

    // Moves by velocity x step (the float position keeps the fractions), then
    // the velocity grows by acceleration x step.  Position and velocity stop
    // at +-kMaxPosition.
    void Integrate(float step);

    // The sprite's own lines and the trajectories that move it (normally
    // those lines; null: none).
    KrStraightLine& PositionLine() { return positionLine_; }
    KrStraightLine& RotationLine() { return rotationLine_; }
    void SetPositionTrajectory(KrTrajectory* t) { positionTrajectory_ = t; }
    void SetRotationTrajectory(KrTrajectory* t) { rotationTrajectory_ = t; }
    KrTrajectory* GetPositionTrajectory() const { return positionTrajectory_; }
    KrTrajectory* GetRotationTrajectory() const { return rotationTrajectory_; }
    // Joins or leaves the sprites moved by StepFractional.
    void SetFractionalMotion(bool on);
    bool HasFractionalMotion() const { return fractionalMotion_; }

    float velocityX = 0.0f;
    float velocityY = 0.0f;
    float accelerationX = 0.0f;
    float accelerationY = 0.0f;
    std::int32_t spin = 0;
    std::int32_t spinAcceleration = 0;
    std::int32_t reserved = 0;
    // The manager deletes the sprite after its update.
    bool deleteAfterTick = false;
    bool frozen = false;

    // --- The manager and the attached sprites
    // Updates every manager entry with an image that is enabled, in order;
    // deletes those that ask for it.  Only while the manager is on.
    static void TickAll();
    // Places the sprites of every parent where their parent moved them.
    static void UpdateAttached();
    // Integrates every fractional sprite with an image that is enabled.
    static void StepFractional(float fraction);
    // Switches the manager off for the rest of the run and empties it.
    static void DisableManager();
    static bool IsManagerOn();
    static bool ManagerExists();
    // The manager's sprites in tick order.
    static std::vector<KrSprite*> ManagerOrder();
    // Back to a fresh manager that is on (tests).
    static void ResetManager();

    // The object's run-time class name as saved games name objects: plain
    // C++ spelling, qualified by enclosing classes ("Outer::Inner").
    static std::string GetClassName(const OXGOBJ& object);

    // --- Loading a saved game (the loaded sprites are KrSerialSprites)
    // The saved-game loader's loading flag.
    static void SetLoading(bool on);
    static bool IsLoading();
    // Attaches every loaded sprite to the loaded sprite whose saved identity
    // its parent value names; values that match none are dropped.  Clears
    // the loading flag.
    static void FixUpParents();
    static void ClearLoadedSprites();
    // The loader's bracket: BeginLoadRelinks sets the loading flag and
    // empties the loaded list; EndLoadRelinks runs FixUpParents and empties it.
    static void BeginLoadRelinks();
    static void EndLoadRelinks();

    // --- Identities in saved games
    // A number for this sprite that is unique among the objects of the
    // current save: ids are given out afresh for each save (multiples of
    // kSaveIdStride, never 0), so a reference to a member is the id plus
    // the member's offset.
    std::uint32_t SaveIdentity();
    // Starts the identities of a new save.
    static void BeginSaveIdentities();
    static constexpr std::uint32_t kSaveIdStride = 4096;
    // Where the sprite's own lines sit within it.
    std::uint32_t PositionLineOffset() const;
    std::uint32_t RotationLineOffset() const;

private:
    // Enters the manager at the sorted place (on, shown, not yet in it).
    void EnterManager();
    void LeaveManager();
    void Resort();
    void RemoveChild(KrSprite* child);
    void PlaceRelativeTo(const KrSprite& parent);

    KrStraightLine positionLine_;
    KrStraightLine rotationLine_;
    KrTrajectory* positionTrajectory_ = nullptr;
    KrTrajectory* rotationTrajectory_ = nullptr;
    KrSprite* parent_ = nullptr;
    std::vector<KrSprite*> children_;
    float attachX_ = 0.0f;
    float attachY_ = 0.0f;
    float parentAttachX_ = 0.0f;
    float parentAttachY_ = 0.0f;
    float floatX_ = 0.0f;
    float floatY_ = 0.0f;
    bool fractionalMotion_ = false;

    bool inManager_ = false;
    std::list<KrSprite*>::iterator managerEntry_;
    std::uint32_t saveGeneration_ = 0;
    std::uint32_t saveId_ = 0;
};
