// The base of everything the game desktop draws above its background, and the small face of the
// desktop that renderers lean on: adding further renderers, the drawing road, the game clock and
// the runtime random sequence the effects draw from.
#pragma once

#include <memory>

#include "platform/crt_random.hpp"

namespace Lyra {
class Graphics;
}

namespace tolva::orx::logic {
class Obj;
}

namespace tolva::orx::gui {

class BasicRenderer;

// What a renderer may ask of the desktop that holds it. The game desktop implements it.
class RendererHost {
public:
    virtual ~RendererHost() = default;
    // Appended to the desktop's list; it is updated and drawn from the next frame on.
    virtual void add_renderer(std::shared_ptr<BasicRenderer> renderer) = 0;
    virtual bool is_3d_accelerated() const = 0;
    // Seconds of game time since the sub-level began (it stands still while paused).
    virtual float game_time() const = 0;
    // The runtime-style generator every uniform value of the effects comes from.
    virtual platform::CrtRandom& effect_random() = 0;
};

// rand / 32767: both ends can occur.
inline float random_unit(platform::CrtRandom& random) {
    return static_cast<float>(random.next()) / static_cast<float>(platform::CrtRandom::kMax);
}
inline float random_between(platform::CrtRandom& random, float low, float high) {
    return low + random_unit(random) * (high - low);
}

class BasicRenderer {
public:
    // An object renderer whose object has not told its layer yet; the desktop skips it.
    static constexpr int kLayerUnset = -1;

    BasicRenderer(RendererHost* desktop, int layer) : desktop_(desktop), layer_(layer) {}
    virtual ~BasicRenderer() = default;
    BasicRenderer(const BasicRenderer&) = delete;
    BasicRenderer& operator=(const BasicRenderer&) = delete;

    virtual bool is_finished() const = 0;
    virtual void draw(Lyra::Graphics* graphics) = 0;
    virtual void draw_under(Lyra::Graphics* graphics) = 0;
    virtual void update(float dt) = 0;
    virtual std::weak_ptr<logic::Obj> object() const { return {}; }
    virtual bool visible_while_paused() const = 0;

    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }
    RendererHost* desktop() const { return desktop_; }

private:
    RendererHost* desktop_;
    int layer_;
};

using RendererPtr = std::shared_ptr<BasicRenderer>;

}  // namespace tolva::orx::gui
