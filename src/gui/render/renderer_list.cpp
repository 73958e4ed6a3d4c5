// The per-frame walk of the desktop's renderers.
#include "gui/render/renderer_list.hpp"

#include <algorithm>

namespace tolva::orx::gui {

void RendererList::add(RendererPtr renderer) {
    if (!renderer) return;
    renderers_.push_back(std::move(renderer));
    ++changes_;
}

void RendererList::update(float dt) {
    // A renderer may add others while it updates (effects do); those join at the end and are
    // first updated in the next frame, so walk only the ones present now, by index.
    const std::size_t present = renderers_.size();
    dropped_.assign(present, false);
    for (std::size_t i = 0; i < present; ++i) {
        const RendererPtr renderer = renderers_[i];
        if (!renderer->is_finished()) renderer->update(dt);
        dropped_[i] = renderer->is_finished();
    }
    std::size_t index = 0;
    const std::size_t dropped = std::erase_if(renderers_, [&](const RendererPtr&) {
        const bool drop = index < present && dropped_[index];
        ++index;
        return drop;
    });
    if (dropped > 0) ++changes_;
}

void RendererList::draw(Lyra::Graphics* graphics, bool paused) {
    drawn_.clear();
    drawn_.reserve(renderers_.size());
    for (const RendererPtr& renderer : renderers_) {
        if (renderer->layer() == BasicRenderer::kLayerUnset) continue;
        if (paused && !renderer->visible_while_paused()) continue;
        drawn_.emplace_back(renderer->layer(), renderer.get());
    }
    // Stable, so that renderers of one layer draw in the order they were added.
    std::stable_sort(drawn_.begin(), drawn_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto begin = drawn_.begin(); begin != drawn_.end();) {
        const int layer = begin->first;
        const auto end =
            std::find_if(begin, drawn_.end(), [layer](const auto& entry) { return entry.first != layer; });
        for (auto it = begin; it != end; ++it) it->second->draw_under(graphics);
        for (auto it = begin; it != end; ++it) it->second->draw(graphics);
        begin = end;
    }
}

}  // namespace tolva::orx::gui
