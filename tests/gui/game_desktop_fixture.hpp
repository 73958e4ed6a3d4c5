// A game desktop over a small level catalogue: two levels (two sub-levels, then one) of the test
// sub-level, a player logged on, a test skin with the HUD's pictures and box fonts, and the game
// screen system with a controller that hands out the test's session.
#pragma once

#include <filesystem>
#include <functional>
#include <tuple>
#include <map>
#include <memory>
#include <string>

#include "core/campaign_player.hpp"
#include "core/profiles.hpp"
#include "core/session.hpp"
#include "engine/resources/image_file.hpp"
#include "gui/data_path.hpp"
#include "gui/game_desktop.hpp"
#include "gui/game_desktop_hud.hpp"
#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"
#include "lyra/config_store.hpp"
#include "renderer_fixture.hpp"
#include "test_sub_level.hpp"

namespace gui_test {

// The key map as the nested XML the catalogue reader takes: "a/b/@c" = v becomes <a><b c="v"/></a>.
inline std::string key_map_xml(const std::map<std::string, std::string>& keys) {
    struct Node {
        std::map<std::string, std::string> attributes;
        std::map<std::string, Node> children;
    };
    Node root;
    for (const auto& [key, value] : keys) {
        const std::size_t at = key.find("/@");
        Node* node = &root;
        std::string path = key.substr(0, at);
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

inline void write_png(const std::filesystem::path& path, int width, int height, std::uint32_t argb) {
    std::filesystem::create_directories(path.parent_path());
    ImageLib::Image image(width, height);
    image.mBits.assign(static_cast<std::size_t>(width) * height, argb);
    ASSERT_TRUE(ImageLib::WritePNG(path.string(), image)) << ImageLib::GetLastError();
}

// Hands out the test's session; starts nothing.
class TestController final : public tolva::orx::gui::SessionControllerBase {
public:
    TestController(tolva::orx::gui::ScreenSystem* system, tolva::orx::core::Profiles& profiles,
                   tolva::orx::core::Session* session)
        : SessionControllerBase(system, profiles) {
        set_session(session);
    }
    ~TestController() override { destroy_screens(); }
    void start() override {}
    void update() override {}
};

class DesktopTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        for (const char* key : {"debug/@draw_stats", "debug/@draw_ways", "debug/@draw_medals_stats", "debug/@draw_bonus_name",
                                "debug/@draw_medal_name"})
            tolva::lyra::config_set_bool(tolva::lyra::app_config(), key, false);
        tolva::lyra::app_config().read_all_values();
        write_catalogue();
        add_pictures();
        profiles = std::make_unique<tolva::orx::core::Profiles>();
        profiles->set_file("profiles.dat");
        session = std::make_unique<tolva::orx::core::SingleSession>(*profiles);
        auto profile = std::make_shared<tolva::orx::core::Profile>("Ann");
        profiles->add(profile);
        session->set_current_profile(profile);
        system = std::make_unique<tolva::orx::gui::ScreenSystem>(&manager, &resources, *profiles, nullptr);
        auto controller = std::make_shared<TestController>(system.get(), *profiles, session.get());
        system->set_controller(controller);
        root = std::make_unique<tolva::lyra::Control>("");
        root->set_dimensions({800, 600});
        desktop = std::make_unique<tolva::orx::gui::GameDesktop>(root.get(), system.get(), controller.get());
        desktop->set_dimensions({800, 600});
    }
    void TearDown() override {
        desktop.reset();
        root.reset();
        system.reset();
        session.reset();
        profiles.reset();
        for (const char* key : {"debug/@draw_stats", "debug/@draw_ways", "debug/@draw_medals_stats", "debug/@draw_bonus_name",
                                "debug/@draw_medal_name"})
            tolva::lyra::config_set_bool(tolva::lyra::app_config(), key, true);
        tolva::lyra::app_config().read_all_values();
        RendererTest::TearDown();
    }

    std::string skin_nodes() const override {
        const std::string font = "<font id=\"hud\"/>";
        return std::string("<game><background_shift offset=\"14,10\"/>") +
               "<text_colors bonus=\"255,255,0\" debug=\"255,255,255\"/>"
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
    std::string skin_texts() const override {
        return "<bonus_word>ZARVOK</bonus_word><game><interface><stage>Stage %stage%</stage></interface></game>";
    }

    // A test may play other ways with other settings.
    virtual std::vector<tolva::orx::logic::WayDesc> level_ways() const { return test_ways(); }
    virtual void tune_settings(std::map<std::string, std::string>&) const {}

    void write_catalogue() {
        using test_support::write_file;
        std::map<std::string, std::string> settings = test_settings().values();
        settings["sub-level/@graphics_settings"] = "g.xml";
        tune_settings(settings);
        for (const auto& [folder, id, count] : {std::tuple<std::string, std::string, int>{"level1", "1", 2}, {"level2", "2", 1}}) {
            std::string attributes;
            for (int n = 0; n < count; ++n) {
                const std::string file = "s" + std::to_string(n) + ".xml";
                attributes += " sub-level" + std::to_string(n) + "-file=\"" + file + "\"";
                settings["sub-level/@id"] = id + "-" + std::to_string(n + 1);
                write_file("data/levels-xml/" + folder + "/" + file, key_map_xml(settings));
            }
            write_file("data/levels-xml/" + folder + "/level_description.xml",
                       "<file><level id=\"" + id + "\"><sub-levels" + attributes + "></sub-levels></level></file>");
        }
        std::map<std::string, std::string> graphics = test_graphics().values();
        graphics.erase("sub-level/animated_sprites/sprite0/@id");
        graphics.erase("sub-level/animated_sprites/sprite0/@position");
        for (auto it = graphics.begin(); it != graphics.end();) {
            it = it->first.rfind("sub-level/portals", 0) == 0 ? graphics.erase(it) : std::next(it);
        }
        write_file("data/levels-xml/GraphicsSettings/g.xml", key_map_xml(graphics));
        write_file("data/levels-xml/GraphicsSettings/frame.xml",
                   "<file><sub-level><sprites><sprite0 id=\"frame.png\" position=\"0,0\" level=\"9\"/></sprites></sub-level></file>");
        tolva::orx::set_data_path("data");
        std::filesystem::create_directories("data/ways");
        ASSERT_TRUE(tolva::orx::gui::write_way_file("data/ways/test.way", level_ways()));
        ASSERT_TRUE(tolva::orx::gui::write_contour_file("data/ways/test.contour", test_contour()));
        write_png("data/Gui/Backgrounds/back.png", 772, 580, 0xFF203040u);
        write_png("data/Gui/Sprites/tree.png", 20, 30, 0xFF206020u);
        write_png("data/Gui/Sprites/frame.png", 800, 10, 0xFF604020u);
    }

    void add_pictures() {
        resources.add_font("hud", new BoxFont(nullptr, 20));
        resources.add_font("BonusName", new BoxFont(nullptr, 20));
        resources.add_font("DebugFont", new BoxFont(nullptr, 12));
        resources.add_picture("menu/game/interface/life-image", 20, 20, 0xFFFF0000u);
        resources.add_picture("menu/game/interface/coin-image", 16, 16, 0xFFFFFF00u);
        resources.add_picture("menu/game/interface/level-progress", 250, 6, 0xFF00FF00u);
        for (const char* colour : {"red", "green", "blue"}) {
            resources.add_picture(std::string("ball-") + colour, 16, 16,
                                  colour == std::string("red") ? 0xFFE02020u : colour == std::string("green") ? 0xFF20E020u : 0xFF2020E0u);
        }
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
        resources.add_font("Points", new BoxFont(nullptr, 16));
        resources.add_font("level_complete_effect_points", new BoxFont(nullptr, 16));
        for (std::string name : {"consuming_red", "consuming_green", "consuming_blue", "consuming_white", "consuming_wild",
                                 "catch_bonus_star_small", "catch_bonus_star_big", "intensify", "complete_effect_start",
                                 "ballfree_hit", "bomb_intensive", "sequences_connection", "lightning_effect",
                                 "lightning_intensive_effect", "shoot", "explosion_center_star", "intensify_effect",
                                 "roll_in_center_star", "aiming_hit_intensive", "effect_level_complete", "effect_medal",
                                 "effect_head_and_tail_destroing_star0", "effect_head_and_tail_destroing_star1",
                                 "effect_level_complete_explosion_star0", "effect_level_complete_explosion_star1",
                                 "explosion_star0", "explosion_star1", "roll_in_star0", "roll_in_star1"})
            resources.add_picture(name, 8, 8, 0xFFFFE080u);
        // Everything else the object renderers may ask for: small grey stand-ins.
        for (std::string name : {"door", "lift", "jewel", "coin", "wild_ball", "slowing", "go_back", "stop", "bomb", "lightning",
                                 "pull_in", "intensifier", "progress", "aiming_hit", "sequence_acceleration", "colorbomb",
                                 "ball-bomb", "ball-lightning", "ball-yellow", "ball-black", "ball-grey", "ball-purple",
                                 "ball-white", "ball-wild", "wild_ball_stars", "platform_ball_bomb", "platform_ball_lightning"}) {
            if (resources.GetImageMap().count(name) != 0) continue;
            resources.add_picture(name, 12, 12, 0xFF909090u);
            resources.add_picture(name + "_shadow", 12, 12, 0x80101010u);
            resources.add_picture(name + "_glowing", 12, 12, 0xFF9090F0u);
        }
    }

    tolva::orx::core::CampaignPlayer& player() {
        return *session->current_profile()->property<tolva::orx::core::CampaignPlayer>();
    }

    std::unique_ptr<tolva::orx::core::Profiles> profiles;
    std::unique_ptr<tolva::orx::core::SingleSession> session;
    std::unique_ptr<tolva::orx::gui::ScreenSystem> system;
    std::unique_ptr<tolva::lyra::Control> root;
    std::unique_ptr<tolva::orx::gui::GameDesktop> desktop;
};

}  // namespace gui_test
