// What the game-event reaction tests share: a stand-in desktop over the real medal strip and
// renderer list, a test skin with star pictures, fonts, texts, medal norms and one sound file per
// game sound (each of its own level, so the headless sink tells which ones sound), and a session
// over a two-level catalogue with a logged-on player.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../lyra/sound_fixture.hpp"
#include "core/campaign_player.hpp"
#include "core/profiles.hpp"
#include "core/session.hpp"
#include "engine/sound/dsound_manager.hpp"
#include "gui/desktop/game_action_host.hpp"
#include "gui/desktop/game_actions.hpp"
#include "gui/medals/medals.hpp"
#include "gui/render/renderer_still.hpp"
#include "logic/game.hpp"
#include "lyra/config_store.hpp"
#include "lyra/sounds.hpp"
#include "renderer_fixture.hpp"

namespace gui_test {

namespace logic = tolva::orx::logic;
namespace action = tolva::orx::logic::action;
using logic::make_action;
using Medals = std::vector<std::pair<int, int>>;

// The game sounds the reactions play themselves; each sounds at its own power of two.
inline const std::vector<std::string>& reaction_sounds() {
    // A name's position decides its level, so the order matters: "ball_consuming" at 0 sounds at
    // 1, "bomb" at 7 sounds at 128 and the last, at 14, at 16384. All fifteen together add up to
    // 32767, the largest 16-bit sample, so a mix of different sounds still fits. A sixteenth name
    // would not.
    static const std::vector<std::string> names{
        "ball_consuming", "catch_bonus", "sequence_roll_in_complete", "lightning", "lightning_intensive",
        "intensify", "ballfree_hit", "bomb", "bomb_intensive", "sequences_connection", "shoot",
        "complete_effect", "complete_effect_start", "aiming_hit", "aiming_hit_intensive"};
    return names;
}

// Finds the level by the name's place in reaction_sounds(). An unknown name gives 0, which is the
// same as silence, so a misspelt name in an expectation looks like "no sound".
inline std::int16_t sound_level(const std::string& name) {
    const auto& names = reaction_sounds();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<std::int16_t>(1 << i);
    }
    return 0;
}

// One object plays the three host roles, so the reactions, the medal strip and the renderers all
// meet the same state. Calls that a test wants to check are appended to plain public vectors or
// counted, and the values the reactions ask for, such as time, mark and cursor, are plain public
// fields that a test sets directly.
class ReactionsDesktop : public tolva::orx::gui::GameActionHost,
                         public tolva::orx::gui::MedalStripHost,
                         public RendererTestDesktop {
public:
    // GameActionHost.
    tolva::orx::logic::Game& game() override { return *playing; }
    float elapsed_time() override { return time; }
    tolva::orx::gui::RendererHost* renderer_host() override { return this; }
    void activate_letter(int index) override { letters.push_back(index); }
    void clear_letters() override { ++letters_cleared; }
    tolva::orx::gui::MedalStrip& medal_strip() override { return strip; }
    void queue_bonus_name(const std::string& name) override { bonus_names.push_back(name); }
    tolva::orx::gui::RollingSoundState& rolling_sound() override { return rolling; }
    tolva::orx::gui::CompletionSoundState& completion_sound() override { return completion; }
    float time_mark() const override { return mark; }
    void set_time_mark(float game_time) override { mark = game_time; }
    void play_teleport(int portal) override { teleports.push_back(portal); }
    tolva::orx::gui::ScreenSystem* screen_system() override { return screens; }
    // Dereferences a pointer that starts null, as player() does, so the_session and the_player
    // must be set before an event whose reaction asks for them. ReactionsTest does so in SetUp; a
    // test that builds its own desktop has to do it itself.
    tolva::orx::core::Session& session() override { return *the_session; }
    tolva::orx::core::CampaignPlayer& player() override { return *the_player; }
    tolva::orx::core::Stage stage() const override { return played_stage; }
    tolva::orx::logic::Point cursor_position() override { return cursor; }

    // MedalStripHost: flights and resting medals are recorded; the strip's sounds are the desktop's.
    void add_flying_medal(int medal, int level, float, float) override { flights.push_back({medal, level}); }
    // Returns null and records nothing, so a test sees the medals through flights only.
    std::shared_ptr<tolva::orx::gui::RestingMedal> add_resting_medal(int, int, float, float) override {
        return nullptr;
    }
    // Holds only what the strip asks for. Sounds that the reactions play themselves go to the
    // sound manager and are measured with heard().
    void play_game_sound(const std::string& name) override { strip_sounds.push_back(name); }
    tolva::orx::core::CampaignPlayer* medal_player() override { return the_player; }

    tolva::orx::logic::Game logic{7};
    // Points into the same object by default. A test that swaps in another game changes what
    // game() returns, while the member named logic stays as it was.
    tolva::orx::logic::Game* playing = &logic;  // a test may hand it a built game
    tolva::orx::gui::MedalStrip strip{*this};
    tolva::orx::core::Session* the_session = nullptr;
    tolva::orx::core::CampaignPlayer* the_player = nullptr;
    tolva::orx::gui::ScreenSystem* screens = nullptr;
    tolva::orx::gui::RollingSoundState rolling;
    tolva::orx::gui::CompletionSoundState completion;
    // Separate from time: the play time booked at a restart is taken up to this mark, because the
    // game's own clock may already be back at 0 by then.
    float mark = 0.0f;
    tolva::orx::core::Stage played_stage{1, 1};
    tolva::orx::logic::Point cursor{320.0f, 240.0f};
    std::vector<int> letters;
    int letters_cleared = 0;
    std::vector<std::string> bonus_names;
    std::vector<int> teleports;
    std::vector<std::pair<int, int>> flights;
    std::vector<std::string> strip_sounds;
};

