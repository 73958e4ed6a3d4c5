// The game desktop's scene without any test framework, shared by the desktop tests and the frame
// benchmark: the skin of the HUD and the object renderers with stand-in pictures and box fonts, a
// level catalogue written from key maps (two levels of two and one sub-levels), and the objects
// around a desktop (profiles, a logged-on player, the game screen system and a controller that
// hands out the session).
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../lyra/gui/gui_test_support.hpp"
#include "core/campaign_player.hpp"
#include "core/profiles.hpp"
#include "core/session.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "gui/desktop/game_action_host.hpp"
#include "gui/desktop/game_desktop.hpp"
#include "gui/desktop/game_desktop_hud.hpp"
#include "gui/desktop/way_files.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/render/effect_builders.hpp"
#include "gui/support/data_path.hpp"
#include "logic/ball.hpp"
#include "logic/game.hpp"
#include "logic/platform.hpp"
#include "lyra/resource_manager.hpp"

namespace playfield_scene {

using Keys = std::map<std::string, std::string>;

// The key map as the nested XML the catalogue reader takes: "a/b/@c" = v becomes <a><b c="v"/></a>.
inline std::string key_map_xml(const Keys& keys) {
    struct Node {
        std::map<std::string, std::string> attributes;
        std::map<std::string, Node> children;
    };
    Node root;
    for (const auto& [key, value] : keys) {
        const std::size_t at = key.find("/@");
        Node* node = &root;
        const std::string path = key.substr(0, at);
        for (std::size_t from = 0; from <= path.size();) {
            const std::size_t slash = std::min(path.find('/', from), path.size());
            node = &node->children[path.substr(from, slash - from)];
            from = slash + 1;
        }
        node->attributes[key.substr(at + 2)] = value;
    }
    std::function<std::string(const std::string&, const Node&)> write = [&](const std::string& name, const Node& n) {
        std::string out = "<" + name;
        for (const auto& [a, v] : n.attributes) out += " " + a + "=\"" + v + "\"";
        out += ">";
        for (const auto& [child, c] : n.children) out += write(child, c);
        return out + "</" + name + ">";
    };
    return write("file", root);
}

inline bool write_text(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

inline bool write_png(const std::filesystem::path& path, int width, int height, std::uint32_t argb) {
    std::filesystem::create_directories(path.parent_path());
    ImageLib::Image image(width, height);
    image.mBits.assign(static_cast<std::size_t>(width) * height, argb);
    return ImageLib::WritePNG(path.string(), image);
}

inline tolva::orx::logic::WayDesc way_along(const std::vector<tolva::orx::logic::Point>& points) {
    tolva::orx::logic::WayDesc d;
    for (const auto& p : points) d.points.push_back({p.x, p.y, 0, true, -1});
    d.entry_mark = {0, points.front()};
    d.end_mark = {static_cast<int>(points.size()) - 2, points.back()};
    d.third_mark = {-1, {0, 0}};
    return d;
}

// In the current folder: two levels ("1" with two sub-levels, "2" with one), each sub-level of the
// settings given (its id "level-n" added), the graphics settings with a frame file, the way and
// contour files and the background and sprite pictures. False when a file could not be written.
inline bool write_catalogue(Keys settings, const Keys& graphics, const std::vector<tolva::orx::logic::WayDesc>& ways,
                            const tolva::orx::logic::WayDesc& contour) {
    bool ok = true;
    settings["sub-level/@graphics_settings"] = "g.xml";
    for (const auto& [folder, id, count] : {std::tuple<std::string, std::string, int>{"level1", "1", 2}, {"level2", "2", 1}}) {
        std::string attributes;
        for (int n = 0; n < count; ++n) {
            const std::string file = "s" + std::to_string(n) + ".xml";
            attributes += " sub-level" + std::to_string(n) + "-file=\"" + file + "\"";
            settings["sub-level/@id"] = id + "-" + std::to_string(n + 1);
            ok = write_text("data/levels-xml/" + folder + "/" + file, key_map_xml(settings)) && ok;
        }
        ok = write_text("data/levels-xml/" + folder + "/level_description.xml",
                        "<file><level id=\"" + id + "\"><sub-levels" + attributes + "></sub-levels></level></file>") && ok;
    }
    ok = write_text("data/levels-xml/GraphicsSettings/g.xml", key_map_xml(graphics)) && ok;
    ok = write_text("data/levels-xml/GraphicsSettings/frame.xml",
                    "<file><sub-level><sprites><sprite0 id=\"frame.png\" position=\"0,0\" level=\"9\"/></sprites></sub-level></file>") &&
         ok;
    tolva::orx::set_data_path("data");
    std::filesystem::create_directories("data/ways");
    ok = tolva::orx::gui::write_way_file("data/ways/test.way", ways) && ok;
    ok = tolva::orx::gui::write_contour_file("data/ways/test.contour", contour) && ok;
    ok = write_png("data/Gui/Backgrounds/back.png", 772, 580, 0xFF203040u) && ok;
    ok = write_png("data/Gui/Sprites/tree.png", 20, 30, 0xFF206020u) && ok;
    ok = write_png("data/Gui/Sprites/frame.png", 800, 10, 0xFF604020u) && ok;
    return ok;
}

// The frame sub-level: five hairpins across the field (a row to the left, one back to the right),
// chains of sixty balls rolling out fast, so that some three hundred balls fill the field.
inline std::vector<tolva::orx::logic::WayDesc> frame_ways() {
    std::vector<tolva::orx::logic::WayDesc> ways;
    for (int i = 0; i < 5; ++i) {
        const float y = 70.0f + 110.0f * static_cast<float>(i);
        ways.push_back(way_along({{1000, y}, {20, y}, {20, y + 50}, {1000, y + 50}, {1010, y + 80}}));
    }
    return ways;
}
inline tolva::orx::logic::WayDesc frame_contour() { return way_along({{128, 640}, {896, 640}}); }

inline Keys frame_settings() {
    const std::string s = "sub-level/settings/";
    Keys keys{{s + "@storage", "3"}, {s + "@num_balls_for_bonus_min", "4"}, {s + "@num_balls_for_bonus_max", "8"},
              {s + "@num_balls_for_coin_min", "6"}, {s + "@num_balls_for_coin_max", "9"}, {s + "@num_conis_for_life", "5"},
              {s + "@num_balls_for_complete_level", "2000"}, {s + "@time_block_shoot", "0.5"},
              {s + "sequence/@colors", "red;green;blue"}, {s + "bonus-manager/probability/@coin", "1"},
              {s + "contour_settings/@speed", "0;64;256"}, {s + "@num_ways", "5"}};
    for (int i = 0; i < 5; ++i) {
        const std::string w = s + "way" + std::to_string(i) + "_settings/";
        const std::string q = w + "speeds_sequences/";
        const Keys way{{w + "@sequences_size", "60"}, {w + "@sequences_uniformity", "2"}, {w + "@sequences_dtime", "8"},
                       {w + "@path_roll_out", "1400"}, {w + "@path_for_next_sequence", "128"}, {q + "@roll_out_braking", "-256"},
                       {q + "@speed_roll_out", "900;900;900"}, {q + "@speed_roll_in", "0;384;512"},
                       {q + "@speed_forward", "0;32;256"}, {q + "@speed_backward", "0;64;-256"},
                       {q + "@speed_go_back", "0;64;-320"}, {q + "@speed_bonus_slowing", "0;16;256"},
                       {q + "@speed_bonus_go_back", "0;64;-384"}, {q + "@speed_zarvok_region", "0;128;256"}};
        keys.insert(way.begin(), way.end());
    }
    return keys;
}

inline Keys frame_graphics() {
    return Keys{{"sub-level/settings/@background-image", "back.png"}, {"sub-level/settings/@desktop_lx", "800"},
                {"sub-level/settings/@desktop_ly", "600"}, {"sub-level/settings/way/@file", "ways/test.way"},
                {"sub-level/settings/contour/@file", "ways/test.contour"}, {"sub-level/settings/frame/@file", "frame.xml"},
                {"sub-level/settings/platform/@position_y", "540"}, {"sub-level/settings/platform/@limit_left", "50"},
                {"sub-level/settings/platform/@limit_right", "750"}, {"sub-level/sprites/sprite0/@id", "tree.png"},
                {"sub-level/sprites/sprite0/@position", "30,40"}, {"sub-level/sprites/sprite0/@level", "2"}};
}

// The skin's nodes below <menu> and its language texts.
inline std::string skin_nodes() {
    const std::string font = "<font id=\"hud\"/>";
    return std::string("<game><background_shift offset=\"14,10\"/>") +
           "<text_colors bonus=\"255,255,0\" bonus_catch=\"255,255,0\" debug=\"255,255,255\"/>"
           "<interface position=\"0,0\" dimensions=\"800,40\">"
           "<stage position=\"400,5\" color=\"255,255,255\">" + font + "</stage>"
           "<life-image position=\"10,5\"/><lives position=\"40,5\" color=\"255,0,0\">" + font + "</lives>"
           "<score position=\"200,5\" color=\"0,255,0\">" + font + "</score>"
           "<coin-image position=\"600,5\"/><coins position=\"620,5\" color=\"255,255,0\">" + font + "</coins>"
           "<level-progress position=\"500,30\"/>"
           "<word position=\"100,30\"><font id=\"hud\"/><active-color color=\"255,255,255\"/>"
           "<inactive-color color=\"80,80,80\"/></word>"
           "<menu position=\"740,5\" dimensions=\"50,20\"/>"
           "</interface>"
           "<ball_shadow offset=\"2,3\"/><platform_shadow offset=\"0,4\"/>"
           "<platform_lightnings num_lightnings=\"1\" dtime_min=\"0.5\" dtime_max=\"1\">"
           "<lightning0 time=\"0.2\" offset=\"5,0\"/></platform_lightnings>"
           "</game>";
}
inline std::string skin_texts() {
    return "<bonus_word>ZARVOK</bonus_word><game><interface><stage>Stage %stage%</stage></interface></game>";
}

// The pictures and fonts the HUD, the object renderers and the effects ask the skin for. Resources
// is a resource manager with add_picture(id, width, height, argb) and add_font(id, font).
template <class Resources>
void add_pictures(Resources& resources) {
    using gui_test::BoxFont;
    for (const char* id : {"hud", "BonusName", "Points", "level_complete_effect_points"}) resources.add_font(id, new BoxFont(nullptr, 20));
    resources.add_font("DebugFont", new BoxFont(nullptr, 12));
    resources.add_picture("menu/game/interface/life-image", 20, 20, 0xFFFF0000u);
    resources.add_picture("menu/game/interface/coin-image", 16, 16, 0xFFFFFF00u);
    resources.add_picture("menu/game/interface/level-progress", 250, 6, 0xFF00FF00u);
    resources.add_picture("ball-red", 16, 16, 0xFFE02020u);
    resources.add_picture("ball-green", 16, 16, 0xFF20E020u);
    resources.add_picture("ball-blue", 16, 16, 0xFF2020E0u);
    resources.add_picture("ball_shadow", 16, 16, 0x80101010u);
    resources.add_picture("ball_glowing_active", 8, 8, 0xFF000080u);
    resources.add_picture("ball_glowing_passive", 8, 8, 0xFF008080u);
    resources.add_picture("platform", 60, 16, 0xFF808080u);
    resources.add_picture("platform_shadow", 60, 16, 0x80101010u);
    resources.add_picture("platform_lightning0", 8, 4, 0xFFFFFFFFu)->mCelCols = 2;
    resources.add_picture("zarvok_head", 24, 24, 0xFFA0A000u);
    resources.add_picture("zarvok_tail", 24, 24, 0xFF606000u);
    for (const char* name : {"platform_ball_red", "platform_ball_green", "platform_ball_blue", "platform_ball_aiming_hit",
                             "ball-aiming_hit"})
        resources.add_picture(name, 16, 16, 0xFFC0C0C0u);
    // The stars of the effects.
    for (const char* name : {"consuming_red", "consuming_green", "consuming_blue", "consuming_white", "consuming_wild",
                             "catch_bonus_star_small", "catch_bonus_star_big", "intensify", "complete_effect_start",
                             "ballfree_hit", "bomb_intensive", "sequences_connection", "lightning_effect",
                             "lightning_intensive_effect", "shoot", "explosion_center_star", "intensify_effect",
                             "roll_in_center_star", "aiming_hit_intensive", "effect_level_complete", "effect_medal",
                             "effect_head_and_tail_destroing_star0", "effect_head_and_tail_destroing_star1",
                             "effect_level_complete_explosion_star0", "effect_level_complete_explosion_star1",
                             "explosion_star0", "explosion_star1", "roll_in_star0", "roll_in_star1"})
        resources.add_picture(name, 8, 8, 0xFFFFE080u);
    // Everything else the object renderers may ask for: small grey stand-ins with shadows and glows.
    for (std::string name : {"door", "lift", "jewel", "coin", "wild_ball", "slowing", "go_back", "stop", "bomb", "lightning",
                             "pull_in", "intensifier", "progress", "aiming_hit", "sequence_acceleration", "colorbomb",
                             "ball-bomb", "ball-lightning", "ball-yellow", "ball-black", "ball-grey", "ball-purple",
                             "ball-white", "ball-wild", "wild_ball_stars", "platform_ball_bomb", "platform_ball_lightning"}) {
        resources.add_picture(name, 12, 12, 0xFF909090u);
        resources.add_picture(name + "_shadow", 12, 12, 0x80101010u);
        resources.add_picture(name + "_glowing", 12, 12, 0xFF9090F0u);
    }
}

// Hands out the scene's session; starts nothing.
class Controller final : public tolva::orx::gui::SessionControllerBase {
public:
    Controller(tolva::orx::gui::ScreenSystem* system, tolva::orx::core::Profiles& profiles, tolva::orx::core::Session* session)
        : SessionControllerBase(system, profiles) {
        set_session(session);
    }
    ~Controller() override { destroy_screens(); }
    void start() override {}
    void update() override {}
};

// A desktop over the catalogue in the current folder, with the player "Ann" logged on.
class Scene {
public:
    Scene(Lyra::WidgetManager* widgets, tolva::lyra::ResourceManager* resources) {
        profiles = std::make_unique<tolva::orx::core::Profiles>();
        profiles->set_file("profiles.dat");
        session = std::make_unique<tolva::orx::core::SingleSession>(*profiles);
        auto profile = std::make_shared<tolva::orx::core::Profile>("Ann");
        profiles->add(profile);
        session->set_current_profile(profile);
        system = std::make_unique<tolva::orx::gui::ScreenSystem>(widgets, resources, *profiles, nullptr);
        auto made = std::make_shared<Controller>(system.get(), *profiles, session.get());
        controller = made.get();
        system->set_controller(std::move(made));
        root = std::make_unique<tolva::lyra::Control>("");
        root->set_dimensions({800, 600});
        desktop = std::make_unique<tolva::orx::gui::GameDesktop>(root.get(), system.get(), controller);
        desktop->set_dimensions({800, 600});
    }
    ~Scene() {
        desktop.reset();
        root.reset();
        system.reset();
        session.reset();
        profiles.reset();
    }

    tolva::orx::core::CampaignPlayer& player() {
        return *session->current_profile()->property<tolva::orx::core::CampaignPlayer>();
    }

    std::unique_ptr<tolva::orx::core::Profiles> profiles;
    std::unique_ptr<tolva::orx::core::SingleSession> session;
    std::unique_ptr<tolva::orx::gui::ScreenSystem> system;
    Controller* controller = nullptr;
    std::unique_ptr<tolva::lyra::Control> root;
    std::unique_ptr<tolva::orx::gui::GameDesktop> desktop;
};

// The frame the test pins and the benchmark times: the frame sub-level played for six seconds of
// game time from a fixed seed with a shot every half second, drawn every fifth step so the effects
// age as on screen; a bomb on the shooter and two bursts of stars are added near the end.
inline void play_frame(tolva::orx::gui::GameDesktop& desktop, Lyra::Graphics& graphics) {
    desktop.game().random().seed(12345);
    desktop.start_game();
    for (int step = 1; step <= 600; ++step) {
        if (step % 50 == 0) {
            desktop.game().move_platform(100.0f + static_cast<float>(step));
            desktop.game().shoot();
        }
        if (step == 580) {
            desktop.game().platform()->make_special_ball(tolva::orx::logic::ball_type::bomb);
            tolva::orx::gui::RendererHost* host = desktop.action_host().renderer_host();
            desktop.add_renderer(tolva::orx::gui::make_explosion_effect(host, {400.0f, 300.0f}, false));
            desktop.add_renderer(tolva::orx::gui::make_catch_bonus_effect(host, {200.0f, 480.0f}));
        }
        desktop.update();
        if (step % 5 == 0) desktop.draw(&graphics);
    }
    desktop.hud().draw(&graphics);
}

}  // namespace playfield_scene
