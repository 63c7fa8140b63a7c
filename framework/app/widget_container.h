#pragma once

#include <list>

#include "framework/base/rect.h"
#include "framework/app/widget_flags.h"

namespace Pyxa {

class Graphics;
class Widget;
class WidgetManager;

// A position in whole pixels.
struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// A node of the widget tree: an ordered list of child widgets (lowest
// priority first, drawn first), dirty marking that works out which widgets
// must be drawn again, and the update, draw and hit-test passes.
//
// A container never owns its children: whoever created a widget deletes it,
// after removing it from its container. Children may be removed, added or
// reordered while the update pass visits them.
class WidgetContainer {
public:
    using ChildList = std::list<Widget*>;

    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    // Empties the child list; the children are not deleted and no longer
    // point back at this container.
    virtual ~WidgetContainer();

    // (x, y, width, height).
    virtual Rect GetRect();
    // The two rectangles overlap (each in its own parent's coordinates).
    virtual bool Intersects(WidgetContainer* other);

    // Adds w on top of the children of its priority, attaches it when this
    // container is attached, and marks the change dirty. Nothing when w is
    // already a child.
    virtual void AddWidget(Widget* w);
    // Detaches w and takes it out of the list. A widget that is not a child is
    // still detached and loses its parent; the list is left alone.
    virtual void RemoveWidget(Widget* w);
    // w is a direct child.
    virtual bool HasWidget(Widget* w);
    // Drops every reference to w; the manager overrides it.
    virtual void ForgetWidget(Widget* w);
    // Removes every child, optionally their own children too, optionally
    // deleting them.
    virtual void RemoveAllWidgets(bool deleteThem, bool recursive);
    // Gives w the keyboard focus; the manager overrides it.
    virtual void SetFocus(Widget* w);
    // Walking the tree from here depth first (a node before its children), a
    // is met before b.
    virtual bool IsBelow(WidgetContainer* a, WidgetContainer* b);
    // Marks this container and every descendant dirty.
    virtual void DirtyEverything();

    // Z-order within the child's priority group. Nothing when w is not a child;
    // nothing is marked dirty.
    virtual void RaiseToTop(Widget* w);
    virtual void LowerToBottom(Widget* w);
    virtual void PlaceBelow(Widget* w, Widget* ref);
    virtual void PlaceAbove(Widget* w, Widget* ref);

    // Position in the root's coordinates.
    virtual Point AbsolutePosition();

    // Dirty marking: a change travels up to the root, which marks the
    // top-level widgets the change touches.
    virtual void DirtyChild(Widget* child);
    virtual void DirtySelf();
    // The same, also redrawing what lies beneath the child's area.
    virtual void DirtyChildFully(Widget* child);
    virtual void DirtySelfFully();

    virtual void OnAttached(WidgetManager* m);
    virtual void OnDetached(WidgetManager* m);

    // One update of this widget; the base counts it.
    virtual void Update();
    // The update pass over this subtree.
    virtual void UpdateTree(FlagsContext& ctx);
    virtual void UpdateFraction(float fraction);
    virtual void UpdateTreeFraction(FlagsContext& ctx, float fraction);
    // Draws this widget's own content; g is translated to its origin.
    virtual void Draw(Graphics& g);
    // The draw pass over this subtree; g is translated to this widget's origin.
    virtual void DrawTree(FlagsContext& ctx, Graphics& g);
    virtual void SystemColorsChangedTree();
    virtual void SystemColorsChanged();

    // The topmost widget under (x, y), in this container's coordinates, that
    // the flags allow; localX and localY (either may be null) receive the point
    // in that widget's coordinates. found tells whether one was found.
    Widget* FindWidgetAt(int x, int y, int flags, bool& found, int* localX, int* localY);

    ChildList children;
    WidgetManager* manager = nullptr;
    WidgetContainer* parent = nullptr;
    bool updateIteratorMoved = false;
    ChildList::iterator updateIterator = children.end();
    int lastUpdateCount = 0;
    int updateCount = 0;
    bool dirty = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool transparentAreas = false;
    bool clipsChildren = true;
    int addFlags = 0;
    int removeFlags = 0;
    int overlayLevel = 0;
    int priority = 0;

protected:
    // This container's own FlagsMod applied to a word.
    int MergeFlags(int word) const { return (word | addFlags) & ~removeFlags; }

private:
    // Puts w into the sorted list, searching from the hint.
    void InsertAt(Widget* w, ChildList::iterator hint);
    // Moves child w into held (false when w is not a child); the hint of a
    // z-order operation is then taken with w out of the list.
    bool TakeOut(Widget* w, ChildList& held);
    // Puts the widget in held back at the place the hint gives.
    void PutBack(ChildList& held, ChildList::iterator hint);
    ChildList::iterator Find(Widget* w);
    // Detaches w and its subtree from its manager.
    static void Detach(Widget* w);
};

}  // namespace Pyxa
