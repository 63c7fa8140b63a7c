/*
 * Keeps the widget tree: child lists sorted by priority, attachment to a manager, dirty marking,
 * and the passes that update, draw and hit-test the tree. Dirty marks climb through the parents to
 * the root, where overlapping siblings are compared. The update and draw passes go down with a
 * shared flags context, which each node modifies for its subtree and restores before returning.
 * The update position is a member, so that removing or reordering a child in a handler can move it
 * on. Handlers can change the tree, so the attach and detach walks use copies of the child lists.
 */
#include "framework/app/widget_container.h"

#include <iterator>
#include <vector>

#include "framework/app/widget.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/graphics.h"

namespace Pyxa {

WidgetContainer::~WidgetContainer() {
    // Children outlive their container: they must not reach back into it.
    for (Widget* child : children) {
        // A child since added to another container has that one as its parent and keeps it.
        if (child->parent == this) child->parent = nullptr;
    }
    children.clear();
}

Rect WidgetContainer::GetRect() {
    return Rect(x, y, width, height);
}

bool WidgetContainer::Intersects(WidgetContainer* other) {
    // The comparisons are strict, so rectangles that only share an edge do not overlap, such as x
    // 0 with width 10 beside x 10.
    return other->x < x + width && x < other->x + other->width && other->y < y + height &&
           y < other->y + other->height;
}

// --- Order of the child list ---------------------------------------------

WidgetContainer::ChildList::iterator WidgetContainer::Find(Widget* w) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (*it == w) return it;
    }
    return children.end();
}

namespace {

// Where a widget of priority p goes when placed from the hint: returns the
// position it is inserted before.
WidgetContainer::ChildList::iterator PlaceFor(WidgetContainer::ChildList& list, int p,
                                              WidgetContainer::ChildList::iterator hint) {
    // The hint is only a starting point; the list stays sorted by priority whatever it is. With
    // priorities 0, 0, 1, 1 and p 0, a hint at the end walks back to just before the first 1, the
    // top of the 0 group. With p 1, a hint at the beginning walks forward to that same place, the
    // bottom of the 1 group.
    auto it = hint;
    while (it != list.end() && (*it)->priority < p) ++it;
    // A hint inside the widget's own priority group is used exactly as given.
    if (it != list.end() && (it == list.begin() || (*it)->priority == p)) return it;
    while (it != list.begin()) {
        auto before = std::prev(it);
        if ((*before)->priority <= p) return it;
        it = before;
    }
    return list.begin();
}

}  // namespace

// Does not touch updateIterator: a widget inserted ahead of the current position in a running
// update pass is still visited by it.
void WidgetContainer::InsertAt(Widget* w, ChildList::iterator hint) {
    children.insert(PlaceFor(children, w->priority, hint), w);
}

bool WidgetContainer::TakeOut(Widget* w, ChildList& held) {
    auto pos = Find(w);
    if (pos == children.end()) return false;
    // The update pass must neither skip nor revisit siblings because a child
    // moved: the move counts as a removal for its iterator.
    if (pos == updateIterator) {
        ++updateIterator;
        updateIteratorMoved = true;
    }
    // Splicing keeps every iterator to the moved child valid.
    held.splice(held.begin(), children, pos);
    return true;
}

void WidgetContainer::PutBack(ChildList& held, ChildList::iterator hint) {
    // The hint must be found after TakeOut, or it could refer to w itself, which is no longer in
    // the list.
    Widget* w = held.front();
    children.splice(PlaceFor(children, w->priority, hint), held, held.begin());
    w->OnZOrderChanged();
}

bool WidgetContainer::HasWidget(Widget* w) {
    return Find(w) != children.end();
}

void WidgetContainer::RaiseToTop(Widget* w) {
    ChildList held;
    // The end hint leads to the top of w's own priority group, not past widgets of higher
    // priority.
    if (TakeOut(w, held)) PutBack(held, children.end());
}

void WidgetContainer::LowerToBottom(Widget* w) {
    ChildList held;
    // Likewise, the bottom of w's own priority group.
    if (TakeOut(w, held)) PutBack(held, children.begin());
}

void WidgetContainer::PlaceBelow(Widget* w, Widget* ref) {
    ChildList held;
    // A ref that is not a child, or is w itself, is not found, and w goes to the top of its group.
    if (TakeOut(w, held)) PutBack(held, Find(ref));
}

void WidgetContainer::PlaceAbove(Widget* w, Widget* ref) {
    ChildList held;
    if (!TakeOut(w, held)) return;
    auto hint = Find(ref);
    // The end iterator must not be advanced; a missing ref therefore acts as in PlaceBelow.
    if (hint != children.end()) ++hint;
    PutBack(held, hint);
}

// --- Membership -------------------------------------------------------------

