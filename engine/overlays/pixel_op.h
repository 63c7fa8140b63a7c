#pragma once
// Pixel operations: rectangular screen regions inside which an overlay's
// pixels are produced differently when it is drawn.  A point transform maps
// each destination pixel to the source pixel to show; a lighting effect
// changes each pixel's colour.  Lists of operations are operations too; a
// change in a member (moved, added) is passed up to every list holding it,
// which then rebuilds its rectangle sets lazily before the next draw.
//
// Lists do not own their members, but a member that is destroyed leaves
// every list that holds it, and a list that is destroyed lets go of its
// members.

#include <vector>

#include "foundation/threads/kr_event.h"
#include "foundation/math/kr_rect.h"
#include "foundation/math/rect_list.h"

// The region, its rectangle sets and the change notification shared by every
// pixel operation.
class PIXEL_OP_REGION : public KrEvent, public KrRect {
public:
    // changedCode: the code this operation's family notifies its parents with.
    PIXEL_OP_REGION(const KrRect& region, int changedCode);
    ~PIXEL_OP_REGION() override;
    PIXEL_OP_REGION(const PIXEL_OP_REGION&) = delete;
    PIXEL_OP_REGION& operator=(const PIXEL_OP_REGION&) = delete;

    // A contained operation changed: dirty, and the own parents are told.
    void OnEvent(KrEvent* sender, int code) override;
    // Active rectangles: the region alone (none when empty); no pass-through.
    virtual void Rebuild();
    // Locked takes the value; moved while locked is cleared.
    virtual void SetLock(bool on);
    // Moves the region; nothing for (0, 0) or when locked and already moved.
    // Unless silent, the parents are told.
    virtual void MoveBy(int dx, int dy, bool silent);
    virtual const RectList& ActiveRects() const { return active_; }
    virtual const RectList& PassRects() const { return pass_; }

    const KrRect& Region() const { return *this; }
    bool IsDirty() const { return dirty_; }
    bool IsLocked() const { return locked_; }
    int NotifyCode() const { return changedCode_; }

    // The parents (lists) listen to this member.
    KrEvent _ParentNotify;

protected:
    // Tells the parents, when there are any, that this operation changed.
    void NotifyParents();
    // The region moves by (dx, dy) and the lock rule applies; false when it
    // did not move.
    bool MoveRegion(int dx, int dy);

    RectList active_;
    RectList pass_;
    bool dirty_ = false;
    bool locked_ = false;
    bool movedWhileLocked_ = false;

public:
    // Membership bookkeeping of lists: a list joins each member it holds and
    // leaves it again; a member going away makes every list it is in forget it.
    void JoinHolder(PIXEL_OP_REGION* list) { holders_.push_back(list); }
    void LeaveHolder(PIXEL_OP_REGION* list);
    virtual void ForgetMember(PIXEL_OP_REGION* member) {}

private:
    std::vector<PIXEL_OP_REGION*> holders_;
    int changedCode_;
};

// The operation with a column query over answers of type T (a source point
// for transforms, a value for lighting).
template <typename T>
class PIXEL_OP : public PIXEL_OP_REGION {
public:
    using PIXEL_OP_REGION::PIXEL_OP_REGION;
    // A precomputed column of answers for rows top .. bottom - 1 at column x,
    // and the origin to add to them; the base has none.
    virtual bool GetColumn(int x, int top, int bottom, const T** column, KrPoint* origin) {
        *column = nullptr;
        return false;
    }
};

class KrTransform : public PIXEL_OP<KrPoint> {
public:
    explicit KrTransform(const KrRect& region = KrRect{});
    // The change code of every point operation, taken on first use.
    static int ChangedCode();
    virtual void Prepare() {}
    virtual void Finish() {}
    virtual bool Light(int x, int y, unsigned& colour) { return false; }
    // The source point for destination pixel (x, y); false: no source pixel.
    virtual bool MapPoint(int x, int y, KrPoint* out) { return false; }
    virtual double FloatQuery() { return 0.0; }
};

class KrLightingEffect : public PIXEL_OP<int> {
public:
    explicit KrLightingEffect(const KrRect& region = KrRect{});
    // The change code of every value operation, taken on first use.
    static int ChangedCode();
    virtual void Prepare() {}
    virtual void Finish() {}
    // Changes the colour of pixel (x, y); true when it did.
    virtual bool Light(int x, int y, unsigned& colour) { return false; }
    // A strength percentage for the pixel.
    virtual bool GetPercent(int x, int y, int* percent) { return false; }
};

// An ordered set of member operations (not owned).  Its region is the
// bounding rectangle of its members'.
template <typename T>
class PIXEL_OP_LIST : public PIXEL_OP<T> {
public:
    static constexpr int kCapacityStep = 20;

    explicit PIXEL_OP_LIST(int changedCode);
    ~PIXEL_OP_LIST() override;

    // Appends op, listens to it, marks dirty and tells the own parents.
    void Add(PIXEL_OP<T>* op);
    // Takes op out (every time it was added); marks dirty and tells the parents.
    void Remove(PIXEL_OP<T>* op);

    void Rebuild() override;
    void SetLock(bool on) override;
    void MoveBy(int dx, int dy, bool silent) override;
    bool GetColumn(int x, int top, int bottom, const T** column, KrPoint* origin) override;

    int Count() const { return static_cast<int>(members_.size()); }
    int Capacity() const { return capacity_; }
    PIXEL_OP<T>* Member(int i) const { return members_[static_cast<size_t>(i)]; }
    bool IsDisjoint() const { return disjoint_; }

    void ForgetMember(PIXEL_OP_REGION* member) override;

private:
    std::vector<PIXEL_OP<T>*> members_;
    int capacity_ = kCapacityStep;
    bool disjoint_ = false;
};

// An operation of kind Op (a transform or a lighting effect) made of an
// embedded member list; it listens to that list and forwards to it.
template <typename Op, typename T>
class KrPixelOpList : public Op {
public:
    KrPixelOpList();
    void Add(Op* op) { members_.Add(op); }
    void Remove(Op* op) { members_.Remove(op); }

    void OnEvent(KrEvent* sender, int code) override;
    // Rebuilds the members when dirty and takes their region.
    void Rebuild() override;
    void SetLock(bool on) override;
    // Moves the own region, then the members.
    void MoveBy(int dx, int dy, bool silent) override;
    const RectList& ActiveRects() const override { return members_.ActiveRects(); }
    const RectList& PassRects() const override { return members_.PassRects(); }
    bool GetColumn(int x, int top, int bottom, const T** column, KrPoint* origin) override;
    // Disjoint members answer columns and need no preparing; otherwise every
    // member is prepared once until Finish.
    void Prepare() override;
    void Finish() override;

    int Count() const { return members_.Count(); }
    int Capacity() const { return members_.Capacity(); }
    Op* Member(int i) const { return static_cast<Op*>(members_.Member(i)); }
    bool IsDisjoint() const { return members_.IsDisjoint(); }

private:
    PIXEL_OP_LIST<T> members_;
    bool prepared_ = false;
};

// The point transforms of an overlay.  A point is mapped by every member
// whose region holds it, in order, each starting from the previous answer.
class KrTransformList : public KrPixelOpList<KrTransform, KrPoint> {
public:
    bool MapPoint(int x, int y, KrPoint* out) override;
};

// The lighting effects of an overlay (no effect type exists yet, so these
// lists stay empty).
class KrLightingEffectList : public KrPixelOpList<KrLightingEffect, int> {
public:
    bool Light(int x, int y, unsigned& colour) override;
    bool GetPercent(int x, int y, int* percent) override;
};