// Norms: chain 3;5;8, combo 2;4;6, creature series 2;3;4, completed sub-levels 1;2;3, bonus
// series 2;3;4, quick completion counts 1;2;3 within 60;120;180 seconds.
class ReactionsTest : public RendererTest {
protected:
    // The base goes first, since the resources and the application used below come from it. The
    // sound files are written before the sound manager is made, and the catalogue before the
    // session that is built over it.
    void SetUp() override {
        RendererTest::SetUp();
        tolva::lyra::app_config().read_all_values();  // the tunables at their defaults, as at start
        for (const char* name :
             {"consuming_red", "consuming_green", "consuming_white", "catch_bonus_star_small", "catch_bonus_star_big",
              "lightning_effect", "lightning_intensive_effect", "explosion_center_star", "explosion_star0",
              "explosion_star1", "intensify_effect", "roll_in_center_star", "roll_in_star0", "roll_in_star1",
              "effect_level_complete", "effect_level_complete_explosion_star0",
              "effect_level_complete_explosion_star1", "effect_head_and_tail_destroing_star0",
              "effect_head_and_tail_destroing_star1"}) {
            // The pictures share one size and colour, because the tests look at which renderers
            // appear and where, not at pixels.
            resources.add_picture(name, 4, 6, 0xFF204060u);
        }
        for (const char* font : {"Points", "BonusName", "level_complete_effect_points"}) {
            resources.add_font(font, new BoxFont(nullptr, 10));
        }
        std::filesystem::create_directories("data/sounds");
        for (const auto& name : reaction_sounds()) {
            // The path must match the one in skin_nodes(), which leaves out "data/" and the
            // extension: "bomb" is written to data/sounds/bomb.wav and named there as sounds/bomb.
            write("data/sounds/" + name + ".wav", lyra_test::make_level_wave(4410, sound_level(name)));
        }
        // The manager is given the address of the fixture's sink, so it must be gone before the
        // sink is. TearDown resets it while the members still exist.
        app->mSoundManager = std::make_unique<Lyra::DSoundManager>(&sink, false);

        write_catalogue();
        session = std::make_unique<tolva::orx::core::SingleSession>(profiles);
        session->set_current_profile(std::make_shared<tolva::orx::core::Profile>("Ann"));
        host.the_session = session.get();
        // The desktop keeps plain pointers; the session and its profile own the objects. A test
        // that changes the current profile has to set the_player again, or the reactions go on
        // writing to the earlier player.
        host.the_player = session->current_profile()->property<tolva::orx::core::CampaignPlayer>().get();
    }
    void TearDown() override {
        // Sounds are released while the manager still exists, then the manager goes, then the
        // session. The base comes last because it set up the application these steps work on. From
        // here on the desktop's session and player pointers must not be used.
        tolva::lyra::release_all_sounds();
        app->mSoundManager.reset();
        session.reset();
        RendererTest::TearDown();
    }

    // Each norm lists the thresholds of levels 0, 1 and 2. With the chain norm 3;5;8 a chain of 5
    // earns level 1. The quick completion norm pairs each count with a time limit: one within 60
    // seconds, two within 120, three within 180.
    std::string skin_nodes() const override {
        std::string sounds;
        for (const auto& name : reaction_sounds()) sounds += "<" + name + " path=\"sounds/" + name + "\"/>";
        return "<game><sounds>" + sounds +
               "</sounds><text_colors><white color=\"250,250,250\"/><red color=\"200,0,0\"/>"
               "<bonus_catch color=\"0,200,0\"/><level_complete_effect_points color=\"0,0,200\"/></text_colors>"
               "</game><trophy-room><medals>"
               "<chain><norm value=\"3;5;8\"/></chain><combo><norm value=\"2;4;6\"/></combo>"
               "<zarvoks_destroying_global><norm value=\"2;3;4\"/></zarvoks_destroying_global>"
               "<completing_sublevels><norm value=\"1;2;3\"/></completing_sublevels>"
               "<catching_bonuses><norm value=\"2;3;4\"/></catching_bonuses>"
               "<quick_complete_sublevels><norm value=\"1;2;3\" time=\"60;120;180\"/></quick_complete_sublevels>"
               "</medals></trophy-room>";
    }
    std::string skin_texts() const override {
        // Only the words stand here; the reactions add the numbers, so "Chain" becomes "Chain x5"
        // and "Speed" becomes "Speed +20".
        return "<points><chain>Chain</chain><combo>Combo</combo><indirect>Indirect</indirect>"
               "<sniper_shot>Sniper!</sniper_shot><high-speed>Speed</high-speed></points>"
               "<zarvok-back-home-word>Home</zarvok-back-home-word>";
    }

