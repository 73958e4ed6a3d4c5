// The tree's insertion by z-order, reordering and removal during a running walk, dirty marking
// with the top-level overlap rules, the update and draw walks and the hit test.
#include "engine/widgets/widget_container.hpp"

#include <algorithm>
#include <iterator>

#include "engine/graphics/graphics.hpp"
#include "engine/widgets/widget.hpp"
#include "engine/widgets/widget_manager.hpp"

namespace Lyra {

// Keeps a list of children sorted by z-order, turns changes to it into redraw marks, and walks it
// to update, draw and hit-test. Marks climb the parent links to the root, where overlapping
// top-level widgets are marked as well. The update and draw walks run from back to front and
// switch flags once they reach the manager's modal widget; the hit test runs from front to back.
// An update walk keeps its place in the node, so code that unlinks a child must first step that
// place past it.
WidgetContainer::WidgetContainer() : mUpdatePosition(mChildren.end()) {}

WidgetContainer::~WidgetContainer() = default;

Rect WidgetContainer::GetRect() const {
    return Rect(mX, mY, mWidth, mHeight);
}

bool WidgetContainer::Intersects(const WidgetContainer& other) const {
    return GetRect().Intersects(other.GetRect());
}

// The widget must have left any former parent, since only this node's list is searched. Its links
// are set before the marking calls, because those climb through mParent.
void WidgetContainer::AddWidget(Widget* widget) {
    if (HasWidget(widget)) return;
    InsertByZOrder(mChildren.end(), widget);
    widget->mManager = mManager;
    widget->mParent = this;
    if (mManager != nullptr) {
        widget->AttachToManager(mManager);
        widget->InvalidateWithOverlaps();
        mManager->RefreshMouseOver();
    }
    Invalidate();
}

void WidgetContainer::RemoveWidget(Widget* widget) {
    if (!HasWidget(widget)) return;
    // Leaving the manager repaints through the parent link, so that link goes last.
    widget->LeaveManager();
    // Searched again because leaving the manager can run the widget's leave, release and focus
    // handlers, and one of them may already have removed it.
    const auto position = std::find(mChildren.begin(), mChildren.end(), widget);
    if (position == mChildren.end()) return;
    widget->mParent = nullptr;
    StepUpdatePositionPast(position);
    mChildren.erase(position);
}

bool WidgetContainer::HasWidget(const Widget* widget) const {
    return std::find(mChildren.begin(), mChildren.end(), widget) != mChildren.end();
}

void WidgetContainer::DropWidgetRefs(Widget*) {}

// Fetches the front child anew in each round, since handlers run by a removal may change the list.
// The recursion comes before the delete, because a node's destructor frees only its list and would
// leave the grandchildren behind.
void WidgetContainer::RemoveAllWidgets(bool deleteWidgets, bool recursive) {
    while (!mChildren.empty()) {
        Widget* child = mChildren.front();
        RemoveWidget(child);
        if (recursive) child->RemoveAllWidgets(deleteWidgets, recursive);
        if (deleteWidgets) delete child;
    }
}

void WidgetContainer::SetFocus(Widget*) {}

namespace {
// 1 when a is met first, 2 when b is, 0 when neither is below the node.
int FirstMet(const WidgetContainer& node, const Widget* a, const Widget* b) {
    // A child is tested before its subtree: a box holding a button, followed by a label, gives the
    // order box, button, label.
    for (const Widget* child : node.mChildren) {
        if (child == a) return 1;
        if (child == b) return 2;
        if (const int met = FirstMet(*child, a, b); met != 0) return met;
    }
    return 0;
}
}  // namespace

// When b is null or not in the subtree, any a found there counts as drawn before it. When a is
// missing the answer is false.
bool WidgetContainer::IsDrawnBefore(const Widget* a, const Widget* b) const {
    // A widget does not lie below itself: the modal widget keeps its own hover, press and focus.
    if (a == b) return false;
    return FirstMet(*this, a, b) == 1;
}

void WidgetContainer::InvalidateAll() {
    Invalidate();
    for (Widget* child : mChildren) {
        child->mDirty = true;
        child->mDirtyPartOnly = false;
        child->InvalidateAll();
    }
}

// The start position is asked for only after the erase. Taken earlier it could be the widget's
// own, as begin() is for the first child, and the erase would invalidate it.
template <typename Where>
void WidgetContainer::Reinsert(Widget* widget, Where where) {
    const auto position = std::find(mChildren.begin(), mChildren.end(), widget);
    if (position == mChildren.end()) return;
    // A running update walk must not visit the moved widget twice, nor lose its place.
    StepUpdatePositionPast(position);
    mChildren.erase(position);
    InsertByZOrder(where(), widget);
    widget->OnZOrderChanged();
}

// From the end the insertion searches backward, so in the orders 0, 1, 1, 3 a widget of order 1
// lands between the last 1 and the 3. BringToBack searches forward from the beginning and puts it
// between the 0 and the first 1.
void WidgetContainer::BringToFront(Widget* widget) {
    Reinsert(widget, [this] { return mChildren.end(); });
}

void WidgetContainer::BringToBack(Widget* widget) {
    Reinsert(widget, [this] { return mChildren.begin(); });
}

void WidgetContainer::PlaceBelow(Widget* widget, Widget* reference) {
    Reinsert(widget, [this, reference] { return std::find(mChildren.begin(), mChildren.end(), reference); });
}

// Starts at the neighbour above the reference. An equal neighbour gets the widget right before it;
// a higher one sends the search back to just after the reference. Z-order still wins: a reference
// of higher order is not passed.
void WidgetContainer::PlaceAbove(Widget* widget, Widget* reference) {
    Reinsert(widget, [this, reference] {
        auto position = std::find(mChildren.begin(), mChildren.end(), reference);
        return position == mChildren.end() ? position : std::next(position);
    });
}

Point WidgetContainer::GetAbsolutePosition() const {
    if (mParent == nullptr) return Point{mX, mY};
    const Point parent = mParent->GetAbsolutePosition();
    return Point{parent.mX + mX, parent.mY + mY};
}

// A child already marked whole ends the call, which also stops overlapping widgets from marking
// each other forever. A child marked only in part goes on and is raised to a whole redraw.
void WidgetContainer::InvalidateChild(Widget* child) {
    if (child->mDirty && !child->mDirtyPartOnly) return;
    Invalidate();
    child->mDirty = true;
    child->mDirtyPartOnly = false;
    // Below the top level a parent's redraw repaints all its children anyway.
    if (mParent != nullptr) return;
    // What lies beneath shows through such a child, so without repainting that first it would be
    // blended over its own old pixels.
    if (child->mHasAlpha) {
        InvalidateChildWithOverlaps(child);
        return;
    }
    // What lies above a redrawn top-level widget is drawn again over it.
    MarkAbove(child, child->GetRect(), false);
}

void WidgetContainer::MarkAbove(Widget* child, const Rect& area, bool includingChild) {
    bool passed = false;
    for (Widget* sibling : mChildren) {
        if (sibling == child) {
            passed = true;
            if (!includingChild) continue;
        }
        if (passed && sibling->mVisible && sibling->GetRect().Intersects(area)) InvalidateChildPart(sibling, area);
    }
}

namespace {
bool Encloses(const Rect& outer, const Rect& inner) {
    return inner.mX >= outer.mX && inner.mY >= outer.mY && inner.mX + inner.mWidth <= outer.mX + outer.mWidth &&
           inner.mY + inner.mHeight <= outer.mY + outer.mHeight;
}
}  // namespace

void WidgetContainer::InvalidateChildPart(Widget* child, const Rect& part) {
    if (mParent != nullptr) {
        InvalidateChild(child);
        return;
    }
    const Rect area = part.Intersection(child->GetRect());
    if (area.mWidth <= 0 || area.mHeight <= 0) return;
    // MarkAbove and MarkBelow can lead back to this child through overlapping siblings, and this
    // return ends that recursion. The marks must therefore be set before those two are called.
    if (child->mDirty && (!child->mDirtyPartOnly || Encloses(child->mDirtyPart, area))) return;
    Invalidate();
    child->mDirtyPart = child->mDirty ? child->mDirtyPart.Union(area) : area;
    child->mDirty = true;
    child->mDirtyPartOnly = true;
    if (child->mHasAlpha) {
        MarkBelow(child, area);
        MarkAbove(child, area, false);
    } else {
        MarkAbove(child, area, false);
    }
}

// Shifts the part into the parent's coordinates: a 10 by 10 part at (5, 5) of a node at (100, 20)
// becomes one at (105, 25). The root keeps no part and just sets its mark.
void WidgetContainer::InvalidatePart(const Rect& part) {
    if (mParent == nullptr) {
        mDirty = true;
        return;
    }
    // Only widgets have parents.
    mParent->InvalidateChildPart(static_cast<Widget*>(this),
                                 Rect(part.mX + mX, part.mY + mY, part.mWidth, part.mHeight));
}

void WidgetContainer::Invalidate() {
    if (mParent != nullptr) {
        // Only widgets have parents.
        mParent->InvalidateChild(static_cast<Widget*>(this));
    } else {
        mDirty = true;
    }
}

// For a nested child the first call climbs on to the top-level ancestor, and it is that ancestor's
// neighbours that get marked. The child itself then needs no more than its whole mark.
void WidgetContainer::InvalidateChildWithOverlaps(Widget* child) {
    InvalidateWithOverlaps();
    child->mDirty = true;
    child->mDirtyPartOnly = false;
    if (mParent != nullptr) return;
    if (std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end()) return;
    MarkBelow(child, child->GetRect());
    // Upward from the child itself: everything over it is drawn again.
    MarkAbove(child, child->GetRect(), true);
}

void WidgetContainer::MarkBelow(Widget* child, const Rect& area) {
    const auto position = std::find(mChildren.begin(), mChildren.end(), child);
    if (position == mChildren.end()) return;
    // Downward: what shows through the child is repainted, down to an opaque widget covering it,
    // and only where it shows through.
    const Rect onScreen = area.Intersection(Rect(0, 0, mWidth, mHeight));
    for (auto below = std::make_reverse_iterator(position); below != mChildren.rend(); ++below) {
        Widget* widget = *below;
        if (!widget->mVisible) continue;
        // Two opposite corners stand for the whole area. For 100 by 50 at (10, 10) they are (10,
        // 10) and (109, 59); the 1 is taken off to stay on the last pixel inside.
        if (!widget->mHasTransparencies && !widget->mHasAlpha && widget->Contains(onScreen.mX, onScreen.mY) &&
            widget->Contains(onScreen.mX + onScreen.mWidth - 1, onScreen.mY + onScreen.mHeight - 1)) {
            InvalidateChildPart(widget, area);
            break;
        }
        if (widget->GetRect().Intersects(area)) InvalidateChildPart(widget, area);
    }
}

void WidgetContainer::InvalidateWithOverlaps() {
    if (mParent != nullptr) {
        mParent->InvalidateChildWithOverlaps(static_cast<Widget*>(this));
    } else {
        mDirty = true;
    }
}

void WidgetContainer::AttachToManager(WidgetManager* manager) {
    for (Widget* child : mChildren) {
        child->mManager = manager;
        child->AttachToManager(manager);
        Invalidate();
    }
}

// Each child's references are dropped while its manager link still stands, so the handlers this
// runs can reach the manager. This node's own link and other references are left to the caller.
void WidgetContainer::DetachFromManager(WidgetManager* manager) {
    for (Widget* child : mChildren) {
        manager->DropWidgetRefs(child);
        child->DetachFromManager(manager);
        child->mManager = nullptr;
    }
    if (manager->mPopupWidget == this) manager->mPopupWidget = nullptr;
}

void WidgetContainer::Update() {
    ++mUpdateCount;
}

// The flags are restored on each way out, so a node's modifier reaches its own subtree alone: with
// over flags 63 and mRemoveFlags 1 the subtree runs with 62 and the next sibling sees 63 again.
// mIsOver is not restored, so what follows the modal widget also uses the over flags.
void WidgetContainer::UpdateTree(ModalWalkFlags& walk) {
    const int savedOver = walk.mOverFlags;
    const int savedUnder = walk.mUnderFlags;
    walk.mOverFlags = mFlagsModifier.Apply(walk.mOverFlags);
    walk.mUnderFlags = mFlagsModifier.Apply(walk.mUnderFlags);
    if ((walk.Current() & WIDGETFLAGS_MARK_DIRTY) != 0) Invalidate();
    if (mManager == nullptr) {
        walk.mOverFlags = savedOver;
        walk.mUnderFlags = savedUnder;
        return;
    }
    // A node updates at most once per manager tick, however often it is walked.
    if ((walk.Current() & WIDGETFLAGS_UPDATE) != 0 && mLastManagerUpdateCount != mManager->mUpdateCount) {
        mLastManagerUpdateCount = mManager->mUpdateCount;
        Update();
        // The node may have left the tree in its own update.
        if (mManager == nullptr) {
            walk.mOverFlags = savedOver;
            walk.mUnderFlags = savedUnder;
            return;
        }
    }
    // If the visited child is unlinked during its update, StepUpdatePositionPast has already moved
    // the position on. mUpdatePositionChanged then keeps the loop from advancing a second time and
    // missing a child.
    mUpdatePosition = mChildren.begin();
    while (mUpdatePosition != mChildren.end()) {
        mUpdatePositionChanged = false;
        Widget* child = *mUpdatePosition;
        if (child == mManager->mModalWidget) walk.mIsOver = true;
        child->UpdateTree(walk);
        if (!mUpdatePositionChanged) ++mUpdatePosition;
    }
    mUpdatePositionChanged = true;
    walk.mOverFlags = savedOver;
    walk.mUnderFlags = savedUnder;
}

void WidgetContainer::UpdateFraction(float) {}

// Has no once-per-tick test, unlike UpdateTree, so UpdateFraction can run many times between two
// ticks. A node without a manager is walked too.
void WidgetContainer::UpdateTreeFraction(ModalWalkFlags& walk, float fraction) {
    const int savedOver = walk.mOverFlags;
    const int savedUnder = walk.mUnderFlags;
    walk.mOverFlags = mFlagsModifier.Apply(walk.mOverFlags);
    walk.mUnderFlags = mFlagsModifier.Apply(walk.mUnderFlags);
    if ((walk.Current() & WIDGETFLAGS_UPDATE) != 0) UpdateFraction(fraction);
    const Widget* modal = mManager != nullptr ? mManager->mModalWidget : nullptr;
    mUpdatePosition = mChildren.begin();
    while (mUpdatePosition != mChildren.end()) {
        mUpdatePositionChanged = false;
        Widget* child = *mUpdatePosition;
        if (child == modal) walk.mIsOver = true;
        child->UpdateTreeFraction(walk, fraction);
        if (!mUpdatePositionChanged) ++mUpdatePosition;
    }
    mUpdatePositionChanged = true;
    walk.mOverFlags = savedOver;
    walk.mUnderFlags = savedUnder;
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawTree(ModalWalkFlags& walk, Graphics* graphics) {
    const int savedOver = walk.mOverFlags;
    const int savedUnder = walk.mUnderFlags;
    walk.mOverFlags = mFlagsModifier.Apply(walk.mOverFlags);
    walk.mUnderFlags = mFlagsModifier.Apply(walk.mUnderFlags);
    // The origin is already the node's corner. Clipping ahead of PushState keeps the clip in force
    // for the children after PopState.
    if (mClip && (walk.Current() & WIDGETFLAGS_CLIP) != 0) graphics->ClipRect(0, 0, mWidth, mHeight);
    if (mChildren.empty()) {
        if ((walk.Current() & WIDGETFLAGS_DRAW) != 0) Draw(graphics);
    } else {
        if ((walk.Current() & WIDGETFLAGS_DRAW) != 0) {
            // The node's own drawing must not leak its state into its children's contexts.
            graphics->PushState();
            Draw(graphics);
            graphics->PopState();
        }
        const Widget* modal = mManager != nullptr ? mManager->mModalWidget : nullptr;
        for (Widget* child : mChildren) {
            // Invisible children keep their dirty mark and are drawn once shown.
            if (!child->mVisible) continue;
            if (child == modal) walk.mIsOver = true;
            Graphics childGraphics(*graphics);
            childGraphics.Translate(child->mX, child->mY);
            child->DrawTree(walk, &childGraphics);
            child->mDirty = false;
        }
    }
    walk.mOverFlags = savedOver;
    walk.mUnderFlags = savedUnder;
}

void WidgetContainer::SystemColorsChangedTree() {
    SystemColorsChanged();
    for (Widget* child : mChildren) child->SystemColorsChangedTree();
}

void WidgetContainer::SystemColorsChanged() {}

// Goes from front to back so that the topmost hit wins. A child's subtree is asked before the
// child and without looking at the child's rectangle, so a grandchild reaching outside its parent
// can still be hit.
Widget* WidgetContainer::FindWidgetAt(int x, int y, int flags, bool* found, int* localX, int* localY) {
    flags = mFlagsModifier.Apply(flags);
    bool belowModal = false;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        Widget* child = *it;
        int childFlags = child->mFlagsModifier.Apply(flags);
        if (belowModal && mManager != nullptr)
            childFlags = mManager->mBelowModalFlagsModifier.Apply(childFlags);
        if ((childFlags & WIDGETFLAGS_ALLOW_MOUSE) != 0 && child->mVisible) {
            bool foundBelow = false;
            Widget* deeper =
                child->FindWidgetAt(x - child->mX, y - child->mY, childFlags, &foundBelow, localX, localY);
            if (foundBelow) {
                *found = true;
                return deeper;
            }
            // The inner rectangle is compared in this node's coordinates, but HitsPoint takes the
            // child's: (130, 45) over a child at (100, 20) becomes (30, 25).
            const Rect inner = child->GetInnerRect();
            if (child->mMouseVisible && x >= inner.mX && x < inner.mX + inner.mWidth && y >= inner.mY &&
                y < inner.mY + inner.mHeight && child->HitsPoint(x - child->mX, y - child->mY)) {
                if (localX != nullptr) *localX = x - child->mX;
                if (localY != nullptr) *localY = y - child->mY;
                *found = true;
                return child;
            }
        }
        // Set after the modal child has been tested, so the below-modal modifier applies to the
        // siblings behind it and not to itself.
        if (mManager != nullptr && child == mManager->mModalWidget) belowModal = true;
    }
    *found = false;
    return nullptr;
}

void WidgetContainer::InsertByZOrder(WidgetList::iterator start, Widget* widget) {
    auto position = start;
    while (position != mChildren.end() && (*position)->mZOrder < widget->mZOrder) ++position;
    if (position != mChildren.end() &&
        (position == mChildren.begin() || (*position)->mZOrder == widget->mZOrder)) {
        mChildren.insert(position, widget);
        return;
    }
    // Reached at the end of the list or before a child of higher order. Stepping back over higher
    // orders keeps the list sorted even when the start lay too far up.
    while (position != mChildren.begin()) {
        const auto previous = std::prev(position);
        if ((*previous)->mZOrder <= widget->mZOrder) {
            mChildren.insert(position, widget);
            return;
        }
        position = previous;
    }
    mChildren.insert(mChildren.begin(), widget);
}

// Outside a walk mUpdatePosition is end(), which no child's position equals, so the call then does
// nothing.
void WidgetContainer::StepUpdatePositionPast(WidgetList::iterator position) {
    if (mUpdatePosition == position) {
        ++mUpdatePosition;
        mUpdatePositionChanged = true;
    }
}

}  // namespace Lyra
