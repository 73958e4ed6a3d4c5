// The on-screen editor's widget: hit tests over the listed rectangle holders (later ones on top),
// mouse dragging and Shift+arrow nudging recorded as undoable moves, the wheel that walks
// overlapping rectangles, and the frames drawn over everything.
#include "lyra/shell/visual_holders.hpp"

#include <algorithm>

#include "base/values/rect.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "lyra/shell/property_window.hpp"
#include "platform/window_system.hpp"

namespace tolva::lyra {
namespace {

using Holder = RectanglePropertyHolderBase;
using Point = math::Point2<int>;

constexpr int kKeyCtrl = 17;
constexpr int kKeyShift = 16;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
// With Ctrl held, a letter arrives as the control character of its place in the alphabet, and Z is
// the 26th.
constexpr wchar_t kCtrlZ = 26;

// Not owned. The editor clears it in its own destructor if it is still the published one.
LyraVisualHoldersManager* g_published = nullptr;

}  // namespace

// The editor works as a widget laid over the whole application, so the engine brings it mouse and
// keys and draws it. Dragging and nudging share the single in_progress record, hence each checks
// that the other is not under way before it starts.
class LyraVisualHoldersManager::Impl final : public Lyra::Widget {
public:
    // In the undo and redo lists, delta is the whole shift of the move: replay applies it with
    // sign -1 to undo and 1 to redo.
    struct Move {
        std::set<Holder*> holders;
        Point delta{0, 0};  // during a mouse drag: the press point
    };

    Impl() {
        mWantsFocus = true;
        mHasAlpha = true;
        mHasTransparencies = true;
    }

    // ---- the holder list ----
    void add(Holder& holder) {
        // A holder listed twice would be hit and moved twice. Adding a listed one again puts it on
        // top, and also drops its listeners and undo records, because remove clears those.
        remove(holder);
        holders.push_back(&holder);
    }
    // Every raw pointer to the holder has to go, not only the list entry: the hover, the drag, the
    // records and the listener map would otherwise be followed after the holder is destroyed.
    void remove(Holder& holder) {
        const auto it = std::find(holders.begin(), holders.end(), &holder);
        if (it == holders.end()) return;
        if (hovered == &holder) hovered = nullptr;
        if (dragged == &holder) dragged = nullptr;
        for (std::list<Move>* moves : {&undo, &redo}) {
            for (auto m = moves->begin(); m != moves->end();) {
                m->holders.erase(&holder);
                // A record of several holders goes on without this one; a record left with none is
                // dropped, so that no undo step does nothing.
                m = m->holders.empty() ? moves->erase(m) : std::next(m);
            }
        }
        if (in_progress) in_progress->holders.erase(&holder);
        listeners.erase(&holder);
        holders.erase(it);
    }

    // Holders that are not editable can be neither hovered nor dragged, but they still count in
    // selected_holders.
    static bool hits(Holder& holder, Point at) {
        return holder.is_editable() && math::Rect<int>(holder.absolute_position(), holder.dimensions()).contains(at);
    }
    Holder* hit_test(int x, int y) const {
        // Searched from the back, as the last holder in the list is the one on top.
        const auto it = std::find_if(holders.rbegin(), holders.rend(), [&](Holder* h) { return hits(*h, Point(x, y)); });
        return it != holders.rend() ? *it : nullptr;
    }

    // The listed holders of the groups selected in the property window, in list order.
    std::vector<Holder*> selected_holders() const {
        prop_wnd::GroupList groups;
        // Without the property window module there is no selection, so the nudging and the
        // selection frames fall away while dragging still works.
        if (!selected_groups(groups)) return {};
        std::vector<Holder*> out;
        for (Holder* holder : holders) {
            if (holder->node() != nullptr && std::find(groups.begin(), groups.end(), holder->node()) != groups.end()) {
                out.push_back(holder);
            }
        }
        return out;
    }

    template <class Call>
    void tell(const std::vector<Holder*>& which, Call call) {
        for (Holder* holder : which) {
            // Looked up with find, since operator[] would leave an empty entry for each holder
            // without listeners. A listener must not add or remove listeners from inside the call,
            // because the loop is running over those containers.
            const auto it = listeners.find(holder);
            if (it == listeners.end()) continue;
            for (const auto& listener : it->second) call(*listener, *holder);
        }
    }
    template <class Call>
    void tell_all(Call call) {
        // A listener registered for two holders is called twice, so the calls passed here only set
        // a flag to a given value, which does no harm when repeated.
        for (auto& [holder, list] : listeners) {
            for (const auto& listener : list) call(*listener);
        }
    }

