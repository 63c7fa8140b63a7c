/*
 * Keeps the rectangle sets of pixel operations up to date and passes queries and moves from a list
 * to its members. A change travels upward: an operation notifies through _ParentNotify, and a list
 * that hears it marks itself dirty and notifies in turn. Recomputing travels downward and waits
 * for Rebuild, which must run before a list's rectangles or GetColumn reflect the change. Besides
 * listening, a list is recorded in holders_ of its members, so either side can be destroyed first.
 */
#include "engine/overlays/pixel_op.h"

#include <algorithm>

#include "foundation/app/unique_id.h"

// --- Region

PIXEL_OP_REGION::PIXEL_OP_REGION(const KrRect& region, int changedCode) : KrRect(region), changedCode_(changedCode) {
    // dirty_ starts false, so the active set must be right before any Rebuild.
    if (!region.IsEmpty()) active_.push_back(region);
}

PIXEL_OP_REGION::~PIXEL_OP_REGION() {
    // Each list forgets this operation; a list leaves holders_ as it does.
    while (!holders_.empty()) {
        // A list that added this operation twice appears here twice: its first ForgetMember clears
        // both places, the second finds nothing and stays silent.
        PIXEL_OP_REGION* list = holders_.back();
        holders_.pop_back();
        list->ForgetMember(this);
    }
}

void PIXEL_OP_REGION::LeaveHolder(PIXEL_OP_REGION* list) {
    // Takes out one entry only, to match one JoinHolder.
    auto it = std::find(holders_.begin(), holders_.end(), list);
    if (it != holders_.end()) holders_.erase(it);
}

void PIXEL_OP_REGION::OnEvent(KrEvent*, int) {
    dirty_ = true;
    NotifyParents();
}

void PIXEL_OP_REGION::NotifyParents() {
    if (_ParentNotify.HasListeners()) _ParentNotify.Notify(changedCode_);
}

void PIXEL_OP_REGION::Rebuild() {
    active_.clear();
    pass_.clear();
    if (!Region().IsEmpty()) active_.push_back(Region());
    dirty_ = false;
}

void PIXEL_OP_REGION::SetLock(bool on) {
    locked_ = on;
    // Cleared on locking and unlocking alike, so each SetLock(true) grants one further move.
    movedWhileLocked_ = false;
}

bool PIXEL_OP_REGION::MoveRegion(int dx, int dy) {
    // A zero move returns before the mark is set, so it does not use up the one move a lock
    // allows.
    if ((dx == 0 && dy == 0) || (locked_ && movedWhileLocked_)) return false;
    OffsetRect(this, dx, dy);
    if (locked_) movedWhileLocked_ = true;
    dirty_ = true;
    return true;
}

void PIXEL_OP_REGION::MoveBy(int dx, int dy, bool silent) {
    if (MoveRegion(dx, dy) && !silent) NotifyParents();
}

int KrTransform::ChangedCode() {
    // Set on the first call, so the code is ready even for operations constructed during start-up.
    static const int code = AllocateUniqueId();
    return code;
}

int KrLightingEffect::ChangedCode() {
    static const int code = AllocateUniqueId();
    return code;
}

KrTransform::KrTransform(const KrRect& region) : PIXEL_OP<KrPoint>(region, ChangedCode()) {}

KrLightingEffect::KrLightingEffect(const KrRect& region) : PIXEL_OP<int>(region, ChangedCode()) {}

// --- Lists

template <typename T>
PIXEL_OP_LIST<T>::PIXEL_OP_LIST(int changedCode) : PIXEL_OP<T>(KrRect{}, changedCode) {
    members_.reserve(kCapacityStep);
}

template <typename T>
PIXEL_OP_LIST<T>::~PIXEL_OP_LIST() {
    // Otherwise a member outliving the list would later call ForgetMember on a destroyed object.
    for (PIXEL_OP<T>* member : members_) member->LeaveHolder(this);
}

