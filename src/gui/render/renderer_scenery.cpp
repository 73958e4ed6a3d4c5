// The platform with its next ball and sparks, doors, lifts and the creature's ends.
#include "gui/render/renderer_scenery.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "base/logging/log.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "gui/render/renderer_color_name.hpp"
#include "gui/render/renderer_objects.hpp"
#include "gui/render/renderer_properties.hpp"
#include "gui/support/tuning.hpp"
#include "logic/ball.hpp"
#include "logic/config.hpp"
#include "logic/lift.hpp"
#include "logic/platform.hpp"
#include "logic/zarvok_region.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

namespace {

// Draws the shooter platform, the doors and lifts, and the two ends of the creature. Each renderer
// holds its logic object only by weak pointer, so every draw locks it first and returns when the
// object is gone, the same condition is_finished reports. For the creature's ends and the
// platform, update moves the animation state on and draw then shows it; doors and lifts have no
// such state and are read straight from the object. Logic positions mostly mark a centre, while
// images are placed by their top-left corner, hence the half sizes subtracted throughout.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Means that no spark is scheduled. Infinity equals itself, so a plain comparison finds it, but
// every time is also below it, so it must be tested before comparing times.
constexpr float kUnset = std::numeric_limits<float>::infinity();
const std::string kSparkNode = "menu/game/platform_lightnings";

int rounded(float value) {
    return static_cast<int>(value + 0.5f);
}

// The pause between two sparks, shared by every platform renderer and read once.
struct SparkTiming {
    float min_s;
    float max_s;
};
const SparkTiming& spark_timing() {
    // Filled on the first call, not during static initialisation, so the skin is asked only once a
    // platform renderer is being built.
    static const SparkTiming timing{lyra::skin().get_float(kSparkNode, "dtime_min"),
                                    lyra::skin().get_float(kSparkNode, "dtime_max")};
    return timing;
}

// The three special kinds have one picture each whatever their colour; any other kind is told
// apart by colour alone.
std::string platform_ball_image_name(int kind, int color) {
    switch (kind) {
        case logic::ball_type::bomb:
            return "platform_ball_bomb";
        case logic::ball_type::lightning:
            return "platform_ball_lightning";
        case logic::ball_type::aiming_hit:
            return "platform_ball_aiming_hit";
        default:
            return "platform_ball_" + color_name(color);
    }
}

}  // namespace

ZarvokRegionRenderer::ZarvokRegionRenderer(RendererHost* desktop, std::weak_ptr<logic::ZarvokRegion> region)
    : BasicRenderer(desktop, kLayerUnset), region_(std::move(region)) {
    const auto locked = region_.lock();
    // A region already gone takes the head's values, which go unused because update and draw
    // return early.
    const bool tail = locked && locked->kind() == logic::ZarvokRegion::kTail;
    image_ = lyra::skin().image(tail ? "zarvok_tail" : "zarvok_head");
    offset_ = tail ? tuning::zarvok_tail_offset.get() : tuning::zarvok_head_offset.get();
    const float cycle_s =
        tail ? tuning::zarvok_tail_time_animation.get() : tuning::zarvok_head_time_animation.get();
    // One full turn of the phase angle plays all cels once, so a cycle of 2 seconds gives about
    // 3.14 radians per second.
    animation_speed_ = kTwoPi / cycle_s;
}

bool ZarvokRegionRenderer::is_finished() const {
    return region_.expired();
}
std::weak_ptr<logic::Obj> ZarvokRegionRenderer::object() const {
    return region_;
}

void ZarvokRegionRenderer::update(float dt) {
    const auto region = region_.lock();
    if (!region) return;
    // The phase is kept on the region, not here; draw reads it back to pick the cel. It is
    // separate from direction(), which turns the picture.
    if (animation_speed_ != 0.0f) region->set_angle(region->angle() + animation_speed_ * dt);
    // The constructor leaves the layer unset, so the region's own layer arrives here and is
    // followed on each update.
    set_layer(region->layer());
}

void ZarvokRegionRenderer::draw(Lyra::Graphics* graphics) {
    const auto region = region_.lock();
    if (!region) return;
    const Lyra::Rect rect =
        image_->GetCellRect(cel_of_angle(region->angle(), image_->mCelRows * image_->mCelCols));
    const float d = region->direction();
    // Direction 0 shifts the picture along +y and a quarter turn along +x, by offset_ pixels from
    // the region's position.
    const PointF centre = PointF(region->position()) + PointF{std::sin(d), std::cos(d)} * offset_;
    graphics->DrawImageRotated(image_, centre.x - static_cast<float>(rect.mWidth) / 2.0f,
                               centre.y - static_cast<float>(rect.mHeight) / 2.0f, d, &rect);
}

