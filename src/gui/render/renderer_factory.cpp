// Which renderers, images and shadows each kind of logic object gets.
#include "gui/render/renderer_factory.hpp"

#include <cstdint>
#include <numbers>

#include "base/logging/log.hpp"
#include "gui/render/renderer_effects.hpp"
#include "gui/render/renderer_objects.hpp"
#include "gui/render/renderer_properties.hpp"
#include "gui/render/renderer_scenery.hpp"
#include "gui/support/tuning.hpp"
#include "logic/ball.hpp"
#include "logic/bonus_fall.hpp"
#include "logic/lift.hpp"
#include "logic/platform.hpp"
#include "logic/zarvok_region.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

namespace {

// Picks the look of a logic object by its class, then by its type, colour or kind, and hands the
// matching renderers to the desktop. Image and shadow properties are attached to the object before
// its renderer is made, because the object renderers look them up only in their constructors. A
// change to an object takes its old renderers out of the list and runs the same creation path
// again, so every step here may run more than once for one object.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kGlowPlayTime = 0.5f;

PointF skin_offset(const std::string& node) {
    const math::Point2<int> offset = lyra::skin().offset(node);
    return {static_cast<float>(offset.x), static_cast<float>(offset.y)};
}

// Call this before adding an ObjRenderer: its constructor looks for the image property once, and
// only logs a message when there is none.
void add_image(logic::Obj& object, const std::string& name, int rotation_frames) {
    attach_property(object, std::make_shared<ObjectPropertyImage>(name, rotation_frames));
}

// The shadow picture is the given name plus "_shadow", so "coin" uses "coin_shadow".
// BasicObjRenderer starts the shadow at the first offset and slides it towards the second at the
// given speed.
void add_bonus_shadow(logic::Obj& object, const std::string& name) {
    const PointF first{tuning::bonusfall_shadow_offset0_x.get(), tuning::bonusfall_shadow_offset0_y.get()};
    const PointF second{tuning::bonusfall_shadow_offset1_x.get(), tuning::bonusfall_shadow_offset1_y.get()};
    attach_property(object, std::make_shared<ObjectPropertyShadow>(name + "_shadow", first, second,
                                                                   tuning::bonusfall_shadow_speed.get()));
}

// Puts the desktop in front of the other constructor arguments. The renderer is already with the
// desktop when it is returned, so callers use the result only for further setup, such as a wild
// ball's star animation.
template <class Renderer, class... Args>
std::shared_ptr<Renderer> add(RendererHost& desktop, Args&&... args) {
    auto renderer = std::make_shared<Renderer>(&desktop, std::forward<Args>(args)...);
    desktop.add_renderer(renderer);
    return renderer;
}

void create_ball(RendererHost& desktop, const std::shared_ptr<logic::Ball>& ball) {
    if (ball->is_placeholder()) return;
    const BallLook look = ball_look(*ball);
    // This tests the type and not the colour, so a plain ball of the wild colour gets the shadow
    // too.
    if (ball->type() == logic::ball_type::plain) {
        attach_property(*ball, std::make_shared<ObjectPropertyShadow>("ball_shadow",
                                                                      skin_offset("menu/game/ball_shadow")));
    }
    const std::weak_ptr<logic::Obj> object = ball;
    // The type is tested before the colour: a bomb or lightning ball glows even if its colour is
    // the wild one. An aiming_hit ball has no glow and, unless it is wild, reaches the last branch
    // with its spin.
    if (ball->type() == logic::ball_type::bomb || ball->type() == logic::ball_type::lightning) {
        add_image(*ball, look.image_name, 1);
        // The order of the two pictures matters: the first is the glow of a held ball, the second
        // that of a ball on any other layer.
        add<GlowingObjRenderer>(desktop, object, look.spin, lyra::skin().image("ball_glowing_active"),
                                lyra::skin().image("ball_glowing_passive"), kGlowPlayTime, false);
    } else if (ball->color() == logic::kWildColor) {
        // No image property is attached here, since AnimatedObjRenderer takes its picture as an
        // argument and does not look for one.
        auto renderer =
            add<AnimatedObjRenderer>(desktop, object, lyra::skin().image("ball-wild"), false, 0.5f);
        renderer->set_over_animation(lyra::skin().image("wild_ball_stars"), true, 1.5f);
    } else {
        add_image(*ball, look.image_name, 1);
        add<ObjRenderer>(desktop, object, false, look.spin);
    }
}

// An empty name tells create_bonus that the kind is not a simple one: 7, 11, 12 and 13 have
// branches of their own there, and any other kind gets no picture.
std::string simple_bonus_image(int kind) {
    switch (kind) {
        case 1:
            return "wild_ball";
        case 2:
            return "slowing";
        case 3:
            return "go_back";
        case 4:
            return "stop";
        case 5:
            return "bomb";
        case 6:
            return "lightning";
        case 8:
            return "pull_in";
        case 9:
            return "intensifier";
        case 10:
            return "progress";
        case 14:
            return "aiming_hit";
        case 15:
            return "sequence_acceleration";
        default:
            return {};
    }
}

// Colour 1 and every unlisted value give red, including the 0 that create_bonus passes when the
// bonus is not a BonusColorBomb.
std::string color_bomb_image(int color) {
    switch (color) {
        case 2:
            return "colorbomb-green";
        case 3:
            return "colorbomb-blue";
        case 4:
            return "colorbomb-yellow";
        case 5:
            return "colorbomb-black";
        case 6:
            return "colorbomb-grey";
        case 7:
            return "colorbomb-purple";
        case 8:
            return "colorbomb-white";
        default:
            return "colorbomb-red";
    }
}

// The place of the letter in the bonus word; the letter's byte is widened with its sign to a
// 16-bit character, as the word's letters were. Negative when the word lacks it.
int letter_index(char letter) {
    // The cast through signed char fixes the result whatever the sign of plain char. An ASCII 'A'
    // stays 0x41, but byte 0xE9 becomes -23 and then 0xFFE9, not 0x00E9; a different widening
    // would no longer match such letters in the word.
    const auto wide = static_cast<wchar_t>(
        static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(letter))));
    const std::wstring word = lyra::skin().text("menu/bonus_word");
    const std::size_t at = word.find(wide);
    // The search stops at the first match, so a letter that occurs twice in the word has one index
    // and one picture.
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