template <typename T>
void PIXEL_OP_LIST<T>::Add(PIXEL_OP<T>* op) {
    if (op == nullptr) return;
    // Grows in steps of 20: the 21st Add finds 20 members at capacity 20 and raises it to 40.
    if (Count() == capacity_) {
        capacity_ += kCapacityStep;
        members_.reserve(static_cast<size_t>(capacity_));
    }
    members_.push_back(op);
    op->JoinHolder(this);
    KrEvent::AddListener(&op->_ParentNotify, this);
    this->dirty_ = true;
    this->NotifyParents();
}

template <typename T>
void PIXEL_OP_LIST<T>::Remove(PIXEL_OP<T>* op) {
    bool found = false;
    for (auto it = members_.begin(); it != members_.end();) {
        if (*it == op) {
            it = members_.erase(it);
            // Runs once per place removed, undoing one JoinHolder each time.
            op->LeaveHolder(this);
            KrEvent::RemoveListener(&op->_ParentNotify, this);
            found = true;
        } else {
            ++it;
        }
    }
    if (!found) return;
    this->dirty_ = true;
    this->NotifyParents();
}

template <typename T>
void PIXEL_OP_LIST<T>::ForgetMember(PIXEL_OP_REGION* member) {
    // Called from the member's destructor: compare pointers only.
    const auto before = members_.size();
    std::erase_if(members_, [member](PIXEL_OP<T>* m) { return static_cast<PIXEL_OP_REGION*>(m) == member; });
    if (members_.size() == before) return;
    this->dirty_ = true;
    this->NotifyParents();
}