    static void move_by(Holder& holder, Point delta) {
        const Point at = holder.position();
        holder.set_position(Point(at.x + delta.x, at.y + delta.y));
    }
    // A move that ends where it began leaves no record and keeps the redo list. A real one clears
    // that list, whose shifts belonged to the layout before it.
    void finish_move() {
        if (in_progress && (in_progress->delta.x != 0 || in_progress->delta.y != 0)) {
            undo.push_back(std::move(*in_progress));
            redo.clear();
        }
        // Needed after the move above as well: an optional that has been moved from still counts
        // as holding a value.
        in_progress.reset();
    }
    // Moves the record's holders still listed by `sign` times its delta and hands it to `to`.
    void replay(std::list<Move>& from, std::list<Move>& to, int sign) {
        if (from.empty()) return;
        // Positions are shifted, not restored: undoing a delta of (12, -3) moves each holder by
        // (-12, 3) from wherever it is now.
        Move move = std::move(from.back());
        from.pop_back();
        for (Holder* holder : move.holders) {
            if (std::find(holders.begin(), holders.end(), holder) != holders.end()) {
                move_by(*holder, Point(sign * move.delta.x, sign * move.delta.y));
            }
        }
        to.push_back(std::move(move));
    }
    bool shift_held() const {
        return mManager != nullptr && static_cast<Lyra::WidgetManager*>(mManager)->mKeyDown[kKeyShift];
    }

    // ---- the widget's input ----
    void MouseMove(int x, int y) override {
        // Kept because the wheel event brings no position of its own.
        last_mouse = Point(x, y);
        hovered = hit_test(x, y);
    }
    void MouseDown(int x, int y, int button, int) override {
        if (button == 0) {
            // A nudge whose key is still held owns the record, so a press during it starts no
            // drag.
            if (in_progress) return;
            dragged = hit_test(x, y);
            last_drag = Point(x, y);
            // For now delta holds the press point; MouseUp turns it into the shift. Pressing at
            // (100, 80) and releasing at (130, 75) gives (30, -5).
            if (dragged != nullptr) in_progress = Move{{dragged}, Point(x, y)};
        } else if (button == 1) {
            // The selection lives in the property window, and showing other groups can change it.
            // The old holders are therefore told before that call, and the selection is read again
            // afterwards for the new ones.
            tell(selected_holders(), [](LyraVisualHoldersEventListener& l, Holder& h) { l.deselected(h); });
            if (Holder* holder = hit_test(x, y)) {
                // The window wants screen coordinates: a click at (40, 30) with the client area at
                // (200, 100) and the widget at (0, 0) gives (240, 130).
                Point screen(x, y);
                const Lyra::LyraAppBase* app = Lyra::gApplication;
                if (app != nullptr && app->GetWindowSystem() != nullptr && app->mMainWindow != 0) {
                    const platform::Rect client = app->GetWindowSystem()->client_rect_on_screen(app->mMainWindow);
                    screen.x += client.left;
                    screen.y += client.top;
                }
                const Lyra::Point at = GetAbsolutePosition();
                show_groups_in_window(holder->node(), screen.x + at.mX, screen.y + at.mY);
            }
            tell(selected_holders(), [](LyraVisualHoldersEventListener& l, Holder& h) { l.selected(h); });
        }
    }
    void MouseDrag(int x, int y) override {
        last_mouse = Point(x, y);
        if (dragged != nullptr) {
            // The holder follows the pointer by the step since the last event, so it is in place
            // already when the button is released and MouseUp only records the total.
            move_by(*dragged, Point(x - last_drag.x, y - last_drag.y));
            last_drag = Point(x, y);
        }
    }
    void MouseUp(int x, int y, int button, int) override {
        if (button != 0) return;
        // If the dragged holder was removed during the drag, dragged is null and the unfinished
        // record is thrown away below.
        if (in_progress && dragged != nullptr) {
            in_progress->delta = Point(x - in_progress->delta.x, y - in_progress->delta.y);
            finish_move();
        }
        in_progress.reset();
        dragged = nullptr;
    }
    void MouseWheel(int steps) override {
        const auto under_mouse = [this](Holder* h) { return hits(*h, last_mouse); };
        if (steps > 0) {
            // The top one goes to the bottom.
            const auto it = std::find_if(holders.rbegin(), holders.rend(), under_mouse);
            // For a reverse iterator at index i these bounds are i and i + 1, so only the front
            // part turns. With A, B, C, D listed and the pointer over A and C, C moves to the
            // front: C, A, B, D. A is now the top one under the pointer.
            if (it != holders.rend()) std::rotate(holders.begin(), std::next(it).base(), it.base());
        } else if (steps < 0) {
            // The bottom one goes to the top.
            const auto it = std::find_if(holders.begin(), holders.end(), under_mouse);
            // The opposite turn: from C, A, B, D with the pointer over C and A, C goes to the end,
            // giving A, B, D, C. The others keep their order in both directions.
            if (it != holders.end()) std::rotate(it, std::next(it), holders.end());
        }
        // The order changed under a resting pointer, so no mouse move will come to refresh the
        // hover.
        hovered = hit_test(last_mouse.x, last_mouse.y);
    }
    void KeyDown(int key) override {
        if (key == kKeyCtrl) {
            ctrl = true;
            tell_all([](LyraVisualHoldersEventListener& l) { l.ctrl = true; });
        }
        const bool shift = shift_held();
        tell_all([shift](LyraVisualHoldersEventListener& l) { l.shift = shift; });
        Point step(0, 0);
        if (shift) {
            if (key == kKeyLeft) step.x = -1;
            if (key == kKeyRight) step.x = 1;
            // Screen coordinates grow downwards, so up is the negative direction.
            if (key == kKeyUp) step.y = -1;
            if (key == kKeyDown) step.y = 1;
        }
        const std::vector<Holder*> selected = selected_holders();
        if ((step.x != 0 || step.y != 0) && dragged == nullptr && !selected.empty()) {
            // The auto-repeated steps of one held key become one record, ended by the key's release.
            if (!in_progress) in_progress = Move{{selected.begin(), selected.end()}, Point(0, 0)};
            for (Holder* holder : selected) move_by(*holder, step);
            // Three repeats of the right arrow add up to (3, 0), and one undo takes all three
            // back.
            in_progress->delta = Point(in_progress->delta.x + step.x, in_progress->delta.y + step.y);
        }
        // Told after the nudge, so listeners see the holder at its new position. They get every
        // key, not only the arrows.
        tell(selected, [key](LyraVisualHoldersEventListener& l, Holder& h) { l.key_down(h, key); });
    }
    void KeyUp(int key) override {
        // The release of any key closes a nudge; a mouse drag goes on until its button is
        // released.
        if (dragged == nullptr && in_progress) finish_move();
        if (key == kKeyCtrl) {
            ctrl = false;
            tell_all([](LyraVisualHoldersEventListener& l) { l.ctrl = false; });
        }
    }
    void CharInput(wchar_t character) override {
        if (character == kCtrlZ) {
            if (shift_held()) {
                replay(redo, undo, 1);
            } else {
                replay(undo, redo, -1);
            }
        }
        tell(selected_holders(), [character](LyraVisualHoldersEventListener& l, Holder& h) { l.character(h, character); });
    }

