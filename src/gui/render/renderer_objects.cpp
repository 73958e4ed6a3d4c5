// Object renderers: images by angle, sliding shadows, glows and animations centred on the object.
#include "gui/render/renderer_objects.hpp"

#include <cmath>
#include <numbers>

#include "base/logging/log.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "gui/render/renderer_properties.hpp"
#include "gui/support/tuning.hpp"
#include "logic/bonus_fall.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

namespace {

// Draws logic objects where they stand, looking each one up anew through a weak pointer and
// drawing nothing once it is gone. The base class reads the shadow property at construction and
// copies the object's layer on every update, which is what RendererList sorts by. Derived updates
// run the base update first, then choose cels and move their animations to the object's centre.
// The draw calls use the cels, offsets and animation frames settled there, so update has to come
// before draw in a frame.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr int kHeldLayer = 3000;  // a ball on the shooter or in flight

// An object that is gone yields the origin, so callers must not take the result as proof that it
// still exists.
PointF centre_of(const std::weak_ptr<logic::Obj>& object) {
    const auto locked = object.lock();
    return locked ? PointF(locked->position()) : PointF{};
}

// Reads through the pointer, so callers test the image for null first.
int cel_count(const Lyra::Image* image) {
    return image->mCelRows * image->mCelCols;
}

// For coordinates from zero up this gives the nearest pixel: 10.4 becomes 10 and 10.5 becomes 11.
int rounded(float value) {
    return static_cast<int>(value + 0.5f);
}

// What the debug overlay writes over a falling bonus; coins and letters carry no name.
std::string bonus_debug_name(const logic::Obj& object) {
    const auto* bonus = dynamic_cast<const logic::BonusFall*>(&object);
    if (bonus == nullptr) return {};
    switch (bonus->kind()) {
        case 1:
            return "WildBall";
        case 2:
            return "Slowing";
        case 3:
            return "GoBack";
        case 4:
            return "Stop";
        case 5:
            return "Bomb";
        case 6:
            return "Lightning";
        case 7:
            return "ColorBomb";
        case 8:
            return "PullIn";
        case 9:
            return "Intensifier";
        case 10:
            return "Progress";
        case 11: {
            const auto* jewel = dynamic_cast<const logic::BonusJewel*>(bonus);
            return "Jewel" + std::to_string(jewel != nullptr ? jewel->jewel() : 0);
        }
        case 12:
        case 13:
            return {};
        case 14:
            return "AimingHit";
        // Kind 15, and also any kind not listed above.
        default:
            return "SequenceAcceleration";
    }
}

bool debug_names_on() {
    return tuning::draw_bonus_name.get();
}

}  // namespace

// Maps one turn evenly onto the cels, starting with cel 0 at angle zero. With 8 cels, an angle of
// 1.6 gives 1.6 * 8 / 6.283 = 2.04, cel 2; an angle of -1.5 is first folded to 4.78 and gives cel
// 6.
int cel_of_angle(float radians, int cels) {
    if (radians < 0.0f) radians += kTwoPi;
    // Must follow the fold above: a tiny negative angle plus a full turn can round to exactly a
    // full turn, and this brings it back to zero, hence cel 0.
    if (radians >= kTwoPi) radians -= kTwoPi;
    const int cel = static_cast<int>(radians * static_cast<float>(cels) / kTwoPi);
    // An angle folded once can still lie outside one turn; never pick a cel the image lacks.
    return cel < 0 ? 0 : (cel >= cels ? cels - 1 : cel);
}

// The layer begins unset, and RendererList skips unset layers when drawing. A renderer made for an
// object already gone therefore never shows.
BasicObjRenderer::BasicObjRenderer(RendererHost* desktop, std::weak_ptr<logic::Obj> object)
    : BasicRenderer(desktop, kLayerUnset), object_(std::move(object)) {
    const auto locked = object_.lock();
    if (!locked) return;
    set_layer(locked->layer());
    // Looked up only here: a shadow property attached later goes unnoticed until the renderers are
    // recreated.
    if (const auto shadow = find_property<ObjectPropertyShadow>(*locked)) {
        shadow_image_ = lyra::skin().image(shadow->image_name());
        shadow_offset_ = shadow->first_offset();
        shadow_target_ = shadow->second_offset();
        shadow_speed_ = shadow->speed();
    }
}