PieceRenderer::PieceRenderer(RendererHost* desktop, const char* image_name, std::weak_ptr<logic::Obj> piece)
    : BasicRenderer(desktop, 0), image_(lyra::skin().image(image_name)), piece_(std::move(piece)) {}

DoorRenderer::DoorRenderer(RendererHost* desktop, const std::weak_ptr<logic::Door>& door)
    : PieceRenderer(desktop, "door", door) {}

// With 8 cels, opening 1 gives cel 0, 0.5 gives 4, and 0 gives 8, which is held to 7. An opening
// above 1 would go negative and is held to 0.
int DoorRenderer::cel_of_opening(float opening, int cels) {
    const int k = static_cast<int>((1.0f - opening) * static_cast<float>(cels));
    return k >= cels ? cels - 1 : (k < 0 ? 0 : k);
}

void DoorRenderer::draw(Lyra::Graphics* graphics) {
    // The unchecked cast holds because the constructor accepts only a door; the lift renderer
    // relies on the same rule.
    const auto door = std::static_pointer_cast<logic::Door>(object().lock());
    if (!door) return;
    Lyra::Image* picture = image();
    const Lyra::Rect rect =
        picture->GetCellRect(cel_of_opening(door->openness(), picture->mCelRows * picture->mCelCols));
    graphics->DrawImage(picture, rounded(door->position().x - static_cast<float>(rect.mWidth / 2)),
                        rounded(door->position().y - static_cast<float>(rect.mHeight / 2)), rect);
}

LiftRenderer::LiftRenderer(RendererHost* desktop, const std::weak_ptr<logic::Lift>& lift)
    : PieceRenderer(desktop, "lift", lift) {}

void LiftRenderer::draw(Lyra::Graphics* graphics) {
    const auto lift = std::static_pointer_cast<logic::Lift>(object().lock());
    if (!lift || lift->state() == logic::Lift::kIdle) return;
    // Only x is centred: the lift's position marks the middle of its top edge, unlike a door's.
    graphics->DrawImage(image(), rounded(lift->position().x - static_cast<float>(image()->GetWidth() / 2)),
                        rounded(lift->position().y));
}

std::optional<float> shooter_top(const logic::Platform& platform) {
    if (platform.game() == nullptr) return std::nullopt;
    const float y = platform.position().y;
    // The held ball is measured as the logic's ball, not by its picture, so the top does not move
    // with the kind of ball the shooter holds.
    float top = y + logic::config::get(logic::config::platform_ball_shift) - logic::config::get(logic::config::ball_radius);
    const auto property = find_property<ObjectPropertyImage>(platform);
    // A missing property or picture is allowed here and leaves the ball alone to decide the top.
    if (const Lyra::Image* picture = property ? lyra::skin().find_image(property->image_name()) : nullptr) {
        // Smaller y is higher, so min picks the upper edge. If the ball's top is at 464 and a
        // picture 60 high stands at y 500, its edge is 470 and the result stays 464.
        top = std::min(top, y - 0.5f * static_cast<float>(picture->GetCellHeight()));
    }
    return top;
}

PlatformRenderer::PlatformRenderer(RendererHost* desktop, std::weak_ptr<logic::Platform> platform)
    : BasicRenderer(desktop, logic::Platform::kLayer),
      next_spark_time_(kUnset),
      platform_(std::move(platform)) {
    const auto locked = platform_.lock();
    if (locked) {
        if (const auto image = find_property<ObjectPropertyImage>(*locked)) {
            image_ = lyra::skin().image(image->image_name());
        } else {
            // Construction goes on with image_ null: draw then skips the body, and top_left falls
            // back to the platform's position.
            tuning::obj_renderer_log.write("Object does not contain image property. No image to load.")
                .apply(log_endl);
        }
        if (const auto shadow = find_property<ObjectPropertyShadow>(*locked)) {
            shadow_image_ = lyra::skin().image(shadow->image_name());
            shadow_offset_ = shadow->first_offset();
        }
    }
    // The result is dropped; the call makes sure the timing has been read by now and not at the
    // first spark.
    spark_timing();
    const int count = lyra::skin().get_int(kSparkNode, "num_lightnings");
    // Counting down puts the highest number first in the list. Draw follows list order, so
    // lightning0 is rendered last, over the others.
    for (int i = count - 1; i >= 0; --i) {
        const std::string index = std::to_string(i);
        const std::string node = kSparkNode + "/lightning" + index;
        // Not looped and not started: a spark stays idle until update picks it.
        auto spark =
            std::make_shared<MovableAnimationSpot>(lyra::skin().image("platform_lightning" + index), PointF{},
                                                   lyra::skin().get_float(node, "time"), false, true, false);
        const math::Point2<int> offset = lyra::skin().offset(node);
        sparks_.push_back(std::move(spark));
        // Both lists grow together, so one index serves a spark and its offset.
        spark_offsets_.push_back({static_cast<float>(offset.x), static_cast<float>(offset.y)});
    }
}

