/*
 * Moves, links, orders and numbers sprites. TickAll walks the manager's sorted list and calls
 * Update, which follows an active trajectory or else integrates velocity; StepFractional does that
 * integration for sprites with fractional motion, and UpdateAttached then places children by how
 * far their parents have moved. The lists behind this are shared by all sprites, and each sprite
 * takes itself out of them when destroyed. Positions are handled in stored form, without the
 * scroll offset of the plane.
 */
#include "engine/sprites/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <typeinfo>

#include "engine/sprites/sprite_lists.h"
#include "foundation/math/kr_math.h"
#include "platform/system_info.h"

namespace {

SpriteLists& Lists() { return TheSpriteLists(); }

// Truncated toward zero, kept within the int range.
int TruncToInt(double v) {
    // NaN is caught first, since it fails both range tests and casting it to int is undefined.
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// The manager's order: a sprite goes before the first with a smaller key.
bool SortsBefore(const KrSprite& a, const KrSprite& b) {
    // Higher planes come first, and higher layers first within a plane. Equal keys answer false,
    // so a newcomer goes behind its equals.
    return b.GetPlane() < a.GetPlane() || (b.GetPlane() == a.GetPlane() && b.GetLayer() < a.GetLayer());
}

}  // namespace

KrSprite::KrSprite(int layer, bool show)
    : KrTiledOverlay(layer), positionLine_(/*engine_clock=*/true, /*registered=*/true) {
    SpriteLists& lists = Lists();
    if (lists.managerOn) lists.managerExists = true;
    if (show) Show();
    positionLine_.Restart();
}

KrSprite::~KrSprite() {
    SetParent(nullptr);
    // Clears the link directly: SetParent on the child would erase from children_ while this loop
    // walks it.
    for (KrSprite* child : children_) child->parent_ = nullptr;
    if (!children_.empty()) {
        children_.clear();
        Lists().parents.remove(this);
    }
    // Also moves a running tick past this sprite, so one sprite may be destroyed during another's
    // update.
    LeaveManager();
    SetFractionalMotion(false);
    SpriteLists& lists = Lists();
    if (lists.managerOn && lists.manager.empty()) lists.managerExists = false;
}

// --- Position

KrPoint KrSprite::GetStoredPos() const {
    if (!ScrollsWithPlane()) return GetPos();
    const KrPoint offset = PlaneOffset(GetPlane());
    // With a plane offset of 100, a sprite at x = 110 is stored as 10, and SetStoredPos(10, ...)
    // puts it back at 110.
    return KrPoint{GetX() - offset.x, GetY() - offset.y};
}

void KrSprite::SetStoredPos(int x, int y) {
    if (!ScrollsWithPlane()) {
        SetPos(x, y);
        return;
    }
    const KrPoint offset = PlaneOffset(GetPlane());
    SetPos(x + offset.x, y + offset.y);
}

void KrSprite::SetStoredCenter(int x, int y) { SetStoredPos(x - ScaledWidth() / 2, y - ScaledHeight() / 2); }

float KrSprite::GetXf() {
    // floatX_ is kept in stored form, so the plane offset is added back here.
    return (ScrollsWithPlane() ? static_cast<float>(PlaneOffset(GetPlane()).x) : 0.0f) + floatX_;
}

float KrSprite::GetYf() {
    return (ScrollsWithPlane() ? static_cast<float>(PlaneOffset(GetPlane()).y) : 0.0f) + floatY_;
}

// A move to whole coordinates resets the fractional position too; the next integration starts from
// the new place.
void KrSprite::OnMove(int, int) {
    const KrPoint stored = GetStoredPos();
    floatX_ = static_cast<float>(stored.x);
    floatY_ = static_cast<float>(stored.y);
}

namespace {

// Kept within +-KrSprite::kMaxPosition; not a number becomes 0.
float Bounded(float v) {
    constexpr float kLimit = static_cast<float>(KrSprite::kMaxPosition);
    // Clamping lets NaN through, so it is replaced first; one bad value would otherwise stay in
    // the position for good.
    return std::isnan(v) ? 0.0f : std::clamp(v, -kLimit, kLimit);
}

}  // namespace

// Moves by the velocity as it stands and changes the velocity afterwards: with velocity 1.25,
// acceleration 0.5 and step 1, the sprite moves 1.25 now and 1.75 next time.
void KrSprite::Integrate(float step) {
    if (velocityX != 0.0f || velocityY != 0.0f) {
        const float x = Bounded(floatX_ + velocityX * step);
        const float y = Bounded(floatY_ + velocityY * step);
        SetStoredPos(RoundHalfAway(x), RoundHalfAway(y));
        floatX_ = x;  // SetStoredPos dropped the fractions
        floatY_ = y;
        if (parent_ != nullptr) {
            attachX_ = Bounded(attachX_ + velocityX);
            attachY_ = Bounded(attachY_ + velocityY);
        }
    }
    // Done for a resting sprite as well, so acceleration alone can set it moving.
    velocityX = Bounded(velocityX + accelerationX * step);
    velocityY = Bounded(velocityY + accelerationY * step);
}

// --- Update

void KrSprite::Update() {
    // A frozen sprite neither moves nor advances its trajectories here.
    if (frozen) return;
    if (positionTrajectory_ != nullptr && positionTrajectory_->IsActive()) {
        KrPoint p;
        positionTrajectory_->GetPoint(p);
        const auto* line = dynamic_cast<const KrStraightLine*>(positionTrajectory_);
        if (line != nullptr && line->IsCentred())
            SetStoredCenter(p.x, p.y);
        else
            SetStoredPos(p.x, p.y);
        // Asked again after the point was applied: a trajectory that has just ended is reported in
        // the same update, with the sprite already at its last point.
        if (!positionTrajectory_->IsActive()) {
            OnPositionTrajectoryEnd();
            // A copy, because an end handler may change the parent links and with them children_.
            const std::vector<KrSprite*> children = children_;
            for (KrSprite* child : children) child->OnPositionTrajectoryEnd();
        }
    } else if (!fractionalMotion_) {
        Integrate(1.0f);
    }
    if (rotationTrajectory_ != nullptr && rotationTrajectory_->IsActive()) {
        KrPoint p;
        rotationTrajectory_->GetPoint(p);
        PrepareImageBits();
        // The line's x is the angle in units of 1000: 90 becomes 90000.
        SetAngle(TruncToInt(static_cast<double>(p.x) * 1000.0));
        if (!rotationTrajectory_->IsActive()) OnRotationTrajectoryEnd();
    }
}

float KrSprite::GetVelocityX() {
    // Goes up to the topmost parent; it ends because SetParent refuses loops.
    if (parent_ != nullptr) return parent_->GetVelocityX();
    if (positionTrajectory_ != nullptr && positionTrajectory_->IsActive()) {
        KrPoint end;
        positionTrajectory_->GetEnd(end);
        return static_cast<float>(end.x);
    }
    // velocityX is the distance per update; the factor turns it into a rate over time.
    return velocityX * kUpdateRate;
}

float KrSprite::GetVelocityY() {
    if (parent_ != nullptr) return parent_->GetVelocityY();
    if (positionTrajectory_ != nullptr && positionTrajectory_->IsActive()) {
        KrPoint end;
        positionTrajectory_->GetEnd(end);
        return static_cast<float>(end.y);
    }
    return velocityY * kUpdateRate;
}

// --- Parents and children

void KrSprite::SetParent(KrSprite* parent) {
    if (parent != nullptr) {
        // A sprite never follows itself, directly or through its own children.
        for (const KrSprite* p = parent; p != nullptr; p = p->parent_)
            if (p == this) return;
        // Leaves the old parent first, so the sprite is in one children list at a time. Setting
        // the same parent again thus records fresh attachment points.
        if (parent_ != nullptr) SetParent(nullptr);
        parent_ = parent;
        const KrPoint own = GetStoredPos();
        const KrPoint theirs = parent->GetStoredPos();
        attachX_ = static_cast<float>(own.x);
        attachY_ = static_cast<float>(own.y);
        parentAttachX_ = static_cast<float>(theirs.x);
        parentAttachY_ = static_cast<float>(theirs.y);
        // Tested before the child is added, so a parent enters the list once, with its first
        // child; RemoveChild takes it out with the last.
        if (parent->children_.empty()) Lists().parents.push_back(parent);
        parent->children_.push_back(this);
        return;
    }
    if (parent_ == nullptr) return;
    parent_->RemoveChild(this);
    parent_ = nullptr;
}

void KrSprite::RemoveChild(KrSprite* child) {
    const auto at = std::find(children_.begin(), children_.end(), child);
    if (at == children_.end()) return;
    children_.erase(at);
    if (children_.empty()) Lists().parents.remove(this);
}

void KrSprite::PlaceRelativeTo(const KrSprite& parent) {
    const KrPoint p = parent.GetStoredPos();
    // Adds the parent's movement since linking to the child's place at linking: child at 10,
    // parent then at 100 and now at 130, gives 10 + 30 = 40.
    SetStoredPos(TruncToInt(attachX_ + (static_cast<double>(p.x) - parentAttachX_)),
                 TruncToInt(attachY_ + (static_cast<double>(p.y) - parentAttachY_)));
}

void KrSprite::UpdateAttached() {
    for (KrSprite* p : Lists().parents) {
        // A parent that is itself a child is placed first, so its children follow where it now
        // stands.
        if (p->parent_ != nullptr) p->PlaceRelativeTo(*p->parent_);
        for (KrSprite* child : p->children_) child->PlaceRelativeTo(*p);
    }
}

void KrSprite::SetFractionalMotion(bool on) {
    // Without this test a repeated call would list the sprite twice, and it would be stepped
    // twice.
    if (on == fractionalMotion_) return;
    fractionalMotion_ = on;
    if (on)
        Lists().fractional.push_back(this);
    else
        Lists().fractional.remove(this);
}

void KrSprite::StepFractional(float fraction) {
    for (KrSprite* s : Lists().fractional)
        if (s->HasImage() && s->IsEnabled()) s->Integrate(fraction);
}

// --- The manager

void KrSprite::Show() {
    if (!IsShown()) KrOverlay::Show();
    // Checked apart from the showing, so a sprite still shown after DisableManager can join again
    // once the manager is back on.
    if (IsShown() && Lists().managerOn && !inManager_) EnterManager();
}

void KrSprite::Hide() {
    if (!IsShown()) return;
    KrOverlay::Hide();
    if (!IsShown()) LeaveManager();
}

void KrSprite::EnterManager() {
    SpriteLists& lists = Lists();
    lists.managerExists = true;
    // Takes the place before the first sprite that sorts later: 15 goes between layers 20 and 12
    // of one plane. The iterator is kept for LeaveManager.
    auto at = std::find_if(lists.manager.begin(), lists.manager.end(),
                           [this](const KrSprite* other) { return SortsBefore(*this, *other); });
    managerEntry_ = lists.manager.insert(at, this);
    inManager_ = true;
}

void KrSprite::LeaveManager() {
    if (!inManager_) return;
    SpriteLists& lists = Lists();
    // Erasing the entry the tick would visit next would leave tickNext dangling, so it steps on
    // first.
    if (lists.ticking && lists.tickNext == managerEntry_) ++lists.tickNext;
    lists.manager.erase(managerEntry_);
    inManager_ = false;
}

// The place is chosen on entry alone, so a sprite whose plane or layer changed has to leave and
// enter again.
void KrSprite::Resort() {
    if (!inManager_) return;
    LeaveManager();
    EnterManager();
}

void KrSprite::TickAll() {
    SpriteLists& lists = Lists();
    if (!lists.managerOn || !lists.managerExists) return;
    lists.ticking = true;
    lists.tickNext = lists.manager.begin();
    while (lists.tickNext != lists.manager.end()) {
        KrSprite* s = *lists.tickNext;
        // Advanced before Update, so the sprite may hide or resort itself meanwhile.
        ++lists.tickNext;
        if (s->HasImage() && s->IsEnabled()) s->Update();
        // Applies to sprites without an image or disabled too. The flag hands ownership to the
        // manager, so the sprite must have been created with new.
        if (s->deleteAfterTick) {
            s->LeaveManager();
            delete s;
        }
    }
    lists.ticking = false;
}

void KrSprite::DisableManager() {
    SpriteLists& lists = Lists();
    // Each sprite must forget its entry before the list is cleared, or a later LeaveManager would
    // erase through a dead iterator.
    for (KrSprite* s : lists.manager) s->inManager_ = false;
    lists.manager.clear();
    lists.managerOn = false;
    lists.managerExists = false;
    lists.ticking = false;
}

void KrSprite::ResetManager() {
    DisableManager();
    // The manager is on but empty; managerExists stays false until a sprite is constructed or
    // enters.
    Lists().managerOn = true;
}

bool KrSprite::IsManagerOn() { return Lists().managerOn; }
bool KrSprite::ManagerExists() { return Lists().managerExists; }

std::vector<KrSprite*> KrSprite::ManagerOrder() {
    return std::vector<KrSprite*>(Lists().manager.begin(), Lists().manager.end());
}

// --- Names and identities

std::string KrSprite::GetClassName(const OXGOBJ& object) {
    std::string name = platform::DemangledTypeName(typeid(object).name());
    // Some compilers put the kind of type in front: "class Foo" becomes "Foo".
    for (const char* prefix : {"class ", "struct "})
        if (name.rfind(prefix, 0) == 0) name.erase(0, std::char_traits<char>::length(prefix));
    return name;
}

std::uint32_t KrSprite::SaveIdentity() {
    SpriteLists& lists = Lists();
    // Numbered on the first request of each save; later requests in that save get the same number,
    // so references to a sprite agree.
    if (saveId_ == 0 || saveGeneration_ != lists.saveGeneration) {
        lists.lastSaveId += kSaveIdStride;
        // 0 stands for no sprite, so a counter that wraps around skips it.
        if (lists.lastSaveId == 0) lists.lastSaveId = kSaveIdStride;
        saveId_ = lists.lastSaveId;
        saveGeneration_ = lists.saveGeneration;
    }
    return saveId_;
}

void KrSprite::BeginSaveIdentities() {
    SpriteLists& lists = Lists();
    // A new generation makes the numbers held by all sprites stale without visiting them.
    ++lists.saveGeneration;
    lists.lastSaveId = 0;
}

std::uint32_t KrSprite::PositionLineOffset() const {
    // Distance in bytes from the sprite's start to its line; it depends on the class layout, so a
    // reference is compared through the offset, not as an address.
    return static_cast<std::uint32_t>(reinterpret_cast<const char*>(&positionLine_) -
                                      reinterpret_cast<const char*>(this));
}

std::uint32_t KrSprite::RotationLineOffset() const {
    return static_cast<std::uint32_t>(reinterpret_cast<const char*>(&rotationLine_) -
                                      reinterpret_cast<const char*>(this));
}