void BasicObjRenderer::make_under_animation(Lyra::Image* image, bool additive, float play_time) {
    under_animation_ =
        std::make_shared<MovableAnimationSpot>(image, centre_of(object_), play_time, true, additive, true);
}

void BasicObjRenderer::update(float dt) {
    const auto locked = object_.lock();
    if (!locked) return;
    // The logic may move an object to another layer at any time, so the layer is copied again on
    // each update.
    set_layer(locked->layer());
    if (shadow_image_ != nullptr && !(shadow_target_ == shadow_offset_)) {
        const PointF to_target = shadow_target_ - shadow_offset_;
        const float distance = std::hypot(to_target.x, to_target.y);
        const float step = shadow_speed_ * dt;
        // Jumps to the target when the step would reach or pass it, so the shadow never
        // overshoots. With 10 left to go, speed 20 and dt 0.1 the step is 2, and the offset moves
        // by a fifth of the way.
        shadow_offset_ = distance <= step ? shadow_target_ : shadow_offset_ + to_target * (step / distance);
    }
    if (under_animation_) {
        under_animation_->advance(dt);
        under_animation_->set_centre(locked->position());
    }
}

void BasicObjRenderer::draw_under(Lyra::Graphics* graphics) {
    const auto locked = object_.lock();
    if (!locked) return;
    // Shadows need the 3D road's blending; the software road leaves them out.
    if (shadow_image_ != nullptr && desktop()->is_3d_accelerated()) {
        const Lyra::Rect rect = shadow_image_->GetCellRect(shadow_cel_);
        const PointF at = locked->position();
        graphics->DrawImageAtFloat(shadow_image_,
                                   at.x - static_cast<float>(rect.mWidth) / 2.0f + shadow_offset_.x,
                                   at.y - static_cast<float>(rect.mHeight) / 2.0f + shadow_offset_.y, rect);
    }
    if (under_animation_) under_animation_->render(graphics);
}

ObjRenderer::ObjRenderer(RendererHost* desktop, std::weak_ptr<logic::Obj> object, bool additive,
                         float spin_speed)
    : BasicObjRenderer(desktop, std::move(object)), spin_speed_(spin_speed), additive_(additive) {
    // The parameter was moved into the base class and also hides the accessor of the same name, so
    // the stored pointer is read through this.
    const auto locked = this->object().lock();
    if (!locked) return;
    if (const auto image = find_property<ObjectPropertyImage>(*locked)) {
        image_ = lyra::skin().image(image->image_name());
        cels_by_angle_ = image->has_rotation_frames();
    } else {
        tuning::obj_renderer_log.write("Object does not contain image property. No image to load.")
            .apply(log_endl);
    }
    // The name is built only if the overlay is on at construction. Drawing tests the switch again,
    // so turning it off hides the name at once.
    if (debug_names_on()) name_ = bonus_debug_name(*locked);
}

void ObjRenderer::update(float dt) {
    BasicObjRenderer::update(dt);
    const auto locked = object().lock();
    if (!locked) return;
    // The spin is written back into the logic object, so a second spinning renderer on the same
    // object would turn it twice as far. A spin of one turn a second and dt 0.25 add a quarter
    // turn.
    if (spin_speed_ != 0.0f) locked->set_angle(locked->angle() + spin_speed_ * dt);
    set_layer(locked->layer());
    cel_ = cels_by_angle_ && image_ != nullptr ? cel_of_angle(locked->angle(), cel_count(image_)) : 0;
    // A shadow with several cels uses the same index as the picture, so its cels must follow the
    // same order; a shadow with one cel stays on it.
    if (shadow_image() != nullptr && cel_count(shadow_image()) > 1) set_shadow_cel(cel_);
}