    // ---- drawing ----
    static void frame(Lyra::Graphics* g, Holder& holder, const Lyra::Color& fill, const Lyra::Color& outline) {
        // The colour is put back because the same graphics object serves the frames that follow.
        const Lyra::Color remembered = g->GetColor();
        const Point at = holder.absolute_position();
        const math::Dimensions2<int> size = holder.dimensions();
        g->SetColor(fill);
        g->FillRect(at.x, at.y, size.width - 1, size.height - 1);
        g->SetColor(outline);
        g->DrawRect(at.x, at.y, size.width - 1, size.height - 1);
        g->SetColor(remembered);
    }
    void Draw(Lyra::Graphics* g) override {
        for (Holder* holder : selected_holders()) {
            frame(g, *holder, Lyra::Color(155, 155, 255, 25), Lyra::Color(0, 0, 255));
        }
        // While dragging, the hover is not tested again, so only the dragged holder is framed. It
        // is drawn after the selection and lies over it.
        if (dragged != nullptr) {
            frame(g, *dragged, Lyra::Color(255, 255, 155, 25), Lyra::Color(255, 0, 0));
        } else if (hovered != nullptr) {
            frame(g, *hovered, Lyra::Color(255, 255, 255, 25), Lyra::Color(255, 0, 0));
        }
    }

