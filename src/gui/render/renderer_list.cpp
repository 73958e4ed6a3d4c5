// The per-frame walk of the desktop's renderers.
#include "gui/render/renderer_list.hpp"

#include <algorithm>

namespace tolva::orx::gui {

void RendererList::add(RendererPtr renderer) {
    if (renderer) renderers_.push_back(std::move(renderer));
}

void RendererList::update(float dt) {
    // A renderer may add others while it updates (effects do); those join at the end and are
    // first updated in the next frame, so walk only the ones present now, by index.
    const std::size_t present = renderers_.size();
    for (std::size_t i = 0; i < present; ++i) {
        const RendererPtr renderer = renderers_[i];
        renderer->update(dt);
    }
    std::erase_if(renderers_, [](const RendererPtr& renderer) { return renderer->is_finished(); });
    std::stable_sort(renderers_.begin(), renderers_.end(),
                     [](const RendererPtr& a, const RendererPtr& b) { return a->layer() < b->layer(); });
}

void RendererList::draw(Lyra::Graphics* graphics, bool paused) const {
    const auto shown = [paused](const RendererPtr& renderer) {
        return renderer->layer() != BasicRenderer::kLayerUnset &&
               (!paused || renderer->visible_while_paused());
    };
    auto begin = renderers_.begin();
    while (begin != renderers_.end()) {
        const int layer = (*begin)->layer();
        auto end = std::find_if(begin, renderers_.end(),
                                [layer](const RendererPtr& r) { return r->layer() != layer; });
        for (auto it = begin; it != end; ++it) {
            if (shown(*it)) (*it)->draw_under(graphics);
        }
        for (auto it = begin; it != end; ++it) {
            if (shown(*it)) (*it)->draw(graphics);
        }
        begin = end;
    }
}

}  // namespace tolva::orx::gui