void ObjRenderer::draw(Lyra::Graphics* graphics) {
    const auto locked = object().lock();
    if (!locked || image_ == nullptr) return;
    const int saved_mode = graphics->GetDrawMode();
    if (additive_) graphics->SetDrawMode(1);
    const PointF at = locked->position();
    if (desktop()->is_3d_accelerated()) {
        const Lyra::Rect rect = image_->GetCellRect(cel_);
        // The rotation comes from the object's direction, while the cel was chosen in update from
        // its angle.
        graphics->DrawImageRotated(image_, at.x - static_cast<float>(rect.mWidth) / 2.0f,
                                   at.y - static_cast<float>(rect.mHeight) / 2.0f, locked->direction(),
                                   &rect);
    } else {
        // The software road cannot turn pictures: the first cel, upright.
        const int width = image_->GetCellWidth();
        const int height = image_->GetCellHeight();
        // Half the cell size is an integer division: a cell 25 wide centred on 100.4 starts at
        // 100.4 - 12 = 88.4, drawn at 88.
        graphics->DrawImage(image_, rounded(at.x - static_cast<float>(width / 2)),
                            rounded(at.y - static_cast<float>(height / 2)), Lyra::Rect(0, 0, width, height));
    }
    if (!name_.empty() && debug_names_on()) {
        if (Lyra::Font* font = lyra::skin().find_font("DebugFont")) {
            graphics->SetFont(font);
            graphics->SetColor(Lyra::Color(0, 0, 0));
            graphics->DrawString(std::wstring(name_.begin(), name_.end()), static_cast<int>(at.x),
                                 static_cast<int>(at.y));
        }
    }
    // Put back only if it was changed, so that later renderers do not inherit the additive mode.
    if (additive_) graphics->SetDrawMode(saved_mode);
}

// The pointer is copied to the base, not moved, because both glows still need it for their first
// centre.
GlowingObjRenderer::GlowingObjRenderer(RendererHost* desktop, std::weak_ptr<logic::Obj> object,
                                       float spin_speed, Lyra::Image* held_glow, Lyra::Image* loose_glow,
                                       float glow_play_time, bool additive)
    : ObjRenderer(desktop, object, additive, spin_speed),
      held_glow_(held_glow, centre_of(object), glow_play_time, true, true, true),
      loose_glow_(loose_glow, centre_of(object), glow_play_time, true, true, true) {}

void GlowingObjRenderer::update(float dt) {
    ObjRenderer::update(dt);
    const PointF centre = centre_of(object());
    held_glow_.set_centre(centre);
    loose_glow_.set_centre(centre);
    // Both glows advance though only one is drawn, so the other is not stuck on an old frame when
    // the layer changes.
    held_glow_.advance(dt);
    loose_glow_.advance(dt);
}

void GlowingObjRenderer::draw(Lyra::Graphics* graphics) {
    ObjRenderer::draw(graphics);
    const auto locked = object().lock();
    if (!locked) return;
    // Chosen at each draw from the object's present layer, so the glow switches as soon as the
    // ball leaves or enters the held layer.
    if (locked->layer() == kHeldLayer) {
        held_glow_.render(graphics);
    } else {
        loose_glow_.render(graphics);
    }
}

// Returning early skips the whole base pass, so an under animation is left out along with the
// shadow while the ball is held.
void GlowingObjRenderer::draw_under(Lyra::Graphics* graphics) {
    const auto locked = object().lock();
    // A ball on the shooter or in flight casts no shadow.
    if (!locked || locked->layer() == kHeldLayer) return;
    ObjRenderer::draw_under(graphics);
}

AnimatedObjRenderer::AnimatedObjRenderer(RendererHost* desktop, std::weak_ptr<logic::Obj> object,
                                         Lyra::Image* image, bool additive, float play_time)
    : BasicObjRenderer(desktop, object),
      animation_(image, centre_of(object), play_time, true, additive, true) {
    if (const auto locked = object.lock()) set_layer(locked->layer());
}

// May be called after the renderer has been added; a second call replaces the earlier animation.
void AnimatedObjRenderer::set_over_animation(Lyra::Image* image, bool additive, float play_time) {
    over_animation_ =
        std::make_shared<MovableAnimationSpot>(image, centre_of(object()), play_time, true, additive, true);
}

void AnimatedObjRenderer::update(float dt) {
    BasicObjRenderer::update(dt);
    animation_.advance(dt);
    // Done after the advance above, so that the shadow shows the frame about to be drawn.
    if (shadow_image() != nullptr && cel_count(shadow_image()) > 1)
        set_shadow_cel(animation_.current_frame());
    const PointF centre = centre_of(object());
    animation_.set_centre(centre);
    if (over_animation_) {
        over_animation_->advance(dt);
        over_animation_->set_centre(centre);
    }
}

void AnimatedObjRenderer::draw(Lyra::Graphics* graphics) {
    // The spots hold no link to the object; without this test they would still be drawn after it
    // is gone, at the origin once update has run.
    if (object().expired()) return;
    animation_.render(graphics);
    // Drawn second, so it lies on top of the main animation.
    if (over_animation_) over_animation_->render(graphics);
}

}  // namespace tolva::orx::gui
