// The desktop's list of renderers and the frame it runs over them: update with the elapsed game
// time, drop the finished ones, sort by layer and draw each layer as an under pass of all its
// renderers followed by their main pass.
#pragma once

#include <vector>

#include "gui/render/renderer_basic.hpp"

namespace tolva::orx::gui {

class RendererList {
public:
    void add(RendererPtr renderer);
    void clear() { renderers_.clear(); }
    template <class Predicate>
    void remove_if(Predicate predicate) {
        std::erase_if(renderers_, predicate);
    }
    std::size_t size() const { return renderers_.size(); }
    const std::vector<RendererPtr>& renderers() const { return renderers_; }

    // Updates every renderer (also while paused, with dt 0), then drops the finished ones and
    // sorts the rest by ascending layer.
    void update(float dt);
    // Layer by layer: all under passes, then all main passes. While paused only the renderers
    // visible while paused are drawn; renderers whose layer is still unset are never drawn.
    void draw(Lyra::Graphics* graphics, bool paused) const;

private:
    std::vector<RendererPtr> renderers_;
};

}  // namespace tolva::orx::gui
