// Star counts, speeds, times and pictures of the event effects.
#include "gui/render/effect_builders.hpp"

#include <cmath>

#include "base/files/text_convert.hpp"
#include "engine/graphics/image.hpp"
#include "gui/render/renderer_color_name.hpp"
#include "gui/support/tuning.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

namespace {

// Turns a game event into one renderer that the caller adds to the desktop. The star effects
// describe their parts as Star values; Builder draws the random numbers, makes a SpotRenderer of
// each star and gathers them in a timeline, which finish moves into one EffectRendererSimple. The
// text builders go through make_text instead. All random values come from the desktop's one shared
// generator, so adding, dropping or reordering a draw changes every later effect too.
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = kTwoPi / 2.0f;
// Fifteen degrees, the width of the narrow fans the two big catch stars fly in.
constexpr float kTwelfthPi = 0.2617994f;
constexpr int kEffectLayer = 5000;

// The settings every star of the effects shares unless a builder says otherwise.
struct Star {
    // The picture's name in the skin, not a path; make_star looks it up.
    std::string image;
    PointF centre;
    float play_time = 0.0f;
    PointF velocity{};
    PointF acceleration{};
    float start_time = 0.0f;
    float angle = 0.0f;
    int layer = kEffectLayer;
};

// The constructor takes the fields in another order than Star lists them: angle comes before
// velocity, and start_time before play_time. Most are plain floats or points, so a swap would
// still compile.
std::shared_ptr<SpotRenderer> make_star(RendererHost* desktop, const Star& s) {
    return std::make_shared<SpotRenderer>(desktop, lyra::skin().image(s.image), s.centre, s.angle, s.velocity,
                                          s.acceleration, s.start_time, s.play_time, true, s.layer, false,
                                          true);
}

class Builder {
public:
    // Keeps a reference to the desktop's generator, so the desktop must not be null and must
    // outlive the builder.
    Builder(RendererHost* desktop) : desktop_(desktop), random_(desktop->effect_random()) {}

    float unit() { return random_unit(random_); }
    // A velocity of length `speed` in a uniformly random direction. Screen y grows downwards, so a
    // draw of 0.25 gives a quarter turn and points straight down.
    PointF heading(float speed) {
        const float theta = unit() * kTwoPi;
        return PointF{std::cos(theta), std::sin(theta)} * speed;
    }
    // Drawn before the star's direction.
    float dispersed(float speed, float dispersion) {
        // Uniform between the two bounds: a speed of 100 with a dispersion of 0.2 gives 80 to 120.
        return random_between(random_, speed * (1.0f - dispersion), speed * (1.0f + dispersion));
    }
    std::shared_ptr<SpotRenderer> star(const Star& s) { return make_star(desktop_, s); }
    void add(const Star& s) { timeline_.push_back({0.0f, star(s)}); }
    // Also takes composite renderers, such as the bursting stars of the roll-in effect. The zero
    // delay makes the entry play from the effect's first update.
    void add(RendererPtr renderer) { timeline_.push_back({0.0f, std::move(renderer)}); }
    // Stars of one ring: `count` plus one of them; a negative count gives none.
    void ring(const std::string& image, PointF centre, int count, float speed, float dispersion,
              float play_time, int layer = kEffectLayer) {
        // Counting in long long keeps `count` + 1 from overflowing at the largest int. A count of
        // 0 gives one star, -1 gives none.
        for (long long i = 0; i < static_cast<long long>(count) + 1; ++i) {
            const float s = dispersed(speed, dispersion);
            add(Star{image, centre, play_time, heading(s), {}, 0.0f, 0.0f, layer});
        }
    }
    // Moves the timeline out, so call it once and last. The layer given here is the effect's own;
    // the stars keep the one in their Star.
    std::shared_ptr<EffectRendererSimple> finish(int layer = kEffectLayer) {
        return std::make_shared<EffectRendererSimple>(desktop_, std::move(timeline_), layer);
    }

private:
    RendererHost* desktop_;
    platform::CrtRandom& random_;
    EffectRendererSimple::Timeline timeline_;
};

// Wraps one star as an effect without drawing any random number.
std::shared_ptr<EffectRendererSimple> single(RendererHost* desktop, const Star& s) {
    Builder builder(desktop);
    builder.add(s);
    return builder.finish();
}

// The colour is a name below "menu/game/text_colors/", and the line becomes the only one of the
// text.
std::shared_ptr<TextRenderer> make_text(RendererHost* desktop, PointF position, std::string line,
                                        const char* font, const std::string& colour) {
    return std::make_shared<TextRenderer>(desktop, std::vector<std::string>{std::move(line)}, position,
                                          lyra::skin().font(font),
                                          lyra::skin().color("menu/game/text_colors/" + colour));
}

}  // namespace

