// The dispatch of the logic's game events, and the reactions that are only effects, sounds and HUD
// changes; the points pop-up and the progress reactions live beside it.
#include "gui/desktop/game_actions.hpp"

#include "core/statistics.hpp"
#include "gui/desktop/game_actions_progress.hpp"
#include "gui/render/effect_builders.hpp"
#include "logic/ball.hpp"
#include "logic/game.hpp"
#include "logic/way.hpp"

namespace tolva::orx::gui {

namespace {

namespace action = tolva::orx::logic::action;

// How long a chain keeps the rolling sound up after its last roll event, in seconds of game time.
constexpr float kRollingSoundHold = 0.5f;

PointF at(const logic::Point& point) { return PointF{point.x, point.y}; }

// Drops a null renderer, so a reaction can pass a builder's result straight in without testing it.
// The renderer is moved, so the host's list takes over the caller's reference.
void add(GameActionHost& host, RendererPtr renderer) {
    if (renderer) host.renderer_host()->add_renderer(std::move(renderer));
}

// The payload of its kind; the logic always posts the kind that matches the code.
template <class Payload>
const Payload* payload(const logic::GameAction& action) {
    // The cast gives null both for an event without data and for data of another kind, so one test
    // in the caller covers both. The pointer is only borrowed from the event and must not be kept
    // after the reaction returns.
    return dynamic_cast<const Payload*>(action.data().get());
}

// One sound covers the whole batch, however many balls are consumed, while each ball gets an
// effect of its own at its position and in its colour. Null entries in the list are skipped.
void consume_balls(GameActionHost& host, const logic::GameActionConsumingBalls& consumed) {
    play_game_sound("ball_consuming");
    for (const auto& ball : consumed.balls) {
        if (ball) add(host, make_consuming_effect(host.renderer_host(), at(ball->position()), ball->color()));
    }
}

// The sound and the effect start at once, but the bonus's name is only queued here; the desktop's
// frame step shows it later.
void catch_bonus(GameActionHost& host, const logic::GameActionCatchBonus& caught) {
    play_game_sound("catch_bonus");
    add(host, make_catch_bonus_effect(host.renderer_host(), at(caught.position)));
    host.queue_bonus_name(caught.bonus);
}

// Changes only the shared rolling-sound state and plays nothing itself. The frame step reads that
// state to set the volume of the looping sound.
void hear_roll(GameActionHost& host, const logic::GameActionSequenceRoll& roll) {
    RollingSoundState& sound = host.rolling_sound();
    sound.speeds.push_back(roll.speed);
    // Each roll event pushes the end further out, so steady rolling keeps the sound up without a
    // gap. An event at 12.0 s sets the end to 12.5, and another at 12.3 s moves it to 12.8.
    sound.end_time = host.elapsed_time() + kRollingSoundHold;
    sound.active = true;
}

// The flag with_points separates two uses: with it the burst has a sound and a points text,
// without it only the effect is drawn. The effect itself is added in both cases, on the layer that
// the event names.
void burst_level_complete(GameActionHost& host, const logic::GameActionLevelCompleteEffect& burst) {
    if (burst.with_points) play_game_sound("complete_effect");
    RendererHost* renderers = host.renderer_host();
    add(host, make_level_complete_effect(renderers, burst.layer, at(burst.position), burst.with_points));
    if (burst.with_points) add(host, make_level_complete_points_text(renderers, at(burst.position), burst.points));
}

// Reactions of the events that carry a payload; a record without its payload is ignored.
template <class Payload, class React>
void with(GameActionHost& host, const logic::GameAction& action, React react) {
    // The payload is tested here once, so the reactions can take it by reference and need no null
    // check of their own.
    if (const Payload* data = payload<Payload>(action)) react(host, *data);
}

}  // namespace

// Defined here and not in the header, because the header only forward-declares Game and the call
// needs its full type.
float GameActionHost::elapsed_time() { return game().time(); }

// Sorts one event by its type code. Codes with data go through with(), which unpacks the payload
// the case names; codes without data act directly on the host. Reactions run to their end before
// this returns, so what they change is in place when the next event arrives.
void on_game_action(GameActionHost& host, const logic::GameAction& action) {
    using namespace tolva::orx::logic;
    // Fetched once and captured by value in the lambdas below. They run inside this call, so the
    // pointer is not held beyond it.
    RendererHost* renderers = host.renderer_host();
    switch (action.type()) {
        case action::points:
            with<GameActionPoints>(host, action, show_points);
            break;
        case action::consuming_balls:
            with<GameActionConsumingBalls>(host, action, consume_balls);
            break;
        case action::catch_bonus:
            with<GameActionCatchBonus>(host, action, catch_bonus);
            break;
        case action::restart:
            // Needs no payload, since the elapsed time and the previous mark both come from the
            // host.
            book_play_time(host);
            break;
        case action::life_lost:
            // Only opens the notice. The life is booked and the chains restart later, when the
            // player closes it.
            open_lose_life_screen(host);
            break;
        case action::sequence_roll_in_complete:
            with<GameActionSequenceRollInComplete>(host, action, [renderers](GameActionHost& h, const auto& done) {
                play_game_sound("sequence_roll_in_complete");
                // The sound plays for a null way too; only the effect needs the way, because it is
                // placed at the way's end mark.
                if (done.way != nullptr) add(h, make_roll_in_effect(renderers, at(done.way->end_mark().point)));
            });
            break;
        case action::lightning:
            with<GameActionLightning>(host, action, [renderers](GameActionHost& h, const auto& flash) {
                // The same flag picks the sound and the variant of the effect, so the two agree.
                play_game_sound(flash.intensive ? "lightning_intensive" : "lightning");
                add(h, make_lightning_effect(renderers, at(flash.position), flash.intensive));
            });
            break;
        case action::intensify:
            with<GameActionIntensify>(host, action, [renderers](GameActionHost& h, const auto& glow) {
                play_game_sound("intensify");
                add(h, make_intensify_effect(renderers, at(glow.position)));
            });
            break;
        case action::ball_free_hit:
            play_game_sound("ballfree_hit");
            break;
        case action::explosion:
            with<GameActionExplosion>(host, action, [renderers](GameActionHost& h, const auto& bomb) {
                play_game_sound(bomb.intensive ? "bomb_intensive" : "bomb");
                add(h, make_explosion_effect(renderers, at(bomb.position), bomb.intensive));
            });
            break;
        case action::sequences_connection:
            play_game_sound("sequences_connection");
            break;
        case action::sequence_roll:
            with<GameActionSequenceRoll>(host, action, hear_roll);
            break;
        case action::shoot:
            play_game_sound("shoot");
            break;
        case action::bonus_word_complete:
            // The finished word is counted in the statistics of the current mode, then the HUD's
            // letters are cleared so that the next word starts from nothing.
            mode_statistics(host).add_word();
            host.clear_letters();
            break;
        case action::letter_activate:
            with<GameActionLetterActivate>(host, action,
                                           [](GameActionHost& h, const auto& letter) { h.activate_letter(letter.letter); });
            break;
        case action::level_complete_effect:
            with<GameActionLevelCompleteEffect>(host, action, burst_level_complete);
            break;
        case action::level_complete_effect_start:
            with<GameActionLevelCompleteEffectStart>(host, action, start_completion);
            break;
        case action::head_and_tail_destroing:
            with<GameActionHeadAndTailDestroing>(host, action, [renderers](GameActionHost& h, const auto& ends) {
                // Both ends of the chain get the same effect, each at its own position; this event
                // has no sound.
                add(h, make_head_and_tail_effect(renderers, at(ends.head_position)));
                add(h, make_head_and_tail_effect(renderers, at(ends.tail_position)));
            });
            break;
        case action::aiming_hit:
            with<GameActionAimingHit>(host, action, [renderers](GameActionHost& h, const auto& hit) {
                play_game_sound(hit.intensive ? "aiming_hit_intensive" : "aiming_hit");
                // The explosion is drawn where the mouse is when the event is handled, not at a
                // position taken from the event.
                add(h, make_explosion_effect(renderers, at(h.cursor_position()), hit.intensive));
            });
            break;
        case action::teleportation:
            with<GameActionTeleportation>(host, action,
                                          [](GameActionHost& h, const auto& jump) { h.play_teleport(jump.portal); });
            break;
        case action::medal:
            with<GameActionMedal>(host, action, award_logic_medal);
            break;
        case action::medals_stats:
            with<GameActionMedalsStats>(host, action, count_medal_series);
            break;
        case action::last_life_lost:
            // No lost-life notice is opened for this code, unlike life_lost: the score goes
            // straight into the best results.
            award_prize_place(host);
            break;
        case action::zarvok_back_home:
            with<GameActionZarvokBackHome>(host, action, [renderers](GameActionHost& h, const auto& home) {
                // The text stands at the way's entry mark, so without a way there is no place for
                // it and nothing is shown.
                if (home.way != nullptr) add(h, make_zarvok_back_home_text(renderers, at(home.way->entry_mark().point)));
            });
            break;
        // An event code without a case is ignored, so the logic can post codes that the view has
        // no reaction to.
        default:
            break;
    }
}

}  // namespace tolva::orx::gui
