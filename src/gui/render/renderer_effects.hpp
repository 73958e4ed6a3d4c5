// The effect renderers: a timeline of child renderers, the tail and the shining stars that follow
// a logic object, and a spot that bursts into children where it ends.
#pragma once

#include <list>
#include <memory>

#include "gui/render/renderer_spot.hpp"

namespace tolva::orx::gui {

// These renderers own other renderers or spots and tell the desktop's list, through is_finished,
// when they can be dropped. The two that follow a logic object hold it weakly, so neither keeps it
// alive. The bursting one contains a whole timeline effect as a member and is done only when its
// leader and that timeline both are. None of them draws in the under pass or shows while paused.
class EffectRenderer : public BasicRenderer {
public:
    using BasicRenderer::BasicRenderer;
};

class EffectRendererSimple : public EffectRenderer {
public:
    struct Entry {
        float start_delay = 0.0f;  // seconds after the effect began
        RendererPtr renderer;
    };
    using Timeline = std::list<Entry>;

    EffectRendererSimple(RendererHost* desktop, Timeline timeline, int layer);

    const Timeline& timeline() const { return timeline_; }

    // A timeline that is empty from the start counts as finished, and RendererList then drops the
    // effect without updating it.
    bool is_finished() const override { return timeline_.empty(); }
    void draw(Lyra::Graphics* graphics) override;
    void draw_under(Lyra::Graphics*) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return false; }

private:
    Timeline timeline_;
    float elapsed_ = 0.0f;
};

class EffectRendererTail : public EffectRenderer {
public:
    EffectRendererTail(RendererHost* desktop, std::weak_ptr<logic::Obj> object, float spread_x,
                       float spread_y);

    std::size_t star_count() const { return stars_.size(); }

    // Both tests are needed: stars may still be flying when the object is gone, and the star list
    // may be empty while the object lives.
    bool is_finished() const override { return object_.expired() && stars_.empty(); }
    void draw(Lyra::Graphics* graphics) override;
    void draw_under(Lyra::Graphics*) override {}
    void update(float dt) override;
    std::weak_ptr<logic::Obj> object() const override { return object_; }
    bool visible_while_paused() const override { return false; }

private:
    std::weak_ptr<logic::Obj> object_;
    std::list<RendererPtr> stars_;
    float timer_ = 0.0f;
    float spread_x_;
    float spread_y_;
};

class EffectRendererShining : public EffectRenderer {
public:
    EffectRendererShining(RendererHost* desktop, std::weak_ptr<logic::Obj> object, float spread,
                          unsigned maximum);

    const std::list<std::shared_ptr<SpotRenderer>>& stars() const { return stars_; }

    // Unlike the tail, this ends with the object; stars left in the list do not delay it.
    bool is_finished() const override { return object_.expired(); }
    void draw(Lyra::Graphics* graphics) override;
    void draw_under(Lyra::Graphics*) override {}
    void update(float dt) override;
    std::weak_ptr<logic::Obj> object() const override { return object_; }
    bool visible_while_paused() const override { return false; }

private:
    std::weak_ptr<logic::Obj> object_;
    std::list<std::shared_ptr<SpotRenderer>> stars_;
    float spread_;
    unsigned maximum_;
    float timer_ = 0.0f;
    PointF last_position_;
};

class ExplosiveSpotRenderer : public EffectRenderer {
public:
    ExplosiveSpotRenderer(RendererHost* desktop, std::shared_ptr<SpotRenderer> leader,
                          EffectRendererSimple::Timeline children);

    bool is_released() const { return released_; }
    const EffectRendererSimple& children() const { return children_; }

    bool is_finished() const override { return leader_->is_finished() && children_.is_finished(); }
    void draw(Lyra::Graphics* graphics) override;
    void draw_under(Lyra::Graphics*) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return false; }

private:
    std::shared_ptr<SpotRenderer> leader_;
    bool released_ = false;
    // Held by value and so not an entry of the desktop's list: its update and draw run only when
    // called through this renderer.
    EffectRendererSimple children_;
};

}  // namespace tolva::orx::gui
