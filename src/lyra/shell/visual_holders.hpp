// The on-screen property editor: a transparent widget over the whole window that frames the
// editable rectangles of the current screen, lets the developer drag them or nudge them with
// Shift and the arrow keys, walks overlapping ones with the wheel, undoes and redoes moves
// (Ctrl+Z, Ctrl+Shift+Z) and opens a rectangle's group in the property window. It moves
// rectangles only, through their "position" property, so an edit is saved with the property files.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "base/values/point2.hpp"
#include "engine/widgets/widget.hpp"
#include "lyra/property_holders.hpp"

namespace tolva::lyra {

// Extension points for tools that follow the editor's selection; the editor itself makes none.
class LyraVisualHoldersEventListener {
public:
    virtual ~LyraVisualHoldersEventListener() = default;
    virtual void key_down(RectanglePropertyHolderBase&, int) {}
    virtual void character(RectanglePropertyHolderBase&, wchar_t) {}
    virtual void selected(RectanglePropertyHolderBase&) {}
    virtual void deselected(RectanglePropertyHolderBase&) {}

    bool ctrl = false;
    bool shift = false;
};

class LyraVisualHoldersManager final : public RectangleHolderList {
public:
    class Impl;

    LyraVisualHoldersManager();
    // Switched off first, so the widget leaves the widget manager before it is gone.
    ~LyraVisualHoldersManager();
    LyraVisualHoldersManager(const LyraVisualHoldersManager&) = delete;
    LyraVisualHoldersManager& operator=(const LyraVisualHoldersManager&) = delete;

    void add_holder(RectanglePropertyHolderBase& holder) override;
    void remove_holder(RectanglePropertyHolderBase& holder) override;
    void add_listener(RectanglePropertyHolderBase& holder, std::shared_ptr<LyraVisualHoldersEventListener> listener);

    void switch_on();
    void switch_off();
    bool is_switched_on() const;

    // The widget, for the widget manager and the tests.
    Lyra::Widget& widget();
    std::size_t undo_count() const;
    std::size_t redo_count() const;
    const std::vector<RectanglePropertyHolderBase*>& holders() const;

private:
    std::unique_ptr<Impl> impl_;
};

// The published editor (null when none): the shell publishes it while developer editing is on,
// and the rectangle holders list themselves with it.
void publish_visual_holders_manager(LyraVisualHoldersManager* manager);
LyraVisualHoldersManager* visual_holders_manager();
// Whether a published editor is switched on: the screens then get no input.
bool is_editing();

}  // namespace tolva::lyra