void WidgetContainer::AddWidget(Widget* w) {
    if (HasWidget(w)) return;
    InsertAt(w, children.end());
    // Both links are set before OnAttached, so that the handler and the dirty marking can use
    // them.
    w->manager = manager;
    w->parent = this;
    if (manager != nullptr) {
        // Kept in a local because the handler may change this container's own manager.
        WidgetManager* m = manager;
        w->OnAttached(m);
        w->DirtySelfFully();
        m->RecheckMouse();
    }
    DirtySelf();
}

void WidgetContainer::Detach(Widget* w) {
    WidgetManager* m = w->manager;
    // An unattached widget has nothing to undo, so no handlers run and nothing is marked dirty.
    if (m == nullptr) return;
    // Handlers run below may change the list; walk a copy.
    std::vector<Widget*> kids(w->children.begin(), w->children.end());
    // Children go first, while w still has its manager. The base OnDetached of w walks the same
    // children again, so an OnDetached override must tolerate repeated calls for one detach.
    for (Widget* child : kids) Detach(child);
    m->ForgetWidget(w);
    m->ForgetDetachedWidget(w);
    w->OnDetached(m);
    // Needs w still linked to its parent and in its list: the siblings to redraw are found from
    // w's position there.
    w->DirtyChildFully(w);
    w->manager = nullptr;
}

void WidgetContainer::RemoveWidget(Widget* w) {
    Detach(w);
    w->parent = nullptr;
    // Looked up after detaching: the handlers run by the detach may have
    // changed the list already.
    auto pos = Find(w);
    if (pos == children.end()) return;
    // Erasing the node the update pass stands on would invalidate its iterator, so it steps on
    // first and the flag tells the loop not to step again.
    if (pos == updateIterator) {
        ++updateIterator;
        updateIteratorMoved = true;
    }
    children.erase(pos);
}

void WidgetContainer::ForgetWidget(Widget* w) {}

void WidgetContainer::RemoveAllWidgets(bool deleteThem, bool recursive) {
    while (!children.empty()) {
        Widget* child = children.front();
        RemoveWidget(child);
        // A child that a handler kept in the list is taken out regardless, so
        // the loop always ends.
        if (!children.empty() && children.front() == child) children.pop_front();
        // Has to come before the delete. Without recursive, grandchildren stay alive, and the
        // child's destructor clears their parent pointers.
        if (recursive) child->RemoveAllWidgets(deleteThem, recursive);
        if (deleteThem) delete child;
    }
}

void WidgetContainer::SetFocus(Widget* w) {}

namespace {

// Depth-first walk: returns 1 when a is met first, 2 when b is, 0 for none.
int WalkForBelow(WidgetContainer* node, WidgetContainer* a, WidgetContainer* b) {
    // The starting node itself is not compared, only its descendants. A node is tested before its
    // children, so a parent counts as below its own child.
    for (Widget* child : node->children) {
        WidgetContainer* c = child;
        if (c == a) return 1;
        if (c == b) return 2;
        if (int found = WalkForBelow(c, a, b)) return found;
    }
    return 0;
}

}  // namespace

bool WidgetContainer::IsBelow(WidgetContainer* a, WidgetContainer* b) {
    // False also when neither is found; true when a and b are the same widget in this tree.
    return WalkForBelow(this, a, b) == 1;
}

void WidgetContainer::DirtyEverything() {
    DirtySelf();
    for (Widget* child : children) {
        // Set first, so that the child's own DirtySelf stops at once in DirtyChild instead of
        // comparing siblings.
        child->dirty = true;
        child->DirtyEverything();
    }
}

Point WidgetContainer::AbsolutePosition() {
    if (parent == nullptr) return Point{x, y};
    Point p = parent->AbsolutePosition();
    // The root's own offset counts too: a root at (0, 0), a panel at (10, 20) and a button at (5,
    // 5) give (15, 25).
    return Point{x + p.x, y + p.y};
}

// --- Dirty marking ----------------------------------------------------------

void WidgetContainer::DirtyChild(Widget* child) {
    // Also ends the recursion between widgets that overlap each other. A stale flag therefore
    // stops the marking, which is why callers clear it before marking a new area.
    if (child->dirty) return;
    DirtySelf();
    child->dirty = true;
    // Only the root compares siblings; DrawTree draws the visible children of a nested container
    // whether or not they are dirty.
    if (parent != nullptr) return;
    // What lies beneath shows through such a child, so the widgets below it must be drawn again as
    // well.
    if (child->transparentAreas) {
        DirtyChildFully(child);
        return;
    }
    auto it = Find(child);
    if (it == children.end()) return;
    // Widgets later in the list are drawn over the child, so redrawing it alone would paint over
    // them.
    for (++it; it != children.end(); ++it) {
        Widget* above = *it;
        if (above->visible && above->Intersects(child)) DirtyChild(above);
    }
}

