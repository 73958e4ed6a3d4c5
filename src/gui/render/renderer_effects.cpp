// Timelines, following stars and bursting spots.
#include "gui/render/renderer_effects.hpp"

#include "logic/obj.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

namespace {

// Plays effects that are made of other renderers, passing each update and draw on to their parts.
// EffectRendererSimple starts its entries after their delays and drops the finished ones;
// ExplosiveSpotRenderer plays a leader first and then such a timeline. The tail and the shining
// hold their object weakly and add stars around it on a countdown, with random offsets from the
// desktop's shared generator.
constexpr int kEffectLayer = 5000;

PointF position_of(const logic::Obj& object) {
    return object.position();
}

}  // namespace

EffectRendererSimple::EffectRendererSimple(RendererHost* desktop, Timeline timeline, int layer)
    : EffectRenderer(desktop, layer), timeline_(std::move(timeline)) {}

// An entry gets the whole dt in the update that reaches its delay: with a delay of 0.05 and steps
// of 0.04, it starts in the second update and receives 0.04.
void EffectRendererSimple::update(float dt) {
    elapsed_ += dt;
    for (auto it = timeline_.begin(); it != timeline_.end();) {
        if (it->start_delay <= elapsed_) {
            it->renderer->update(dt);
            if (it->renderer->is_finished()) {
                // Erasing yields the next entry, so the increment below must be skipped or that
                // entry would miss this update.
                it = timeline_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void EffectRendererSimple::draw(Lyra::Graphics* graphics) {
    // Entries are painted in timeline order, later ones on top.
    for (const Entry& entry : timeline_) {
        if (entry.start_delay <= elapsed_) entry.renderer->draw(graphics);
    }
}

EffectRendererTail::EffectRendererTail(RendererHost* desktop, std::weak_ptr<logic::Obj> object,
                                       float spread_x, float spread_y)
    : EffectRenderer(desktop, kEffectLayer),
      object_(std::move(object)),
      spread_x_(spread_x),
      spread_y_(spread_y) {}

void EffectRendererTail::update(float dt) {
    // Runs before the object is looked at, so stars already shed play out after it has gone.
    for (auto it = stars_.begin(); it != stars_.end();) {
        if ((*it)->is_finished()) {
            it = stars_.erase(it);
        } else {
            (*it)->update(dt);
            ++it;
        }
    }
    const std::shared_ptr<logic::Obj> object = object_.lock();
    if (!object) return;
    timer_ -= dt;
    if (timer_ > 0.0f) return;
    platform::CrtRandom& random = desktop()->effect_random();
    // The vertical offset is drawn before the horizontal one; swapping them would alter what the
    // shared generator yields for each.
    const float dy = random_between(random, -spread_y_, spread_y_);
    const float dx = random_between(random, -spread_x_, spread_x_);
    // A star keeps the place where it was shed and drifts slowly upwards, which leaves a trail
    // behind a moving object.
    stars_.push_back(std::make_shared<SpotRenderer>(
        desktop(), lyra::skin().image("star_tail"), position_of(*object) + PointF{dx, dy}, 0.0f,
        PointF{0.0f, -10.0f}, PointF{}, 0.0f, 0.5f, true, kEffectLayer, false, true));
    // One star per update however long the frame: the timer is set, not added to.
    timer_ = 0.03f;
}

void EffectRendererTail::draw(Lyra::Graphics* graphics) {
    for (const RendererPtr& star : stars_) star->draw(graphics);
}

EffectRendererShining::EffectRendererShining(RendererHost* desktop, std::weak_ptr<logic::Obj> object,
                                             float spread, unsigned maximum)
    : EffectRenderer(desktop, kEffectLayer), object_(std::move(object)), spread_(spread), maximum_(maximum) {
    // Starts from the real position, so the first update shifts stars only by actual movement and
    // not by the distance from the origin.
    if (const auto locked = object_.lock()) last_position_ = position_of(*locked);
}

void EffectRendererShining::update(float dt) {
    // Without the object the update stops here, before the stars are touched.
    const std::shared_ptr<logic::Obj> object = object_.lock();
    if (!object) return;
    const PointF position = position_of(*object);
    // Added to every star's centre, so the stars travel with the object: when it moves by (3, 0),
    // each star does too.
    const PointF delta = position - last_position_;
    last_position_ = position;
    for (auto it = stars_.begin(); it != stars_.end();) {
        if ((*it)->is_finished()) {
            it = stars_.erase(it);
        } else {
            (*it)->set_centre((*it)->centre() + delta);
            (*it)->update(dt);
            ++it;
        }
    }
    timer_ -= dt;
    // A full set blocks new stars while the timer goes on falling.
    if (stars_.size() >= maximum_ || timer_ > 0.0f) return;
    // Added rather than set, unlike the tail's timer, so the overshoot counts: at -0.02 the next
    // star is due in 0.08.
    timer_ += 0.1f;
    platform::CrtRandom& random = desktop()->effect_random();
    const float dy = random_between(random, -spread_, spread_);
    const float dx = random_between(random, -spread_, spread_);
    stars_.push_back(std::make_shared<SpotRenderer>(desktop(), lyra::skin().image("star_shining"),
                                                    position + PointF{dx, dy}, 0.0f, PointF{}, PointF{}, 0.0f,
                                                    0.2f, true, kEffectLayer, false, true));
}

void EffectRendererShining::draw(Lyra::Graphics* graphics) {
    for (const auto& star : stars_) star->draw(graphics);
}

ExplosiveSpotRenderer::ExplosiveSpotRenderer(RendererHost* desktop, std::shared_ptr<SpotRenderer> leader,
                                             EffectRendererSimple::Timeline children)
    : EffectRenderer(desktop, kEffectLayer),
      leader_(std::move(leader)),
      children_(desktop, std::move(children), kEffectLayer) {}

// Only one side gets the time of an update: the children's clock stands still until the leader has
// finished, so their delays count from the burst.
void ExplosiveSpotRenderer::update(float dt) {
    if (!leader_->is_finished()) {
        leader_->update(dt);
        return;
    }
    if (!released_) {
        // Done once only; repeating it in each update would pull the flying children back to the
        // burst point.
        released_ = true;
        // The burst starts where the leader ended, whatever centre the builder gave the children.
        for (const auto& entry : children_.timeline()) {
            // Entries of other renderer types have no centre to set here and keep their own place.
            if (auto spot = std::dynamic_pointer_cast<SpotRenderer>(entry.renderer))
                spot->set_centre(leader_->centre());
        }
    }
    children_.update(dt);
}

void ExplosiveSpotRenderer::draw(Lyra::Graphics* graphics) {
    if (!leader_->is_finished()) {
        leader_->draw(graphics);
    } else {
        children_.draw(graphics);
    }
}

}  // namespace tolva::orx::gui