    // Not owned, ordered from bottom to top; both hit testing and the wheel depend on this order.
    std::vector<Holder*> holders;
    std::map<Holder*, std::vector<std::shared_ptr<LyraVisualHoldersEventListener>>> listeners;
    bool switched_on = false;
    bool ctrl = false;
    // The cursor state from before editing, meaningful only while switched on with an application
    // present.
    bool saved_custom_cursors = false;
    bool saved_cursor_shown = true;
    int saved_cursor_kind = 0;
    Point last_mouse{0, 0};
    Holder* dragged = nullptr;
    Holder* hovered = nullptr;
    Point last_drag{0, 0};
    // The newest record is at the back, in both lists.
    std::list<Move> undo;
    std::list<Move> redo;
    std::optional<Move> in_progress;
};

LyraVisualHoldersManager::LyraVisualHoldersManager() : impl_(std::make_unique<Impl>()) {}

LyraVisualHoldersManager::~LyraVisualHoldersManager() {
    // The widget must have left the widget manager before it is destroyed.
    switch_off();
    // Another editor may have been published since, and its registration must survive this one's
    // end.
    if (g_published == this) g_published = nullptr;
    if (rectangle_holder_list() == this) set_rectangle_holder_list(nullptr);
}

void LyraVisualHoldersManager::add_holder(RectanglePropertyHolderBase& holder) { impl_->add(holder); }
void LyraVisualHoldersManager::remove_holder(RectanglePropertyHolderBase& holder) { impl_->remove(holder); }

void LyraVisualHoldersManager::add_listener(RectanglePropertyHolderBase& holder,
                                            std::shared_ptr<LyraVisualHoldersEventListener> listener) {
    // Ctrl is reported only when it changes, so a listener that joins while the key is held has to
    // be told here. The listener must not be null.
    listener->ctrl = impl_->ctrl;
    impl_->listeners[&holder].push_back(std::move(listener));
}

void LyraVisualHoldersManager::switch_on() {
    Impl& s = *impl_;
    // A second call must not get past this point: it would save the editor's own cursor settings
    // over those of the game.
    if (s.switched_on) return;
    Lyra::LyraAppBase* app = Lyra::gApplication;
    if (app != nullptr) {
        s.Resize(0, 0, app->mWidth, app->mHeight);
        if (app->mWidgetManager != nullptr) {
            app->mWidgetManager->AddWidget(&s);
            app->mWidgetManager->SetFocus(&s);
        }
    }
    // Set before the listeners are told, so is_editing() already answers true inside their calls.
    s.switched_on = true;
    s.tell(s.selected_holders(), [](LyraVisualHoldersEventListener& l, Holder& h) { l.selected(h); });
    if (app != nullptr) {
        // All three are read before the first change below, so that switch_off can restore them.
        s.saved_cursor_shown = app->mSysCursorShown;
        s.saved_cursor_kind = app->GetCursorKind();
        s.saved_custom_cursors = app->mCustomCursorsEnabled;
        app->SetCursorKind(0);
        app->EnableCustomCursors(false);
        if (app->GetWindowSystem() != nullptr) app->GetWindowSystem()->show_cursor(true);
        // The window system was called directly, so the application's own flag is brought into
        // line by hand.
        app->mSysCursorShown = true;
    }
}

void LyraVisualHoldersManager::switch_off() {
    Impl& s = *impl_;
    if (!s.switched_on) return;
    Lyra::LyraAppBase* app = Lyra::gApplication;
    if (app != nullptr && app->mWidgetManager != nullptr && app->mWidgetManager->HasWidget(&s)) {
        app->mWidgetManager->RemoveWidget(&s);
    }
    s.switched_on = false;
    if (app != nullptr) {
        app->SetCursorKind(s.saved_cursor_kind);
        app->EnableCustomCursors(s.saved_custom_cursors);
        if (app->GetWindowSystem() != nullptr) app->GetWindowSystem()->show_cursor(s.saved_cursor_shown);
        app->mSysCursorShown = s.saved_cursor_shown;
    }
    // Every listed holder is told, not just the selected ones, so a listener hears this whatever
    // the selection is by now.
    s.tell(s.holders, [](LyraVisualHoldersEventListener& l, Holder& h) { l.deselected(h); });
    // The records last for one editing session, while the holder list and the listeners stay for
    // the next.
    s.undo.clear();
    s.redo.clear();
    s.in_progress.reset();
    s.dragged = nullptr;
}

bool LyraVisualHoldersManager::is_switched_on() const { return impl_->switched_on; }
Lyra::Widget& LyraVisualHoldersManager::widget() { return *impl_; }
std::size_t LyraVisualHoldersManager::undo_count() const { return impl_->undo.size(); }
std::size_t LyraVisualHoldersManager::redo_count() const { return impl_->redo.size(); }
const std::vector<RectanglePropertyHolderBase*>& LyraVisualHoldersManager::holders() const { return impl_->holders; }

// Null withdraws the editor. The pointer and the rectangle holders' list are set together, so
// holders list themselves with the same editor that is_editing() asks.
void publish_visual_holders_manager(LyraVisualHoldersManager* manager) {
    g_published = manager;
    // The rectangle holders list themselves with the published editor.
    set_rectangle_holder_list(manager);
}

LyraVisualHoldersManager* visual_holders_manager() { return g_published; }

// The application's window procedure asks this to keep input from the screens while the editor is
// on.
bool is_editing() { return g_published != nullptr && g_published->is_switched_on(); }

}  // namespace tolva::lyra
