// The desktop's list of renderers and the frame it runs over them: update with the elapsed game
// time, drop the finished ones, and draw by ascending layer, each layer as an under pass of all
// its renderers followed by their main pass. The list keeps the order renderers were added in;
// only the drawing order is sorted.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "gui/render/renderer_basic.hpp"

namespace tolva::orx::gui {

class RendererList {
public:
    void add(RendererPtr renderer);
    void clear() {
        if (!renderers_.empty()) ++changes_;
        renderers_.clear();
    }
    template <class Predicate>
    void remove_if(Predicate predicate) {
        if (std::erase_if(renderers_, predicate) > 0) ++changes_;
    }
    std::size_t size() const { return renderers_.size(); }
    const std::vector<RendererPtr>& renderers() const { return renderers_; }
    // Counts renderers added and dropped: while it stands still and the game time does, the list
    // draws the same picture.
    std::uint64_t changes() const { return changes_; }

    // Drops a renderer that has already finished without updating it; updates the others (also
    // while paused, with dt 0) and drops those that finish in this update.
    void update(float dt);
    // Layer by layer: all under passes, then all main passes. While paused only the renderers
    // visible while paused are drawn; renderers whose layer is still unset are never drawn.
    void draw(Lyra::Graphics* graphics, bool paused);

private:
    std::vector<RendererPtr> renderers_;
    std::uint64_t changes_ = 0;
    // A frame's verdicts and drawing order, kept between frames so that a steady frame allocates
    // nothing.
    std::vector<char> dropped_;
    std::vector<std::pair<int, BasicRenderer*>> drawn_;
};

}  // namespace tolva::orx::gui