void WidgetContainer::DirtySelf() {
    if (parent != nullptr) {
        // The cast holds because AddWidget, which sets parent, takes only a Widget.
        parent->DirtyChild(static_cast<Widget*>(this));
    } else {
        dirty = true;
    }
}

void WidgetContainer::DirtyChildFully(Widget* child) {
    DirtySelfFully();
    child->dirty = true;
    if (parent != nullptr) return;
    auto pos = Find(child);
    if (pos == children.end()) return;

    // Downward: an opaque sibling that covers the whole area ends the pass.
    Rect area = Rect::Intersection(child->GetRect(), Rect(0, 0, width, height));
    // The area is clipped to the root, so a background need only cover the part on screen. A child
    // at x -10 with width 30 leaves columns 0 to 19 to cover.
    for (auto it = pos; it != children.begin();) {
        --it;
        Widget* s = *it;
        if (!s->visible) continue;
        // Two opposite corners are enough for a rectangle. The far one is taken less 1 because
        // Contains leaves out the right and bottom edges.
        if (!s->translucent && !s->transparentAreas && s->Contains(area.x, area.y) &&
            s->Contains(area.x + area.width - 1, area.y + area.height - 1)) {
            s->DirtySelf();
            break;
        }
        // A sibling that is see-through or covers only part of the area is marked, and the search
        // goes on further down.
        if (s->Intersects(child)) DirtyChild(s);
    }

    // Upward, from the child itself.
    for (auto it = pos; it != children.end(); ++it) {
        Widget* s = *it;
        if (s->visible && s->Intersects(child)) DirtyChild(s);
    }
}

void WidgetContainer::DirtySelfFully() {
    if (parent != nullptr) {
        parent->DirtyChildFully(static_cast<Widget*>(this));
    } else {
        dirty = true;
    }
}

// --- Attachment -------------------------------------------------------------

void WidgetContainer::OnAttached(WidgetManager* m) {
    std::vector<Widget*> kids(children.begin(), children.end());
    for (Widget* child : kids) {
        // The manager is passed down here level by level, so an override that skips the base
        // leaves its children unattached.
        child->manager = m;
        child->OnAttached(m);
        DirtySelf();
    }
}

void WidgetContainer::OnDetached(WidgetManager* m) {
    std::vector<Widget*> kids(children.begin(), children.end());
    for (Widget* child : kids) {
        m->ForgetWidget(child);
        child->OnDetached(m);
        child->manager = nullptr;
    }
    // Stops the manager from keeping a popup pointer to a widget that has left the tree.
    if (m->popupWidget != nullptr && static_cast<WidgetContainer*>(m->popupWidget) == this) {
        m->popupWidget = nullptr;
    }
}

// --- Passes -----------------------------------------------------------------

void WidgetContainer::Update() {
    ++updateCount;
}

void WidgetContainer::UpdateTree(FlagsContext& ctx) {
    // Saved so that this node's flag changes reach its subtree but not its siblings. passedModal
    // is not restored, and stays set for the widgets visited later.
    const int savedNormal = ctx.normalFlags;
    const int savedBelow = ctx.belowModalFlags;
    ctx.normalFlags = MergeFlags(ctx.normalFlags);
    ctx.belowModalFlags = MergeFlags(ctx.belowModalFlags);
    const int word = ctx.Flags();

    if (word & AutoDirtyBit) DirtySelf();
    WidgetManager* m = manager;
    if (m == nullptr) {
        ctx.normalFlags = savedNormal;
        ctx.belowModalFlags = savedBelow;
        return;
    }
    // A child raised to the top during its own update can be reached twice in one pass; the stored
    // count keeps Update from running again.
    if ((word & UpdateBit) && m->updateCount != lastUpdateCount) {
        lastUpdateCount = m->updateCount;
        Update();
    }

    // A member rather than a local, so that RemoveWidget and TakeOut can move it when the current
    // child leaves its place.
    updateIterator = children.begin();
    while (updateIterator != children.end()) {
        updateIteratorMoved = false;
        Widget* child = *updateIterator;
        if (child == m->baseModalWidget) ctx.passedModal = true;
        child->UpdateTree(ctx);
        // When the current child was taken out, the iterator already stands on the next sibling,
        // and another step would skip it.
        if (!updateIteratorMoved) ++updateIterator;
    }
    updateIteratorMoved = true;

    ctx.normalFlags = savedNormal;
    ctx.belowModalFlags = savedBelow;
}

void WidgetContainer::UpdateFraction(float fraction) {}