// The image property has to be attached before the last line, where ObjRenderer reads it. A spin
// of zero leaves the bonus's angle to the logic.
void plain_bonus(RendererHost& desktop, const std::shared_ptr<logic::BonusFall>& bonus,
                 const std::string& image, const std::string& shadow) {
    add_image(*bonus, image, 1);
    add_bonus_shadow(*bonus, shadow);
    add<ObjRenderer>(desktop, std::weak_ptr<logic::Obj>(bonus), false, 0.0f);
}

void create_bonus(RendererHost& desktop, const std::shared_ptr<logic::BonusFall>& bonus) {
    const std::weak_ptr<logic::Obj> object = bonus;
    // Added before the kind is looked at, so a bonus of an unknown kind, or a letter missing from
    // the word, still has its tail.
    add<EffectRendererTail>(desktop, object, 10.0f, 10.0f);
    const int kind = bonus->kind();
    if (const std::string image = simple_bonus_image(kind); !image.empty()) {
        plain_bonus(desktop, bonus, image, image);
    } else if (kind == 7) {
        const auto* bomb = dynamic_cast<const logic::BonusColorBomb*>(bonus.get());
        // The picture differs by colour, but all colour bombs share one shadow, which is why
        // plain_bonus takes two names.
        plain_bonus(desktop, bonus, color_bomb_image(bomb != nullptr ? bomb->color() : 0), "colorbomb");
    } else if (kind == 11) {
        const auto* jewel = dynamic_cast<const logic::BonusJewel*>(bonus.get());
        const std::string name = "jewel" + std::to_string(jewel != nullptr ? jewel->jewel() : 0);
        add_image(*bonus, name, 1);
        add_bonus_shadow(*bonus, name);
        auto renderer = add<ObjRenderer>(desktop, object, false, 0.0f);
        // The glow's play time is a full turn divided by the tuned rotation speed: a speed of 2
        // gives about 3.14.
        renderer->set_under_animation(lyra::skin().image(name + "_glowing"), true,
                                      kTwoPi / tuning::bonus_speed_rotation.get());
    } else if (kind == 12) {
        plain_bonus(desktop, bonus, "coin", "coin");
        add<EffectRendererShining>(desktop, object, 10.0f, 10u);
    } else if (kind == 13) {
        const auto* letter = dynamic_cast<const logic::BonusLetter*>(bonus.get());
        const int index = letter != nullptr ? letter_index(letter->letter()) : -1;
        if (index < 0) {
            // The logic draws its letters from the word, so this only meets damaged data; the
            // bonus still falls with its tail, without a picture.
            tuning::obj_renderer_log.write("Letter bonus whose letter is not in the bonus word; no image.")
                .apply(log_endl);
            return;
        }
        // Picture names count from zero by place in the word: its first letter uses "letter_0".
        const std::string name = "letter_" + std::to_string(index);
        plain_bonus(desktop, bonus, name, name);
    }
}

}  // namespace

