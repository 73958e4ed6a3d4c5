// How the view fills a game: a creator builds it through an access record that forwards each
// setting to the game. The record owns nothing and lives only during the build.
#pragma once

#include <memory>
#include <vector>

#include "logic/game.hpp"

namespace tolva::orx::logic {

class GameAccess {
public:
    explicit GameAccess(Game& game) : game_(&game) {}

    void fill_colors(std::vector<int> colors) { game_->set_level_colors(std::move(colors)); }
    void set_bonus_probabilities(const std::vector<BonusProbability>& pairs) { game_->set_bonus_probabilities(pairs); }
    void add_way(std::shared_ptr<Way> way) { game_->add_way(std::move(way)); }
    void set_contour(std::shared_ptr<Way> way) { game_->set_contour(std::move(way)); }
    void set_level_settings(const GameLevelSettings& s) { game_->set_level_settings(s); }
    void set_mission(std::shared_ptr<Mission> mission) { game_->set_mission(std::move(mission)); }
    void set_object_added_callback(Game::ObjectAdded f) { game_->set_object_added_callback(std::move(f)); }
    void set_object_changed_callback(Game::ObjectChanged f) { game_->set_object_changed_callback(std::move(f)); }
    void set_object_removed_callback(Game::ObjectRemoved f) { game_->set_object_removed_callback(std::move(f)); }
    void set_action_callback(Game::ActionPosted f) { game_->set_action_callback(std::move(f)); }
    void set_cursor_callback(Game::CursorPosition f) { game_->set_cursor_callback(std::move(f)); }
    void set_contour_speed(const Motion& speed) { game_->set_contour_speed(speed); }
    void set_way_settings(unsigned int index, const WaySettings& s) { game_->set_way_settings(index, s); }
    void set_stats(const GameStats& stats) { game_->set_stats(stats); }
    void set_score(int score) { game_->set_score(score); }
    int coins() const { return game_->coins(); }
    int score() const { return game_->score(); }
    float time() const { return game_->time(); }
    void set_platform_limits(float y, float min_x, float max_x) { game_->set_platform_limits(y, min_x, max_x); }

private:
    Game* game_;
};

class GameCreator {
public:
    virtual ~GameCreator() = default;
    // Fills the game, then checks that what was given makes a playable sub-level: a bad sub-level
    // is a readable error here, not a crash in play.
    void create(GameAccess& access, Game& game) {
        build(access);
        game.check_playable();
    }

protected:
    virtual void build(GameAccess& access) = 0;
};

}  // namespace tolva::orx::logic
