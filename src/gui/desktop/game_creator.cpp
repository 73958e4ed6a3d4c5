// Building the logic game of a sub-level from its level data.
#include "gui/desktop/game_creator.hpp"

#include <cmath>
#include <locale>
#include <sstream>

#include "base/errors/exception.hpp"
#include "base/values/int_bounds.hpp"
#include "core/campaign_player.hpp"
#include "core/levels.hpp"
#include "gui/desktop/way_files.hpp"
#include "gui/support/tuning.hpp"
#include "logic/mission.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

namespace logic = tolva::orx::logic;
namespace core = tolva::orx::core;

namespace {

// Level files and the skin are outside data: their positions are held within reach before the
// shift is added to them, so neither the sum nor a later conversion overflows.
tolva::math::Point2<int> background_shift() {
    const tolva::math::Point2<int> shift = tolva::lyra::skin().offset(tuning::kBackgroundShiftNode);
    return {tolva::math::within_coordinate_reach(shift.x), tolva::math::within_coordinate_reach(shift.y)};
}

// The position is held within reach before the shift is added, and the sprite's id is completed
// with the sprite folder. The caller decides on shift and keying, so frame and level sprites share
// this one conversion.
SpritePlacement placement(const core::SubLevelSpriteDescriptor& s, tolva::math::Point2<int> shift, bool keyed) {
    return {std::string(tuning::kSpritesFolder) + s.id(), s.level(), tolva::math::within_coordinate_reach(s.position().x) + shift.x,
            tolva::math::within_coordinate_reach(s.position().y) + shift.y, keyed};
}

logic::WayDesc placed(logic::WayDesc desc, tolva::math::Point2<int> shift) {
    // Scaling comes before the shift, because the shift is not to be scaled. With a shift of 20, a
    // point at 100 lands at 100 times the scale plus 20; the other order would scale the 20 as
    // well.
    desc.scale(tuning::kDesignScale, tuning::kDesignScale);
    desc.translate(static_cast<float>(shift.x), static_cast<float>(shift.y));
    return desc;
}

// Takes the descriptor by value, so the level's own data stays unshifted and can be used for
// another start.
core::SubLevelAnimatedSpriteDescriptor shifted(core::SubLevelAnimatedSpriteDescriptor d, tolva::math::Point2<int> s) {
    d.position.x = tolva::math::within_coordinate_reach(d.position.x) + static_cast<float>(s.x);
    d.position.y = tolva::math::within_coordinate_reach(d.position.y) + static_cast<float>(s.y);
    return d;
}

std::string number_text(float value) {
    std::ostringstream text;
    // The classic locale keeps the decimal point and leaves out digit grouping, whatever the
    // program's global locale is.
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// The playfield's size bounds the falling bonuses and places the store's lift below the contour;
// a sub-level without it would play wrongly and leave an autosave that does not follow from its
// contour. Refused at the start, naming the file and the value, so the player loses nothing.
void check_playfield_size(const core::SubLevelDescriptor& sub_level) {
    const core::SubLevelGraphics& graphics = sub_level.graphics();
    const std::pair<const char*, float> sizes[] = {{"desktop_lx", graphics.desktop_lx()}, {"desktop_ly", graphics.desktop_ly()}};
    for (const auto& [name, value] : sizes) {
        // The comparison rejects zero, negative values and NaN, for which every comparison is
        // false; isfinite then rejects infinity, which would pass the first test.
        if (value > 0.0f && std::isfinite(value)) continue;
        tolva::throw_runtime_error(TOLVA_RAISE_POINT, "The graphics settings " + sub_level.graphics_settings_path() +
                                                          " give the playfield no size: " + name + " is " + number_text(value) +
                                                          " (missing or not positive).");
    }
}

// The modulo keeps the index inside the statistics array even if the mode is out of range.
core::Statistics& mode_statistics(core::CampaignPlayer& p) { return p.sub_level_statistics[p.mode % core::CampaignPlayer::kModes]; }

}  // namespace

// Works on a copy and returns it. Only distances, speeds and the braking are multiplied; the
// remaining settings pass through unchanged. The ways are scaled by the same factor, so a chain
// takes as long over its path as the level data intends.
logic::WaySettings scaled_way_settings(logic::WaySettings w, float k) {
    w.path_roll_out *= k;
    w.path_for_next_sequence *= k;
    for (logic::Motion* m : {&w.speed_roll_out, &w.speed_roll_in, &w.speed_forward, &w.speed_backward, &w.speed_go_back,
                             &w.speed_bonus_slowing, &w.speed_bonus_go_back, &w.speed_zarvok_region})
        *m *= k;
    w.roll_out_braking *= k;
    return w;
}

// Returns true when a saved game was continued and false when the sub-level was started anew. A
// saved game that cannot be read does not stop the player: it is removed and the fresh start below
// follows.
bool SimpleGameCreator::start_game(logic::Game& game, int uncarried_score) {
    game.clear();
    if (desktop_->saved_game_exists()) {
        // A continue the game's data fails throws past the removal: the saved game stays.
        const bool loaded = desktop_->load_game();
        // Removed after a successful continue as well as after a damaged one, so the same file is
        // not continued twice.
        desktop_->remove_saved_game();
        if (loaded) return true;
    }
    core::CampaignPlayer& p = desktop_->player();
    logic::GameAccess access(game);
    create(access, game);
    // A valid carry brings over the stats of the previous sub-level; otherwise only the score
    // given by the caller is set.
    if (p.carry_valid()) access.set_stats(p.carry());
    else access.set_score(uncarried_score);
    core::Statistics& stats = mode_statistics(p);
    // The reset must come before the start values, which it would otherwise wipe. Those are read
    // after the carry or the score has been set, so they describe what the player brings into the
    // sub-level.
    stats.reset();
    stats.set_coins_at_start(static_cast<std::uint32_t>(access.coins()));
    stats.set_score_at_start(static_cast<std::uint32_t>(access.score()));
    stats.set_last_time(access.time());
    // Started last, when the level, the score and the start statistics are complete.
    game.start();
    return false;
}

void SimpleGameCreator::build(logic::GameAccess& a) {
    // Comes first because it refuses a sub-level without a playfield size; the mission, the
    // platform and the ways are then not touched.
    build_level(a);
    const core::SubLevelDescriptor& sub_level = desktop_->current_sub_level();
    const core::SubLevelSettings& settings = sub_level.settings();
    const core::SubLevelGraphics& graphics = sub_level.graphics();
    a.set_mission(std::make_shared<logic::Mission>(settings.num_balls_for_complete_level()));
    const auto shift = background_shift();
    a.set_platform_limits(graphics.platform_position_y() + static_cast<float>(shift.y), graphics.platform_limit_left(),
                          graphics.platform_limit_right());
    std::vector<logic::BonusProbability> chances;
    for (const auto& [kind, probability] : settings.bonus_probabilities()) chances.push_back({kind, probability});
    a.set_bonus_probabilities(chances);
    set_ways(a);
}

void SimpleGameCreator::set_ways(logic::GameAccess& a) {
    const core::SubLevelGraphics& graphics = desktop_->current_sub_level().graphics();
    const auto shift = background_shift();
    // Each way gets the same scale and shift as the contour below, and the shift is the one used
    // for the level's sprites, so that paths and picture line up.
    for (const logic::WayDesc& desc : read_way_file(desktop_->data_path(graphics.way_file())))
        a.add_way(std::make_shared<logic::Way>(placed(desc, shift)));
    a.set_contour(std::make_shared<logic::Way>(placed(read_contour_file(desktop_->data_path(graphics.contour_file())), shift)));
}

void SimpleGameCreator::build_level(logic::GameAccess& a) {
    // The callbacks capture this reference and not the creator, so it is the desktop that must
    // live as long as the game may call them.
    GameDesktopHost& d = *desktop_;
    const core::SubLevelDescriptor& sub_level = d.current_sub_level();
    const core::SubLevelSettings& settings = sub_level.settings();
    const core::SubLevelGraphics& graphics = sub_level.graphics();
    // Checked before the first callback or sprite is set, so a refused sub-level leaves nothing
    // half built by this function.
    check_playfield_size(sub_level);

    a.set_object_added_callback([&d](const std::shared_ptr<logic::Obj>& o) { d.on_object_added(o); });
    a.set_object_changed_callback([&d](logic::Obj* o) { d.on_object_changed(o); });
    a.set_object_removed_callback([&d](const std::weak_ptr<logic::Obj>& o) { d.on_object_removed(o); });
    a.set_action_callback([&d](const std::shared_ptr<logic::GameAction>& action) { d.on_game_action(action); });
    a.set_cursor_callback([&d] { return d.cursor_position(); });

    const std::string& background = graphics.background_image();
    // An empty name is passed on as it is; with the folder in front it would no longer be empty
    // but name a folder.
    d.set_background(background.empty() ? background : std::string(tuning::kBackgroundsFolder) + background);
    // Counts down from the last sprite to the first, which fixes the order in which they are
    // added. The test comes before the decrement takes effect in the body: 3 sprites give 2, 1, 0,
    // and a count of 0 skips the loop although i is unsigned. Frame sprites get no shift and are
    // not keyed.
    for (unsigned i = graphics.frame_sprite_count(); i-- > 0;) d.add_sprite(placement(graphics.frame_sprite(i), {}, false));
    const auto shift = background_shift();
    for (unsigned i = graphics.sprite_count(); i-- > 0;) d.add_sprite(placement(graphics.sprite(i), shift, true));
    for (unsigned i = graphics.animated_sprite_count(); i-- > 0;) d.add_animated_sprite(shifted(graphics.animated_sprite(i), shift));
    // Sized in advance so that each pair can be stored at its own index although the loop runs
    // backwards. Teleport events name a portal by index, so the order must match the level data.
    std::vector<core::SubLevelPortalDescriptor> portals(graphics.portal_count());
    for (unsigned i = graphics.portal_count(); i-- > 0;) {
        const auto& p = graphics.portal_descriptor(i);
        // Both ends of the pair move by the same shift as the sprites.
        portals[i] = core::SubLevelPortalDescriptor(shifted(p.first, shift), shifted(p.second, shift));
    }
    d.set_portals(std::move(portals));

    logic::GameLevelSettings level;
    level.storage = static_cast<unsigned>(settings.storage());
    level.bonus_range = {settings.num_balls_for_bonus().first, settings.num_balls_for_bonus().second};
    level.coin_range = {settings.num_balls_for_coin().first, settings.num_balls_for_coin().second};
    level.num_coins_for_life = settings.num_conis_for_life();
    level.time_block_shoot = settings.time_block_shoot();
    // Both sizes have passed the check at the top, so they are positive and finite here.
    level.desktop_lx = graphics.desktop_lx();
    level.desktop_ly = graphics.desktop_ly();
    a.set_level_settings(level);
    a.fill_colors(settings.colors());
    for (unsigned i = settings.ways_count(); i-- > 0;)
        a.set_way_settings(i, scaled_way_settings(settings.way(i), tuning::kDesignScale));
    const auto contour = settings.contour_speed();
    // The three numbers of the contour's speed become one Motion, scaled by the same factor as the
    // ways' speeds because the contour itself is scaled too.
    a.set_contour_speed(logic::Motion(contour.x, contour.y, contour.z) * tuning::kDesignScale);
}

}  // namespace tolva::orx::gui