    // Two levels: "a" of two sub-levels and "b" of one, so the stage (1, 0) is the last one.
    void write_catalogue() {
        std::filesystem::create_directories("data/levels-xml/GraphicsSettings");
        write("data/levels-xml/GraphicsSettings/g.xml",
              "<file><sub-level><settings background-image=\"bg.jpg\"><frame file=\"frame.xml\"></frame>"
              "</settings></sub-level></file>");
        write("data/levels-xml/GraphicsSettings/frame.xml", "<file><sub-level></sub-level></file>");
        const std::pair<const char*, std::vector<const char*>> levels[] = {{"a", {"a0", "a1"}}, {"b", {"b0"}}};
        for (const auto& [id, subs] : levels) {
            const std::string folder = std::string("data/levels-xml/") + id;
            std::filesystem::create_directories(folder);
            std::string files;
            for (std::size_t i = 0; i < subs.size(); ++i) {
                const std::string file = "s" + std::to_string(i) + ".xml";
                // Builds one numbered attribute per sub-level. For "a" the result is
                // sub-level0-file="s0.xml" and sub-level1-file="s1.xml", so the attribute number
                // is the zero-based sub-level index and the files must be written under the same
                // names.
                files += " sub-level" + std::to_string(i) + "-file=\"" + file + "\"";
                write(folder + "/" + file, std::string("<file><sub-level id=\"") + subs[i] +
                                               "\" graphics_settings=\"g.xml\"><settings storage=\"5\"></settings>"
                                               "</sub-level></file>");
            }
            // Written after the inner loop, when the attribute list is complete. The level's id
            // gets an "L", so "aL" cannot be mistaken for the folder "a" or the sub-level "a0".
            write(folder + "/level_description.xml",
                  std::string("<file><level id=\"") + id + "L\"><sub-levels" + files + "></sub-levels></level></file>");
        }
    }

    // The sum of the levels of the sounds playing now; the sounds then run out.
    int heard() {
        // Old samples are dropped first, so only the 64 rendered next count. Each wave holds one
        // steady level and mixed sounds add up, so the highest sample is the sum: "bomb" with
        // "shoot" gives 128 + 1024 = 1152. Silence gives 0.
        sink.clear_captured();
        sink.render(64);
        int loudest = 0;
        for (std::int16_t s : sink.captured()) loudest = std::max(loudest, static_cast<int>(s));
        // Longer than the 4410 of each wave, so nothing is left to add to the next measurement. A
        // second call right after the first therefore hears 0.
        sink.render(10000);
        return loudest;
    }
    static int levels_of(const std::vector<std::string>& names) {
        int sum = 0;
        for (const auto& name : names) sum += sound_level(name);
        return sum;
    }

    // Hands the event straight to the reactions, without the game's callback. Tests that need the
    // game to post its own events install a callback instead.
    void react(const std::shared_ptr<tolva::orx::logic::GameAction>& action) {
        tolva::orx::gui::on_game_action(host, *action);
    }
    tolva::orx::core::CampaignPlayer& player() { return *host.the_player; }
    // Looks up the mode on each call, as run() does, so after a test changes player().mode both
    // refer to another record.
    tolva::orx::core::Statistics& statistics() { return player().sub_level_statistics[player().mode]; }
    tolva::orx::core::MedalCounters& run() { return player().medal_counters[player().mode]; }
    // The lines of the last renderer when it is a pop-up text, else nothing.
    std::vector<std::wstring> last_lines() const {
        // back() on an empty list is undefined, so the empty case leaves early.
        if (host.list.size() == 0) return {};
        const auto* text =
            dynamic_cast<const tolva::orx::gui::TextRenderer*>(host.list.renderers().back().get());
        return text != nullptr ? text->lines() : std::vector<std::wstring>{};
    }

    platform::FakeClock clock;
    // Declared after clock because it is built from it; members are destroyed in reverse order, so
    // the clock outlives its use.
    platform::ScopedClock use_clock{clock};
    platform::HeadlessAudio sink;
    tolva::orx::core::Profiles profiles;
    std::unique_ptr<tolva::orx::core::Session> session;
    ReactionsDesktop host;
};

}  // namespace gui_test
