// The node of the widget tree: a rectangle in its parent's coordinates, children in z-order (back
// to front, never owned), links to the parent and to the manager at the root, a dirty mark that
// climbs to the root, and the update, draw and hit-test walks. Widget and WidgetManager build on
// it; drawing goes through the drawing context (engine/graphics/graphics.hpp).
#pragma once

#include <list>

#include "engine/support/rect.hpp"

namespace Lyra {

class Graphics;
class Widget;
class WidgetManager;

// Bits that steer the walks over the tree.
enum WidgetFlags {
    WIDGETFLAGS_UPDATE = 1,
    WIDGETFLAGS_MARK_DIRTY = 2,
    WIDGETFLAGS_DRAW = 4,
    WIDGETFLAGS_CLIP = 8,
    WIDGETFLAGS_ALLOW_MOUSE = 16,
    WIDGETFLAGS_ALLOW_FOCUS = 32,
};

struct FlagsModifier {
    int mAddFlags = 0;
    int mRemoveFlags = 0;
    int Apply(int flags) const { return (flags | mAddFlags) & ~mRemoveFlags; }
};

// The flags of one update or draw walk: those at and above the manager's modal widget and those
// below it. mIsOver turns on when the walk reaches the modal widget and stays on.
struct ModalWalkFlags {
    int mOverFlags = 0;
    int mUnderFlags = 0;
    bool mIsOver = false;
    int Current() const { return mIsOver ? mOverFlags : mUnderFlags; }
};

struct Point {
    int mX = 0;
    int mY = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

class WidgetContainer {
public:
    using WidgetList = std::list<Widget*>;

    WidgetContainer();
    // Frees the child list only: children are neither detached nor deleted.
    virtual ~WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    virtual Rect GetRect() const;
    virtual bool Intersects(const WidgetContainer& other) const;
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(const Widget* widget) const;
    virtual void DropWidgetRefs(Widget* widget);
    virtual void RemoveAllWidgets(bool deleteWidgets, bool recursive);
    virtual void SetFocus(Widget* widget);
    // Whether a is met before b in a depth-first walk of this subtree (children in list order).
    virtual bool IsDrawnBefore(const Widget* a, const Widget* b) const;
    virtual void InvalidateAll();
    // Reorder a child among the children of equal z-order; a widget that is not a child is left
    // alone. The reference of PlaceBelow and PlaceAbove, when not a child, counts as the end.
    virtual void BringToFront(Widget* widget);
    virtual void BringToBack(Widget* widget);
    virtual void PlaceBelow(Widget* widget, Widget* reference);
    virtual void PlaceAbove(Widget* widget, Widget* reference);
    virtual Point GetAbsolutePosition() const;
    virtual void InvalidateChild(Widget* child);
    virtual void Invalidate();
    virtual void InvalidateChildWithOverlaps(Widget* child);
    virtual void InvalidateWithOverlaps();
    // Marks only `part` of a child (in this node's coordinates) to be drawn again. A top-level
    // widget is then drawn clipped to the parts marked since its last draw, and what lies over
    // them, or shows through them, is drawn again there alone; below the top level the parent's
    // redraw repaints the whole child anyway, so the whole child is marked.
    virtual void InvalidateChildPart(Widget* child, const Rect& part);
    // The same for a part of this node, in its own coordinates.
    void InvalidatePart(const Rect& part);
    virtual void AttachToManager(WidgetManager* manager);
    virtual void DetachFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateTree(ModalWalkFlags& walk);
    virtual void UpdateFraction(float fraction);
    virtual void UpdateTreeFraction(ModalWalkFlags& walk, float fraction);
    // Draws the node itself into a context whose origin is the node's top-left corner.
    virtual void Draw(Graphics* graphics);
    virtual void DrawTree(ModalWalkFlags& walk, Graphics* graphics);
    virtual void SystemColorsChangedTree();
    virtual void SystemColorsChanged();

    // The hit test with (x, y) in this node's coordinates; *found tells whether a widget was hit,
    // and the local point inside it goes to localX, localY when given.
    Widget* FindWidgetAt(int x, int y, int flags, bool* found, int* localX, int* localY);
    // Keeps mChildren sorted by ascending mZOrder: from `start` forward to the first child of equal
    // or higher order, else back to the last child of equal or lower order.
    void InsertByZOrder(WidgetList::iterator start, Widget* widget);

    WidgetList mChildren;
    WidgetManager* mManager = nullptr;
    WidgetContainer* mParent = nullptr;
    // The child the running update walk visits, kept in the node so the tree may change meanwhile.
    bool mUpdatePositionChanged = false;
    WidgetList::iterator mUpdatePosition;
    int mLastManagerUpdateCount = 0;
    int mUpdateCount = 0;
    bool mDirty = false;
    // With mDirty: only mDirtyPart (in the parent's coordinates) needs drawing, not the whole node.
    bool mDirtyPartOnly = false;
    Rect mDirtyPart;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mHasAlpha = false;
    bool mClip = true;
    FlagsModifier mFlagsModifier;
    int mZOrder = 0;

protected:
    // Marks `area` (this node's coordinates) of the visible children above `child` that overlap
    // it, and of `child` itself when asked.
    void MarkAbove(Widget* child, const Rect& area, bool includingChild);
    // Marks `area` of the visible children below `child` that overlap it, down to the first opaque
    // one that covers it (on the screen) whole.
    void MarkBelow(Widget* child, const Rect& area);
    // Moves a running walk past a child that leaves or moves in the list.
    void StepUpdatePositionPast(WidgetList::iterator position);
    // Takes a child out of the list and puts it back by z-order from the position `where` gives
    // (which runs after the unlinking), then tells the widget.
    template <typename Where>
    void Reinsert(Widget* widget, Where where);
};

}  // namespace Lyra