bool PlatformRenderer::is_finished() const {
    return platform_.expired();
}
std::weak_ptr<logic::Obj> PlatformRenderer::object() const {
    return platform_;
}

PointF PlatformRenderer::top_left(const logic::Platform& platform) const {
    if (image_ == nullptr) return platform.position();
    return PointF(platform.position()) - PointF{0.5f * static_cast<float>(image_->GetCellWidth()),
                                                0.5f * static_cast<float>(image_->GetCellHeight())};
}

void PlatformRenderer::update(float dt) {
    const auto platform = platform_.lock();
    if (!platform) return;
    if (const logic::Ball* ball = platform->peek_next_ball()) {
        // The name is built and the skin searched only when the next ball's kind or colour
        // changes.
        if (ball->type() != ball_kind_ || ball->color() != ball_color_) {
            ball_kind_ = ball->type();
            ball_color_ = ball->color();
            ball_image_ = lyra::skin().image(platform_ball_image_name(ball_kind_, ball_color_));
        }
    } else {
        ball_image_ = nullptr;
        // Without this reset, the same kind and colour coming back would compare equal and leave
        // ball_image_ null.
        ball_kind_ = -1;
    }
    const PointF base = top_left(*platform);
    std::vector<std::size_t> idle;
    for (std::size_t i = 0; i < sparks_.size(); ++i) {
        // Sparks are moved and advanced before the intensifier is checked, so one already running
        // follows the platform and plays on after the intensifier ends.
        sparks_[i]->set_centre(base + spark_offsets_[i]);
        sparks_[i]->advance(dt);
        if (!sparks_[i]->is_playing()) idle.push_back(i);
    }
    if (!platform->is_intensifier_active()) {
        // Clearing the schedule lets the next activation start a spark at once instead of waiting
        // out an old pause.
        next_spark_time_ = kUnset;
        return;
    }
    const float now = desktop()->game_time();
    if (next_spark_time_ != kUnset && now < next_spark_time_) return;
    // With every spark busy the due time is left as it is, so each later update tries again until
    // one is free.
    if (idle.empty()) return;
    platform::CrtRandom& random = desktop()->effect_random();
    // The draw picks among idle entries, which hold indexes into sparks_, so a running spark is
    // never restarted.
    const std::size_t pick = static_cast<std::size_t>(random.next()) % idle.size();
    sparks_[idle[pick]]->set_current_time(0.0f);
    sparks_[idle[pick]]->play();
    const SparkTiming& timing = spark_timing();
    // The pause counts from this spark's start, not its end, so sparks may overlap. With limits
    // 0.5 and 2 and a random value of 0.5, the next is due 1.25 seconds from now.
    next_spark_time_ = now + timing.min_s + random_unit(random) * (timing.max_s - timing.min_s);
}

void PlatformRenderer::draw(Lyra::Graphics* graphics) {
    const auto platform = platform_.lock();
    if (!platform) return;
    const PointF corner = top_left(*platform);
    if (image_ != nullptr) {
        graphics->DrawImageAtFloat(image_,
                                   platform->position().x - static_cast<float>(image_->GetWidth()) / 2.0f,
                                   platform->position().y - static_cast<float>(image_->GetHeight()) / 2.0f);
    }
    // The one next-ball picture is drawn twice, its top-left corner set at two tuned points
    // measured from the platform's corner. It comes after the body and before the sparks, which
    // therefore lie on top.
    if (ball_image_ != nullptr) {
        const PointF first{tuning::platform_ball0_x.get(), tuning::platform_ball0_y.get()};
        const PointF second{tuning::platform_ball1_x.get(), tuning::platform_ball1_y.get()};
        const PointF a = corner + first;
        const PointF b = corner + second;
        graphics->DrawImageAtFloat(ball_image_, a.x, a.y);
        graphics->DrawImageAtFloat(ball_image_, b.x, b.y);
    }
    for (const auto& spark : sparks_) spark->render(graphics);
}

void PlatformRenderer::draw_under(Lyra::Graphics* graphics) {
    const auto platform = platform_.lock();
    if (!platform || shadow_image_ == nullptr) return;
    // Centred on the shooter, as a ball's shadow on its ball, then moved by the skin's offset.
    graphics->DrawImageAtFloat(shadow_image_,
                               platform->position().x - static_cast<float>(shadow_image_->GetWidth()) / 2.0f + shadow_offset_.x,
                               platform->position().y - static_cast<float>(shadow_image_->GetHeight()) / 2.0f + shadow_offset_.y);
}

}  // namespace tolva::orx::gui