// Callers must check for null before adding the result. Colours that color_name does not list,
// such as 8, use the "white" picture.
std::shared_ptr<EffectRendererSimple> make_consuming_effect(RendererHost* desktop, PointF centre, int color) {
    if (color == 0) return nullptr;
    Builder builder(desktop);
    // Between 0.52 and 0.78, so that several balls consumed together do not end in step.
    const float play_time = 0.52f + builder.unit() * 0.26f;
    // At most a fifth of the play time: with 0.65 drawn above, the start lies between 0 and 0.13.
    const float start_time = builder.unit() * (0.2f * play_time);
    const float angle = builder.unit() * kTwoPi;
    builder.add(Star{"consuming_" + color_name(color), centre, play_time, {}, {}, start_time, angle});
    return builder.finish();
}

std::shared_ptr<EffectRendererSimple> make_catch_bonus_effect(RendererHost* desktop, PointF centre) {
    Builder builder(desktop);
    for (int i = 0; i < 11; ++i) {
        const float speed = builder.unit() * 200.0f;
        // Angles from pi to two pi have a sine of zero or less, so the small stars set off upwards
        // or level; the acceleration of 300 then pulls them down.
        const float theta = kPi + builder.unit() * kPi;
        builder.add(Star{"catch_bonus_star_small",
                         centre,
                         2.0f,
                         PointF{std::cos(theta), std::sin(theta)} * speed,
                         {0.0f, 300.0f}});
    }
    // Within fifteen degrees above the horizontal, to the left. The largest draw gives a velocity
    // of about (-386, -104); without acceleration the star flies straight.
    const float left = kPi + builder.unit() * kTwelfthPi;
    builder.add(Star{"catch_bonus_star_big", centre, 2.0f, PointF{std::cos(left), std::sin(left)} * 400.0f});
    // The mirror of the left fan: from fifteen degrees above the horizontal down to level, to the
    // right.
    const float right = (kTwoPi - kTwelfthPi) + builder.unit() * kTwelfthPi;
    builder.add(
        Star{"catch_bonus_star_big", centre, 2.0f, PointF{std::cos(right), std::sin(right)} * 400.0f});
    return builder.finish();
}

std::shared_ptr<EffectRendererSimple> make_lightning_effect(RendererHost* desktop, PointF point,
                                                            bool intensive) {
    const std::string image = intensive ? "lightning_intensive_effect" : "lightning_effect";
    // The flash stands on the point.
    const float height = static_cast<float>(lyra::skin().image(image)->GetCellHeight());
    // Raises the centre by half a cell so that the lower edge meets the point: for y 300 and a
    // cell height of 80 the centre is at 260 and the picture covers 220 to 300.
    return single(desktop, Star{image, {point.x, point.y - height / 2.0f}, 0.5f});
}

std::shared_ptr<EffectRendererSimple> make_explosion_effect(RendererHost* desktop, PointF centre,
                                                            bool intensive) {
    // Each ring has one speed for all its stars, so it grows as a circle. Speed times play time
    // gives its final radius: 142.857 * 0.7 is 100 for the inner ring and 342.857 * 0.35 is 120
    // for the outer; the intensive ones reach 200 and 220.
    Builder builder(desktop);
    builder.add(Star{"explosion_center_star", centre, 0.7f});
    const int inner = intensive ? 31 : 21;
    const float inner_speed = intensive ? 285.714294f : 142.857147f;
    for (int i = 0; i < inner; ++i)
        builder.add(Star{"explosion_star0", centre, 0.7f, builder.heading(inner_speed)});
    const int outer = intensive ? 46 : 31;
    const float outer_speed = intensive ? 628.571411f : 342.857147f;
    for (int i = 0; i < outer; ++i)
        builder.add(Star{"explosion_star1", centre, 0.35f, builder.heading(outer_speed)});
    return builder.finish();
}

std::shared_ptr<EffectRendererSimple> make_intensify_effect(RendererHost* desktop, PointF centre) {
    return single(desktop, Star{"intensify_effect", centre, 0.5f});
}

