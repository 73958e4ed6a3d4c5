// The game played in its window, as the play tests share it: the road from the program's start to
// the first sub-level, as a new player walks it, the aiming player's hand on the pointer, and what
// a frame shows of the sub-level's background.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../tools/content/aiming_player.hpp"
#include "core/campaign_player.hpp"
#include "core/levels.hpp"
#include "core/profile.hpp"
#include "engine/graphics/image.hpp"
#include "engine/resources/image_file.hpp"
#include "game_window_fixture.hpp"
#include "gui/app/loading_screen.hpp"
#include "gui/app/logo_screen.hpp"
#include "gui/desktop/game_desktop.hpp"
#include "gui/screens/campaign_screen.hpp"
#include "gui/screens/continue_saved_game_screen.hpp"
#include "gui/screens/game_screen.hpp"
#include "gui/screens/help_screen.hpp"
#include "gui/screens/main_menu_screen.hpp"
#include "gui/screens/new_player_screen.hpp"
#include "gui/screens/select_game_mode_screen.hpp"
#include "logic/game.hpp"
#include "logic/platform.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/image_buttons.hpp"
#include "lyra/gui/image_text_push_button.hpp"

namespace play_sdl_test {

namespace gui = tolva::orx::gui;
namespace logic = tolva::orx::logic;

class PlayWindow : public GameWindowTest {
protected:
    // Clicks the middle of a control, as a player aims at a button.
    void click_control(const tolva::lyra::Control* control) {
        ASSERT_NE(control, nullptr);
        const auto at = control->absolute_position();
        const auto size = control->dimensions();
        click(static_cast<float>(at.x + size.width / 2), static_cast<float>(at.y + size.height / 2));
    }
    void type(const std::string& text) {
        for (char c : text) {
            const char one[2] = {c, 0};
            push(sdl_test::text_input(window_id(), one));
        }
    }

    // From the start of the program to the first sub-level's game screen, as a new player named
    // `name`: each screen on top is answered as a player answers it, then some passes are left for
    // the answer to take effect.
    gui::GameScreen* walk_to_first_sub_level(const std::string& name) {
        int quiet = 0;
        bool named = false;
        std::set<std::string> seen;
        const bool reached = run_until([&] {
            if (auto* game = top<gui::GameScreen>()) return game->desktop() != nullptr;
            if (!screens().controller_started() || quiet-- > 0) return false;
            quiet = 12;
            if (gui::logo_screen_exists() && screens().top_screen() != nullptr &&
                top<gui::LoadingScreen>() == nullptr) {
                seen.insert("logos");
                click(400, 300);  // a click ends the logos
            } else if (auto* naming = top<gui::NewPlayerScreen>()) {
                seen.insert("new player");
                if (!named) type(name);
                named = true;
                click_control(naming->ok_button());
            } else if (auto* menu = top<gui::MainMenuScreen>()) {
                seen.insert("main menu");
                click_control(menu->play_button());
            } else if (auto* mode = top<gui::SelectGameModeScreen>()) {
                seen.insert("game mode");
                click_control(mode->campaign_button());
            } else if (auto* offer = top<gui::ContinueSavedGameScreen>()) {
                click_control(offer->new_game_button());
            } else if (auto* map = top<gui::CampaignScreen>()) {
                seen.insert("campaign");
                EXPECT_EQ(map->selected_stage(), tolva::orx::core::Stage(0, 0));
                click_control(map->start_button());
            } else if (auto* help = top<gui::HelpScreen>()) {
                seen.insert("help");
                click_control(help->ok_button());
            }
            return false;
        }, 120);
        std::string walked;
        for (const std::string& s : seen) walked += s + "; ";
        EXPECT_TRUE(reached) << "the game screen was not reached; screens answered: " << walked << boxes_shown();
        for (const char* expected : {"main menu", "new player", "campaign"}) {
            EXPECT_EQ(seen.count(expected), 1u) << "the road did not pass the " << expected << " screen";
        }
        return reached ? top<gui::GameScreen>() : nullptr;
    }

    // The aiming player's hand: a shot where it says, then a wait until the game has taken that
    // shot (the shooter reloads) or a second has passed.
    struct Aim {
        float fired_at = -1;
        int waiting = 0;
        int shots = 0;
    };
    void aim_and_shoot(const logic::Game& game, Aim& aim) {
        if (aim.fired_at >= 0 && game.platform()->next_shot_time() <= aim.fired_at && ++aim.waiting < 25) return;
        aim.fired_at = -1;
        aim.waiting = 0;
        if (const std::optional<content_test::Shot> shot = content_test::choose_shot(game)) {
            aim.fired_at = game.time();
            click(shot->x, std::clamp(shot->aim.y, 60.0f, 540.0f));
            ++aim.shots;
        }
    }

    tolva::orx::core::CampaignPlayer& player() const {
        return *factory().session()->current_profile()->property<tolva::orx::core::CampaignPlayer>();
    }

    // How much of the sub-level's background picture (top-left corner at 14, 10 on the playfield)
    // a frame shows, perhaps dimmed under a dialog: the median brightness ratio of the frame to
    // the picture over sampled points, and the share of points that match the picture scaled by it.
    struct BackgroundSeen {
        double share = 0;
        double dimming = 0;
    };
    BackgroundSeen background_seen(const Screenshot& taken) const {
        const std::string file = "data/gui/backgrounds/" +
                                 factory().session()->levels().get(0).get(0).graphics().background_image();
        std::unique_ptr<ImageLib::Image> background(ImageLib::LoadImageFile(file, false));
        if (!background || taken.empty()) return {};
        const auto channel = [](std::uint32_t rgb, int shift) { return static_cast<double>((rgb >> shift) & 0xFF); };
        const auto brightness = [&](std::uint32_t rgb) { return channel(rgb, 16) + channel(rgb, 8) + channel(rgb, 0); };
        std::vector<std::pair<std::uint32_t, std::uint32_t>> points;  // (picture, frame)
        for (int y = 20; y < 580; y += 16) {
            for (int x = 24; x < 780; x += 16) {
                const int bx = x - 14, by = y - 10;
                if (bx >= background->GetWidth() || by >= background->mHeight) continue;
                const std::uint32_t wanted = background->GetBits()[by * background->GetWidth() + bx] & 0xFFFFFF;
                if (brightness(wanted) > 60) points.emplace_back(wanted, taken.logical_rgb(x, y));
            }
        }
        if (points.empty()) return {};
        std::vector<double> ratios;
        for (const auto& [wanted, got] : points) ratios.push_back(brightness(got) / brightness(wanted));
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        const double m = ratios[ratios.size() / 2];
        int matching = 0;
        for (const auto& [wanted, got] : points) {
            bool close = true;
            for (int shift = 0; shift < 24; shift += 8) close = close && std::abs(channel(got, shift) - m * channel(wanted, shift)) <= 12;
            matching += close ? 1 : 0;
        }
        return {static_cast<double>(matching) / static_cast<double>(points.size()), m};
    }
    static std::size_t colours(const Screenshot& taken) {
        return std::set<std::uint32_t>(taken.pixels.begin(), taken.pixels.end()).size();
    }
};

}  // namespace play_sdl_test