void WidgetContainer::UpdateTreeFraction(FlagsContext& ctx, float fraction) {
    const int savedNormal = ctx.normalFlags;
    const int savedBelow = ctx.belowModalFlags;
    ctx.normalFlags = MergeFlags(ctx.normalFlags);
    ctx.belowModalFlags = MergeFlags(ctx.belowModalFlags);
    const int word = ctx.Flags();

    // Unlike Update, this needs no manager and has no check against a second call in the same
    // pass.
    if (word & UpdateBit) UpdateFraction(fraction);
    WidgetManager* m = manager;

    updateIterator = children.begin();
    while (updateIterator != children.end()) {
        updateIteratorMoved = false;
        Widget* child = *updateIterator;
        if (m != nullptr && child == m->baseModalWidget) ctx.passedModal = true;
        child->UpdateTreeFraction(ctx, fraction);
        if (!updateIteratorMoved) ++updateIterator;
    }
    updateIteratorMoved = true;

    ctx.normalFlags = savedNormal;
    ctx.belowModalFlags = savedBelow;
}

void WidgetContainer::Draw(Graphics& g) {}

void WidgetContainer::DrawTree(FlagsContext& ctx, Graphics& g) {
    WidgetManager* m = manager;
    // Deferred drawing is run before this widget paints, so that the widget's own content comes
    // out over it.
    if (m != nullptr && overlayLevel > m->pendingOnTopPriority) m->DrawDeferredOnTop(overlayLevel);

    const int savedNormal = ctx.normalFlags;
    const int savedBelow = ctx.belowModalFlags;
    ctx.normalFlags = MergeFlags(ctx.normalFlags);
    ctx.belowModalFlags = MergeFlags(ctx.belowModalFlags);
    const int word = ctx.Flags();

    // The rectangle starts at (0, 0) because g is already translated to this widget's origin.
    if (clipsChildren && (word & ClipBit)) g.IntersectClip(0, 0, width, height);

    if (children.empty()) {
        if (word & DrawBit) Draw(g);
    } else {
        if (word & DrawBit) {
            // Keeps changes that Draw makes to the graphics state from reaching the children;
            // without children there is nobody to protect.
            g.PushState();
            Draw(g);
            g.PopState();
        }
        for (Widget* child : children) {
            if (!child->visible) continue;
            if (m != nullptr && child == m->baseModalWidget) ctx.passedModal = true;
            // Each child starts from a fresh copy of g, so the offsets of siblings do not add up.
            Graphics childGraphics(g);
            childGraphics.Translate(child->x, child->y);
            child->DrawTree(ctx, childGraphics);
            // Cleared by the parent once the child is drawn; hidden children are skipped above and
            // keep their flag.
            child->dirty = false;
        }
    }

    ctx.normalFlags = savedNormal;
    ctx.belowModalFlags = savedBelow;
}

void WidgetContainer::SystemColorsChangedTree() {
    SystemColorsChanged();
    // Copied after the widget's own handler has run, so children it adds are told too.
    std::vector<Widget*> kids(children.begin(), children.end());
    for (Widget* child : kids) child->SystemColorsChangedTree();
}

void WidgetContainer::SystemColorsChanged() {}

// --- Hit test ---------------------------------------------------------------

Widget* WidgetContainer::FindWidgetAt(int px, int py, int flags, bool& found, int* localX, int* localY) {
    flags = MergeFlags(flags);
    bool belowModal = false;
    // Goes backwards because the last child is drawn on top and must be hit first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Widget* s = *it;
        int word = (flags | s->addFlags) & ~s->removeFlags;
        // The flag is set once the modal widget has been tested, so the restriction applies to
        // siblings beneath it and not to the widget itself.
        if (belowModal && manager != nullptr) word = manager->belowModalMod.Apply(word);
        if ((word & MouseBit) && s->visible) {
            bool inChild = false;
            // Children are asked before s and without testing the rectangle of s, so a child that
            // sticks out of its parent can still be hit.
            Widget* hit = s->FindWidgetAt(px - s->x, py - s->y, word, inChild, localX, localY);
            if (inChild) {
                found = true;
                return hit;
            }
            // InnerRect works in this container's coordinates, HitsPoint in the widget's own: for
            // s at (40, 20) the point (50, 30) becomes (10, 10).
            if (s->mouseVisible && s->InnerRect().Contains(px, py) && s->HitsPoint(px - s->x, py - s->y)) {
                if (localX != nullptr) *localX = px - s->x;
                if (localY != nullptr) *localY = py - s->y;
                found = true;
                return s;
            }
        }
        if (manager != nullptr && s == manager->baseModalWidget) belowModal = true;
    }
    // On a miss localX and localY are left as they were, and the container itself is not offered
    // as a hit.
    found = false;
    return nullptr;
}

}  // namespace Pyxa