std::shared_ptr<EffectRendererSimple> make_roll_in_effect(RendererHost* desktop, PointF centre) {
    // One centre star and six leaders that each burst into six children. A leader travels 230.769
    // * 0.65 = 150 and its children 113.636 * 0.66 = 75 further.
    Builder builder(desktop);
    builder.add(Star{"roll_in_center_star", centre, 0.5f});
    for (int group = 0; group < 6; ++group) {
        auto leader = builder.star(Star{"roll_in_star0", centre, 0.65f, builder.heading(230.769241f)});
        EffectRendererSimple::Timeline children;
        for (int i = 0; i < 6; ++i) {
            // The centre is provisional: ExplosiveSpotRenderer moves the children to where their
            // leader ended. Their headings are drawn now, not at the burst.
            children.push_back(
                {0.0f, builder.star(Star{"roll_in_star1", centre, 0.66f, builder.heading(113.636360f)})});
        }
        builder.add(std::make_shared<ExplosiveSpotRenderer>(desktop, std::move(leader), std::move(children)));
    }
    return builder.finish();
}

RendererPtr make_level_complete_effect(RendererHost* desktop, int layer, PointF centre, bool with_stars) {
    // The bare star is returned without a timeline around it, which is why the function returns
    // the base pointer type.
    if (!with_stars) {
        return make_star(desktop, Star{"effect_level_complete",
                                       centre,
                                       tuning::level_complete_time_usual_star.get(),
                                       {},
                                       {},
                                       0.0f,
                                       0.0f,
                                       layer});
    }
    Builder builder(desktop);
    const float dispersion = tuning::level_complete_speed_dispersion.get();
    // The layer goes to the stars of both rings and to finish, so that the effect and its parts
    // agree on it.
    builder.ring("effect_level_complete_explosion_star0", centre, tuning::level_complete_num_stars0.get(),
                 tuning::level_complete_speed_star0.get(), dispersion,
                 tuning::level_complete_time_star0.get(), layer);
    builder.ring("effect_level_complete_explosion_star1", centre, tuning::level_complete_num_stars1.get(),
                 tuning::level_complete_speed_star1.get(), dispersion,
                 tuning::level_complete_time_star1.get(), layer);
    return builder.finish(layer);
}

std::shared_ptr<EffectRendererSimple> make_head_and_tail_effect(RendererHost* desktop, PointF centre) {
    // Both rings share one dispersion but have their own count, speed and time; they stay on the
    // default effect layer.
    Builder builder(desktop);
    const float dispersion = tuning::head_and_tail_speed_dispersion.get();
    builder.ring("effect_head_and_tail_destroing_star0", centre, tuning::head_and_tail_num_stars0.get(),
                 tuning::head_and_tail_speed_star0.get(), dispersion, tuning::head_and_tail_time_star0.get());
    builder.ring("effect_head_and_tail_destroing_star1", centre, tuning::head_and_tail_num_stars1.get(),
                 tuning::head_and_tail_speed_star1.get(), dispersion, tuning::head_and_tail_time_star1.get());
    return builder.finish();
}

std::shared_ptr<EffectRendererSimple> make_medal_effect(RendererHost* desktop, PointF centre,
                                                        PointF base_velocity) {
    Builder builder(desktop);
    const int count = tuning::medal_effect_num_stars.get();
    const float speed = tuning::medal_effect_speed_star.get();
    const float dispersion = tuning::medal_effect_speed_dispersion.get();
    const float play_time = tuning::medal_effect_time_star.get();
    for (long long i = 0; i < static_cast<long long>(count) + 1; ++i) {
        const float s = builder.dispersed(speed, dispersion);
        // The base velocity is added to every heading, so the whole burst drifts with it: with (0,
        // -100) and a star speed of 50, the vertical speeds start between -150 and -50.
        builder.add(
            Star{"effect_medal", centre, play_time, base_velocity + builder.heading(s), {0.0f, 300.0f}});
    }
    return builder.finish();
}

std::shared_ptr<TextRenderer> make_bonus_name_text(RendererHost* desktop, PointF position,
                                                   const std::string& text) {
    return make_text(desktop, position, text, "BonusName", "bonus_catch");
}

std::shared_ptr<TextRenderer> make_level_complete_points_text(RendererHost* desktop, PointF position,
                                                              int points) {
    return make_text(desktop, position, std::to_string(points), "level_complete_effect_points",
                     "level_complete_effect_points");
}

std::shared_ptr<TextRenderer> make_zarvok_back_home_text(RendererHost* desktop, PointF home) {
    // The skin's text goes through narrow because TextRenderer takes its lines as std::string.
    return make_text(desktop, home, narrow(lyra::skin().text("menu/zarvok-back-home-word")), "BonusName",
                     "bonus_catch");
}

}  // namespace tolva::orx::gui