template <typename T>
void PIXEL_OP_LIST<T>::Rebuild() {
    if (!this->dirty_) return;
    this->active_.clear();
    this->pass_.clear();
    if (members_.empty()) {
        static_cast<KrRect&>(*this) = KrRect{};
        disjoint_ = false;
        this->dirty_ = false;
        return;
    }
    // Starts inside out so that the first member's edges replace all four; this relies on
    // coordinates between -10000 and 10000.
    KrRect bounds{10000, 10000, -10000, -10000};
    for (PIXEL_OP<T>* member : members_) {
        member->Rebuild();
        const KrRect& r = member->Region();
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    static_cast<KrRect&>(*this) = bounds;
    // The pass-through set starts as the whole bounds and loses each active rectangle. Members
    // {0,0,10,10} and {20,0,30,10} give bounds {0,0,30,10} and leave {10,0,20,10}.
    this->pass_.push_back(bounds);
    disjoint_ = true;
    for (PIXEL_OP<T>* member : members_) {
        for (const KrRect& r : member->ActiveRects()) {
            this->pass_ = this->pass_.Subtract(r);
            // Tested before r is added, or a lone rectangle would meet itself and count as
            // overlapping.
            if (this->active_.Intersects(r)) disjoint_ = false;
            this->active_.push_back(r);
        }
    }
    this->dirty_ = false;
}

template <typename T>
void PIXEL_OP_LIST<T>::SetLock(bool on) {
    PIXEL_OP_REGION::SetLock(on);
    for (PIXEL_OP<T>* member : members_) member->SetLock(on);
}

template <typename T>
void PIXEL_OP_LIST<T>::MoveBy(int dx, int dy, bool silent) {
    if (members_.empty() || (dx == 0 && dy == 0)) return;
    // Members move silently; the list's own move below then tells the parents once.
    for (PIXEL_OP<T>* member : members_) member->MoveBy(dx, dy, true);
    this->dirty_ = true;
    PIXEL_OP_REGION::MoveBy(dx, dy, silent);
}

template <typename T>
bool PIXEL_OP_LIST<T>::GetColumn(int x, int top, int bottom, const T** column, KrPoint* origin) {
    *column = nullptr;
    // While dirty, disjoint_ may be out of date. Where members overlap, one member's column would
    // miss the mapping of the next.
    if (this->dirty_ || !disjoint_) return false;
    for (PIXEL_OP<T>* member : members_) {
        if (member->GetColumn(x, top, bottom, column, origin)) return true;
    }
    *column = nullptr;
    return false;
}

// The template bodies live in this source file, so another answer type needs its own instantiation
// here.
template class PIXEL_OP_LIST<KrPoint>;
template class PIXEL_OP_LIST<int>;

// --- Operations made of a member list

template <typename Op, typename T>
KrPixelOpList<Op, T>::KrPixelOpList() : members_(Op::ChangedCode()) {
    KrEvent::AddListener(&members_._ParentNotify, this);
}

template <typename Op, typename T>
void KrPixelOpList<Op, T>::OnEvent(KrEvent*, int) {
    this->dirty_ = true;
    this->NotifyParents();
}

template <typename Op, typename T>
void KrPixelOpList<Op, T>::Rebuild() {
    if (!this->dirty_ && !members_.IsDirty()) return;
    members_.Rebuild();
    static_cast<KrRect&>(*this) = members_.Region();
    this->dirty_ = false;
}

template <typename Op, typename T>
void KrPixelOpList<Op, T>::SetLock(bool on) {
    PIXEL_OP_REGION::SetLock(on);
    members_.SetLock(on);
}

template <typename Op, typename T>
void KrPixelOpList<Op, T>::MoveBy(int dx, int dy, bool silent) {
    PIXEL_OP_REGION::MoveBy(dx, dy, silent);
    members_.MoveBy(dx, dy, silent);
}

template <typename Op, typename T>
bool KrPixelOpList<Op, T>::GetColumn(int x, int top, int bottom, const T** column, KrPoint* origin) {
    return members_.GetColumn(x, top, bottom, column, origin);
}

template <typename Op, typename T>
void KrPixelOpList<Op, T>::Prepare() {
    // IsDisjoint gives the state of the last Rebuild, so Rebuild has to come before Prepare.
    if (members_.IsDisjoint() || prepared_) return;
    prepared_ = true;
    for (int i = 0; i < Count(); ++i) Member(i)->Prepare();
}

template <typename Op, typename T>
void KrPixelOpList<Op, T>::Finish() {
    if (!prepared_) return;
    prepared_ = false;
    // Members finish in the reverse of the order they were prepared in.
    for (int i = Count() - 1; i >= 0; --i) Member(i)->Finish();
}

template class KrPixelOpList<KrTransform, KrPoint>;
template class KrPixelOpList<KrLightingEffect, int>;

bool KrTransformList::MapPoint(int x, int y, KrPoint* out) {
    KrPoint current{x, y};
    bool held = false;
    bool answer = true;
    for (int i = 0; i < Count(); ++i) {
        KrTransform* member = Member(i);
        // The region is tested against the point as moved so far, not against (x, y).
        if (!PointInRect(member->Region(), current.x, current.y)) continue;
        held = true;
        KrPoint mapped;
        // A member without a source pixel leaves current as it was; the last member holding the
        // point decides the result.
        answer = member->MapPoint(current.x, current.y, &mapped);
        if (answer) current = mapped;
    }
    *out = current;
    return held ? answer : true;
}

bool KrLightingEffectList::Light(int x, int y, unsigned& colour) {
    bool any = false;
    for (int i = 0; i < Count(); ++i) {
        KrLightingEffect* member = Member(i);
        // There is no early exit: each member holding the pixel works on the colour the previous
        // ones left.
        if (PointInRect(member->Region(), x, y) && member->Light(x, y, colour)) any = true;
    }
    return any;
}

bool KrLightingEffectList::GetPercent(int x, int y, int* percent) {
    for (int i = 0; i < Count(); ++i) {
        KrLightingEffect* member = Member(i);
        // The first member holding the pixel decides, even when it answers false.
        if (PointInRect(member->Region(), x, y)) return member->GetPercent(x, y, percent);
    }
    return false;
}