// The type decides first and the colour only for the remaining types. An intensive bomb gives
// "ball-bomb_intensive" with one turn a second; the suffix never reaches the colour pictures,
// whose spin stays at the default of zero.
BallLook ball_look(const logic::Ball& ball) {
    const auto* special = dynamic_cast<const logic::BallBonus*>(&ball);
    const char* suffix = special != nullptr && special->is_intensive() ? "_intensive" : "";
    switch (ball.type()) {
        case logic::ball_type::bomb:
            return {std::string("ball-bomb") + suffix, kTwoPi};
        case logic::ball_type::lightning:
            return {std::string("ball-lightning") + suffix, kTwoPi};
        case logic::ball_type::aiming_hit:
            return {std::string("ball-aiming_hit") + suffix, kTwoPi};
        default:
            break;
    }
    switch (ball.color()) {
        case 2:
            return {"ball-green"};
        case 3:
            return {"ball-blue"};
        case 4:
            return {"ball-yellow"};
        case 5:
            return {"ball-black"};
        case 6:
            return {"ball-grey"};
        case 7:
            return {"ball-purple"};
        case 8:
            return {"ball-white"};
        case 9:
            return {"ball-wild"};
        // Colour 1 and any value not listed above.
        default:
            return {"ball-red"};
    }
}

void create_renderers(RendererHost& desktop, const std::weak_ptr<logic::Obj>& object) {
    // Holding the shared pointer keeps the object alive until its properties are attached and its
    // renderers made.
    const std::shared_ptr<logic::Obj> locked = object.lock();
    if (!locked) return;
    // The first class that matches wins, so a class derived from one tested here must be tested
    // before it to get a look of its own.
    if (auto platform = std::dynamic_pointer_cast<logic::Platform>(locked)) {
        add_image(*platform, "platform", 0);
        attach_property(*platform, std::make_shared<ObjectPropertyShadow>(
                                       "platform_shadow", skin_offset("menu/game/platform_shadow")));
        add<PlatformRenderer>(desktop, std::weak_ptr<logic::Platform>(platform));
    } else if (auto ball = std::dynamic_pointer_cast<logic::Ball>(locked)) {
        create_ball(desktop, ball);
    } else if (auto bonus = std::dynamic_pointer_cast<logic::BonusFall>(locked)) {
        create_bonus(desktop, bonus);
    } else if (auto region = std::dynamic_pointer_cast<logic::ZarvokRegion>(locked)) {
        add<ZarvokRegionRenderer>(desktop, std::weak_ptr<logic::ZarvokRegion>(region));
    } else if (auto door = std::dynamic_pointer_cast<logic::Door>(locked)) {
        add<DoorRenderer>(desktop, std::weak_ptr<logic::Door>(door));
    } else if (auto lift = std::dynamic_pointer_cast<logic::Lift>(locked)) {
        add<LiftRenderer>(desktop, std::weak_ptr<logic::Lift>(lift));
    }
}

void recreate_renderers(RendererHost& desktop, RendererList& list, const logic::Obj* object) {
    // Keeps the object alive between the removal of its old renderers and the making of the new
    // ones.
    std::shared_ptr<logic::Obj> bound;
    list.remove_if([&](const RendererPtr& renderer) {
        const std::shared_ptr<logic::Obj> shown = renderer->object().lock();
        // Matches by address among living objects, so the object's tail and shining effects go
        // too, while renderers without a living object stay.
        if (!shown || shown.get() != object) return false;
        bound = shown;
        return true;
    });
    // Runs after the removal is complete, because adding to the list while it is being erased from
    // would upset the walk. The new renderers join at the end and so draw after older ones of the
    // same layer. With no match the pointer is null and create_renderers returns at once.
    create_renderers(desktop, bound);
}

}  // namespace tolva::orx::gui
