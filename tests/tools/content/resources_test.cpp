// The generated data read back with the game's own readers: the manifest's start-up and common
// groups load whole through the resource manager, every id, font, skin node and text the screens
// and the game name resolves, every sound decodes and both music tracks play.
#include <algorithm>
#include <cctype>
#include <cwchar>
#include <functional>
#include <set>
#include <utility>

#include "base/files/text_convert.hpp"
#include "content_fixture.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/resources/resource_manager.hpp"
#include "engine/sound/music_streams.hpp"
#include "engine/sound/sound_files.hpp"
#include "gui/support/program_icon.hpp"
#include "lyra/key_value_file.hpp"
#include "lyra/xml_document.hpp"

namespace content_test {
namespace {

namespace xml = tolva::lyra::xml;

// These are joined to id prefixes, so a colour added here calls for four more pictures. The wild
// ball has its own ids in the fixed list below.
const char* const kColors[] = {"red", "green", "blue", "yellow", "black", "grey", "purple", "white"};
// Each name is used as a picture id, a skin node and a text key. A new one needs three pictures, a
// norm with rising values, a level2 node and six texts.
const char* const kMedals[] = {
    "consume_red", "consume_grey", "consume_white", "chain", "knock_zarvok_red", "knock_zarvok_grey",
    "knock_zarvok_white", "sniper_shot_grey", "sniper_shot_red", "sniper_shot_white", "indirect", "combo",
    "jewels", "zarvoks_destroying_sublevel", "zarvoks_destroying_global", "zarvoks_back_home", "play_time",
    "completing_sublevels", "catching_bonuses", "quick_complete_sublevels", "game_complete",
    "game_complete_without_continues", "game_complete_without_lost_life", "prize_place"};
// These are node names under the skin's menu/game/sounds, not file names; the file comes from the
// node's path attribute.
const char* const kGameSounds[] = {"ball_consuming", "catch_bonus", "sequence_roll_in_complete", "lightning",
                                   "lightning_intensive", "intensify", "ballfree_hit", "bomb", "bomb_intensive",
                                   "sequences_connection", "shoot", "complete_effect", "complete_effect_start",
                                   "aiming_hit", "aiming_hit_intensive", "medal_start_fly", "medal_arrive",
                                   "sequence_roll"};

// The picture ids the game objects, effects, cursors and HUD are drawn with.
std::vector<std::string> game_image_ids() {
    // The ids that follow no pattern are listed first, and the loops below append the ones that
    // can be built from parts.
    std::vector<std::string> ids = {"cursor/pointer", "cursor/hand", "cursor/dragging", "cursor/aiming",
                                    "ball-wild", "wild_ball_stars", "ball-bomb", "ball-bomb_intensive",
                                    "ball-lightning", "ball-lightning_intensive", "ball-aiming_hit",
                                    "ball-aiming_hit_intensive", "ball_glowing_active", "ball_glowing_passive",
                                    "ball_shadow", "platform", "platform_shadow", "platform_ball_wild",
                                    "platform_ball_bomb", "platform_ball_lightning", "platform_ball_aiming_hit",
                                    "platform_lightning0", "platform_lightning1", "zarvok_head", "zarvok_tail", "door",
                                    "lift", "colorbomb_shadow", "star_tail", "star_shining", "consuming_wild",
                                    "catch_bonus_star_small", "catch_bonus_star_big", "lightning_effect",
                                    "lightning_intensive_effect", "explosion_center_star", "explosion_star0",
                                    "explosion_star1", "intensify_effect", "roll_in_center_star", "roll_in_star0",
                                    "roll_in_star1", "effect_level_complete", "effect_level_complete_explosion_star0",
                                    "effect_level_complete_explosion_star1", "effect_head_and_tail_destroing_star0",
                                    "effect_head_and_tail_destroing_star1", "effect_medal",
                                    "menu/game/interface/life-image", "menu/game/interface/coin-image",
                                    "menu/game/interface/level-progress"};
    // Red, for example, gives ball-red, platform_ball_red, consuming_red and colorbomb-red. The
    // mixed hyphens and underscores are part of the ids.
    for (const char* c : kColors) {
        ids.push_back(std::string("ball-") + c);
        ids.push_back(std::string("platform_ball_") + c);
        ids.push_back(std::string("consuming_") + c);
        ids.push_back(std::string("colorbomb-") + c);
    }
    // Here the bonus's name is itself the picture id, and its shadow has the same name with a
    // suffix.
    for (const char* b : {"wild_ball", "slowing", "go_back", "stop", "bomb", "lightning", "pull_in", "intensifier",
                          "progress", "aiming_hit", "sequence_acceleration", "coin"}) {
        ids.push_back(b);
        ids.push_back(std::string(b) + "_shadow");
    }
    for (int k = 0; k < 3; ++k) {
        ids.push_back("jewel" + std::to_string(k));
        ids.push_back("jewel" + std::to_string(k) + "_shadow");
        ids.push_back("jewel" + std::to_string(k) + "_glowing");
    }
    // The level is a digit put straight after the name, from chain0 to chain2, so 24 medals give
    // 72 ids.
    for (const char* m : kMedals)
        for (int level = 0; level < 3; ++level) ids.push_back(std::string("menu/game/medals/") + m + std::to_string(level));
    for (const char* s : {"main", "loading", "campaign", "best-results", "help", "credits", "trophy-room",
                          "mission-complete", "options", "select-player", "new-player"})
        ids.push_back(std::string("menu/") + s + "/background");
    // Eight buttons with four states each give 32 ids, such as menu/main/play/normal.
    for (const char* b : {"play", "options", "results", "exit", "help", "logoff", "trophy_room", "publisher_button"})
        for (const char* state : {"normal", "active", "selected", "disabled"}) ids.push_back(std::string("menu/main/") + b + "/" + state);
    for (const char* id : {"menu/main/publisher", "menu/main/developer", "menu/loading/progress",
                           "menu/loading/progress-background", "menu/new-player/edit", "menu/select-player/list-box/background",
                           "menu/options/music/thumb", "menu/options/sound/track", "menu/campaign/sublevel-button/tooltip",
                           "menu/trophy-room/tooltip", "menu/mission-complete/tooltip", "menu/help/static_effect0",
                           "menu/help/static_effect1", "menu/help/movable_effect0", "menu/help/movable_effect1"})
        ids.push_back(id);
    // A check box has its four states twice, unchecked and checked, so it needs eight pictures
    // where a button needs four.
    for (const char* check : {"full-screen", "acceleration", "custom-cursors"})
        for (const char* state : {"normal", "active", "selected", "disabled", "checked-normal", "checked-active",
                                  "checked-selected", "checked-disabled"})
            ids.push_back(std::string("menu/options/") + check + "/" + state);
    return ids;
}

// Holds an application, a resource manager with no group loaded yet, and the parsed skin and
// language files. Each test loads the groups it needs, which lets some of them look at the
// start-up group alone.
class ResourcesTest : public InContentFolder {
protected:
    // The base set-up comes first because the paths loaded below are relative to the current
    // folder. The manager is given a plain pointer to the application, so the application must
    // exist before it.
    void SetUp() override {
        InContentFolder::SetUp();
        app = std::make_unique<Lyra::LyraAppBase>();
        manager = std::make_unique<Lyra::ResourceManager>(app.get());
        skin.load("data/skin.xml");
        texts.load("data/en.xml");
    }
    // The reverse of the set-up: the manager goes while the application it points to is still
    // alive, then the shared images are cleaned through the application, and then the application
    // itself goes.
    void TearDown() override {
        manager.reset();
        app->CleanSharedImages();
        app.reset();
        InContentFolder::TearDown();
    }

    // Tells whether the picture is in memory now, so the answer depends on the groups loaded so
    // far.
    bool has_image(const std::string& id) const { return manager->FindImage(id).GetMemoryImage() != nullptr; }
    // The node is named without its leading "menu/", which is added here. An attribute that is
    // present but empty counts as missing.
    bool skin_has(const std::string& node, const std::string& attribute) const {
        std::wstring value;
        return xml::get_attribute(skin, "menu/" + node, attribute, value) && !value.empty();
    }
    // A language text as the game looks it up: "a/b" the node's text, "a/b/@c" its attribute.
    std::wstring text(const std::string& key) const {
        // For "lose-life/@title" the mark is found at 9, so the node is "menu/lose-life" and the
        // attribute starts at 11, "title".
        const std::size_t at = key.find("/@");
        if (at != std::string::npos) {
            std::wstring value;
            xml::get_attribute(texts, "menu/" + key.substr(0, at), key.substr(at + 2), value);
            return value;
        }
        // A missing node reads as an empty text, so a check for emptiness catches absent and blank
        // texts alike.
        const xml::NodePtr node = xml::find_node(texts, "menu/" + key);
        return node ? node->text : std::wstring();
    }
    // The manifest must be read before a group can be loaded by name. The chain stops at the first
    // step that fails, and the callers then print the manager's error text.
    bool load_groups() {
        return manager->ReadManifestFile("data/resources.xml") && manager->LoadGroup("Init") && manager->LoadGroup("Common");
    }

    // Declared before the manager so that it is destroyed after it, even where TearDown has not
    // reset them.
    std::unique_ptr<Lyra::LyraAppBase> app;
    std::unique_ptr<Lyra::ResourceManager> manager;
    xml::Document skin;
    xml::Document texts;
};

TEST_F(ResourcesTest, TheStartUpAndCommonGroupsLoadWithEveryPictureAndFontTheGameNames) {
    ASSERT_TRUE(load_groups()) << manager->GetErrorText();
    // Expectations, not assertions, so one run reports all the missing ids together.
    for (const std::string& id : game_image_ids()) EXPECT_TRUE(has_image(id)) << id;
    // The bonus word is drawn with one picture per letter, numbered by place and not by character:
    // a word of five letters needs letter_0 to letter_4. Changing the word's length therefore
    // changes the pictures required.
    const std::string word = tolva::narrow(text("bonus_word"));
    for (std::size_t i = 0; i < word.size(); ++i) EXPECT_TRUE(has_image("letter_" + std::to_string(i))) << i;
    for (const char* font : {"Points", "BonusName", "level_complete_effect_points", "DebugFont", "menu/game/medals/font"})
        EXPECT_NE(manager->FindFont(font), nullptr) << font;
    // The logo sequence is found without extensions, as the game asks for it.
    for (const char* logo : {"data/gui/logo/splash2", "data/gui/logo/splash1", "data/gui/logo/developer"}) {
        std::unique_ptr<ImageLib::Image> image(ImageLib::LoadImageFile(logo, false));
        ASSERT_NE(image, nullptr) << logo;
        EXPECT_EQ(image->GetWidth(), 800);
    }
    // The balls turn through their cels; every cel is one ball wide.
    Lyra::MemoryImage* red = manager->FindImage("ball-red").GetMemoryImage();
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetHeight(), 25);
    // A strip 750 pixels wide holds 30 whole cels; at 760 the last 10 pixels would belong to no
    // cel.
    EXPECT_EQ(red->GetWidth() % 25, 0);
    // Cursors are centred on the mouse, so they stay small.
    for (const char* cursor : {"cursor/pointer", "cursor/hand", "cursor/dragging", "cursor/aiming"})
        EXPECT_LE(manager->FindImage(cursor).GetMemoryImage()->GetWidth(), 64);
}

// The window icon is found where the program looks for it: a small square picture, clear round
// the edge, with the creature's head and the balls opaque.
TEST_F(InContentFolder, TheWindowIconIsASmallSquareWithAClearBackground) {
    // The name comes from the program's own constant, so the test follows if the icon is renamed.
    // No resource manager is needed here, hence the plainer fixture.
    const std::string path = std::string("data/") + tolva::orx::kProgramIconFile;
    std::unique_ptr<ImageLib::Image> icon(ImageLib::LoadImageFile(path, false));
    ASSERT_NE(icon, nullptr) << path << ": " << ImageLib::GetLastError();
    ASSERT_EQ(icon->GetWidth(), 48);
    ASSERT_EQ(icon->GetHeight(), 48);
    // The row length of 48 is written in, which holds because both sizes were asserted just above.
    auto at = [&](int x, int y) { return icon->GetBits()[y * 48 + x]; };
    // The four corners stand for the whole edge; the alpha in the top byte must be exactly zero
    // there.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{47, 0}, std::pair{0, 47}, std::pair{47, 47}})
        EXPECT_EQ(at(x, y) >> 24, 0u) << x << "," << y;
    // The head and the ball are sampled at fixed pixels, so moving either in the drawing means
    // moving these coordinates too.
    const std::uint32_t head = at(29, 16);
    EXPECT_EQ(head >> 24, 0xFFu);
    // Green is in the second-lowest byte and red in the one above it, so this asks for more green
    // than red and not for an exact shade.
    EXPECT_GT((head >> 8) & 0xFF, (head >> 16) & 0xFF) << "the head is green";
    EXPECT_EQ(at(24, 37) >> 24, 0xFFu) << "the nearest ball";
}

// The publisher's and developer's marks at the main menu's top left do nothing when clicked, so
// nothing round them looks like a button's face or border: each is drawn, and clear at its rim.
TEST_F(InContentFolder, TheMainMenusLogosAreFlatMarksClearAtTheirRim) {
    constexpr int kRim = 2;
    for (const char* path : {"data/images/gui/main-publisher.png", "data/images/gui/main-developer.png"}) {
        std::unique_ptr<ImageLib::Image> mark(ImageLib::LoadImageFile(path, false));
        ASSERT_NE(mark, nullptr) << path << ": " << ImageLib::GetLastError();
        const int w = mark->GetWidth(), h = mark->GetHeight();
        int drawn = 0, at_rim = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Any alpha above zero counts as drawn, so even a faint soft edge or glow that
                // reaches the rim fails the test.
                if (mark->GetBits()[y * w + x] >> 24 == 0) continue;
                ++drawn;
                // With a width of 100 the rim is columns 0, 1, 98 and 99, and the rows go
                // likewise.
                if (x < kRim || y < kRim || x >= w - kRim || y >= h - kRim) ++at_rim;
            }
        }
        // Keeps an empty or nearly empty picture from passing the rim check for want of pixels: a
        // mark of 200 by 80 needs more than 1600 drawn.
        EXPECT_GT(drawn, w * h / 10) << path;
        EXPECT_EQ(at_rim, 0) << path << ": pixels drawn within " << kRim << " of the edge";
    }
}

// The loading screen shows while it loads "Common", so its own pictures must come with the
// group loaded at start; otherwise the player sees the last logo frozen until loading ends.
TEST_F(ResourcesTest, TheLoadingScreenShowsWithTheStartUpGroupAlone) {
    // load_groups() would not do here: it also loads "Common", which would hide a picture listed
    // in the wrong group.
    ASSERT_TRUE(manager->ReadManifestFile("data/resources.xml") && manager->LoadGroup("Init")) << manager->GetErrorText();
    for (const char* id : {"menu/loading/background", "menu/loading/progress-background", "menu/loading/progress",
                           "menu/loading/continue/normal", "menu/loading/continue/active",
                           "menu/loading/continue/selected", "menu/loading/continue/disabled"}) {
        EXPECT_TRUE(has_image(id)) << id;
    }
    // The opposite check: a picture of the main menu must still be absent. It also shows that
    // has_image() tells the groups apart, so the checks above mean something.
    EXPECT_FALSE(has_image("menu/main/background")) << "the menus still load with Common";
}

// A close of the window is asked from the first logo on, before "Common" loads: the question's
// dialog (a "small" one) and its buttons must come with the group loaded at start.
TEST_F(ResourcesTest, TheCloseQuestionShowsWithTheStartUpGroupAlone) {
    ASSERT_TRUE(manager->ReadManifestFile("data/resources.xml") && manager->LoadGroup("Init")) << manager->GetErrorText();
    for (const char* id : {"menu/dialogs/small/background", "menu/buttons/small/normal", "menu/buttons/small/active",
                           "menu/buttons/small/selected", "menu/buttons/small/disabled"}) {
        EXPECT_TRUE(has_image(id)) << id;
    }
    // Fonts are asked for by the path of their skin node, as the pictures are, and must come with
    // the same group.
    for (const char* id : {"menu/dialogs/small/title/font", "menu/dialogs/small/text/font", "menu/buttons/small/font"}) {
        EXPECT_NE(manager->FindFont(id), nullptr) << id;
    }
}

TEST_F(ResourcesTest, EverySkinFontResolvesBothAsANodeAndAsAManifestFont) {
    ASSERT_TRUE(load_groups()) << manager->GetErrorText();
    int fonts = 0;
    // A lambda cannot call itself by name, so it is kept in a std::function and captured by
    // reference.
    std::function<void(const xml::NodePtr&, const std::string&)> walk = [&](const xml::NodePtr& node, const std::string& path) {
        // The path is built up from the root, so a font node nested in menu, game and medals
        // becomes "menu/game/medals/font", the form in which the manifest's fonts are looked up.
        const std::string here = path.empty() ? node->name : path + "/" + node->name;
        if (node->name == "font") {
            const xml::Attribute* id = node->find_attribute("id");
            // A fatal assertion in here leaves just this call of the lambda. The node's children
            // are skipped, but the walk goes on with its siblings.
            ASSERT_NE(id, nullptr) << here;
            // Two lookups per node: by the id the node names, and by the node's own path.
            EXPECT_NE(manager->FindFont(tolva::narrow(id->second)), nullptr) << here;
            EXPECT_NE(manager->FindFont(here), nullptr) << here;
            ++fonts;
        }
        for (const auto& child : node->children) walk(child, here);
    };
    for (const auto& node : skin.nodes) walk(node, "");
    // A floor on the count, so that a skin that failed to load, or has lost its font nodes, does
    // not pass with nothing checked.
    EXPECT_GE(fonts, 30);
}

TEST_F(ResourcesTest, EveryTextButtonHasItsStyleItsTextAndItsFourSounds) {
    ASSERT_TRUE(load_groups()) << manager->GetErrorText();
    int buttons = 0;
    std::function<void(const xml::NodePtr&, const std::string&)> walk = [&](const xml::NodePtr& node, const std::string& path) {
        const std::string here = path.empty() ? node->name : path + "/" + node->name;
        // A text button is known by its text_path attribute and not by its node's name, so buttons
        // are found wherever they stand in the tree.
        if (const xml::Attribute* text_path = node->find_attribute("text_path")) {
            ++buttons;
            EXPECT_TRUE(node->find_attribute("position")) << here;
            // The type picks the shared style: "small" leads to menu/buttons/small, which holds
            // the state pictures, the font, the state colours and the sound pattern.
            const std::string style = "menu/buttons/" + tolva::narrow(node->find_attribute("type")->second);
            for (const char* state : {"normal", "active", "selected", "disabled"}) {
                EXPECT_TRUE(has_image(style + "/" + state)) << here;
                // skin_has() puts "menu/" in front itself, so those five characters are cut off
                // here; has_image() takes the whole id.
                EXPECT_TRUE(skin_has(style.substr(5) + "/" + state, "color")) << style;
            }
            EXPECT_NE(manager->FindFont(style + "/font"), nullptr) << style;
            EXPECT_FALSE(text("buttons/" + tolva::narrow(text_path->second)).empty()) << here;
            std::wstring pattern;
            // One pattern serves four sounds: the seven characters of %state% are replaced by the
            // state's name and ".wav" is added. Unlike the game's sounds, the pattern gets no
            // "data/" in front, so it must hold the path from the current folder.
            ASSERT_TRUE(xml::get_attribute(skin, style, "sound_path", pattern)) << style;
            for (const char* state : {"selected", "deselected", "activated", "deactivated"}) {
                std::string file = tolva::narrow(pattern);
                file.replace(file.find("%state%"), 7, state);
                EXPECT_TRUE(std::filesystem::exists(file + ".wav")) << file;
            }
        }
        for (const auto& child : node->children) walk(child, here);
    };
    for (const auto& node : skin.nodes) walk(node, "");
    // As with the fonts, the floor stops a walk that finds no buttons from passing.
    EXPECT_GE(buttons, 30);
}

TEST_F(ResourcesTest, TheScreensCarryTheNumbersAndNodesTheyRead) {
    ASSERT_TRUE(load_groups()) << manager->GetErrorText();
    // Pairs of a node below "menu" and one attribute of it. The loop after the list asks for a
    // value that is not empty; it does not check the value's form.
    const std::vector<std::pair<std::string, std::string>> required = {
        {"game", "dimensions"}, {"game/background_shift", "offset"}, {"game/ball_shadow", "offset"},
        {"game/platform_shadow", "offset"}, {"game/medals/game-screen", "num_at_row"},
        {"game/platform_lightnings", "num_lightnings"}, {"game/platform_lightnings/lightning1", "offset"},
        {"game/interface", "dimensions"}, {"game/interface/level-progress", "position"},
        {"game/interface/word/active-color", "color"}, {"game/interface/word/inactive-color", "color"},
        {"help", "static_effects_size"}, {"help", "movable_effects_size"}, {"help/movable_effect0", "quantity"},
        {"main/publisher", "scale"}, {"main/developer", "position"}, {"main/welcome", "color"},
        {"main/publisher_text", "color"}, {"options/measuring-sound", "path"},
        {"select-player/list-box/scrollbar", "dimensions"}, {"select-player/list-box/select_text", "color"},
        {"new-player/edit/hilite_text", "color"}, {"mission-complete/table", "string_height"},
        {"mission-complete/table", "tooltip_width"}, {"best-results/name", "offset"},
        {"best-results/default/player1", "score"}, {"trophy-room/medals/appearance_in_game", "scale_start"},
        {"continue-saved-game/game-stage", "position"}, {"confirm-remove-player/name", "color"},
        {"dialogs/medium/title", "position"}, {"dialogs/small", "dimensions"}};
    for (const auto& [node, attribute] : required) EXPECT_TRUE(skin_has(node, attribute)) << node << "/@" << attribute;
    for (const char* c : {"red", "green", "blue", "yellow", "black", "grey", "purple", "wild", "white", "bonus_catch",
                          "level_complete_effect_points", "debug"})
        EXPECT_TRUE(skin_has(std::string("game/text_colors/") + c, "color")) << c;
    // Pairs are written "x,y" and colours "r,g,b", as the skin's readers take them.
    std::wstring shift;
    xml::get_attribute(skin, "menu/game/background_shift", "offset", shift);
    // The shift agrees with the size the playfield pictures must have: 800 - 2 * 14 = 772 and 600
    // - 2 * 10 = 580. Change one and the others must follow.
    EXPECT_EQ(shift, L"14,10");
    // Every medal has rising norms and a picture per level.
    for (const char* m : kMedals) {
        for (const char* key : {"value", "time"}) {
            std::wstring norm;
            // Three whole numbers joined by semicolons, one per level. They must rise strictly, so
            // "5;5;9" fails, and a missing number makes the scan return less than 3.
            ASSERT_TRUE(xml::get_attribute(skin, std::string("menu/trophy-room/medals/") + m + "/norm", key, norm)) << m;
            int a = 0, b = 0, c = 0;
            ASSERT_EQ(std::swscanf(norm.c_str(), L"%d;%d;%d", &a, &b, &c), 3) << m;
            EXPECT_TRUE(a < b && b < c) << m;
        }
        EXPECT_TRUE(skin_has(std::string("trophy-room/medals/") + m + "/level2", "dimensions")) << m;
    }
    // The campaign map has a button for every level and sub-level of the catalogue.
    core::Levels levels("data/levels-xml");
    // The node names count from zero, as in stage0 and stage0-0. Adding a sub-level to the
    // catalogue therefore calls for a button node with its animation and for five pictures, or
    // this loop fails.
    for (unsigned l = 0; l < levels.size(); ++l) {
        const std::string n = "campaign/level-button/stage" + std::to_string(l);
        EXPECT_TRUE(skin_has(n + "/image", "position"));
        for (const char* id : {"light_on", "shine_static", "shine_dynamic"}) EXPECT_TRUE(has_image("menu/" + n + "/" + id)) << n;
        for (unsigned s = 0; s < levels.get(l).size(); ++s) {
            const std::string m = "campaign/sublevel-button/stage" + std::to_string(l) + "-" + std::to_string(s);
            EXPECT_TRUE(skin_has(m + "/animation", "play_time")) << m;
            for (const char* id : {"image", "image_record", "shine_static", "shine_dynamic", "animation"})
                EXPECT_TRUE(has_image("menu/" + m + "/" + id)) << m << "/" << id;
        }
    }
    // The tooltips' insets are in the common skin.
    xml::Document common("data/common_skin.xml");
    std::wstring inset;
    EXPECT_TRUE(xml::get_attribute(common, "menu/trophy-room/tooltip/border", "left", inset));
}

TEST_F(ResourcesTest, TheLanguageFileHoldsEveryTextTheGameShows) {
    // The keys are gathered first and looked up in one loop near the end. Here
    // main/@publisher_text and main/publisher_text are two different texts: an attribute of main
    // and a node below it.
    std::vector<std::string> keys = {"window_name", "zarvok-back-home-word", "game/interface/stage", "main/welcome",
                                     "main/@publisher_text", "main/publisher_text", "campaign/your", "campaign/best",
                                     "continue-saved-game/score", "continue-saved-game/stage",
                                     "mission-complete/game-stage-complete", "mission-complete/game-stage",
                                     "credits/text"};
    // How to Play's words, each a text control of the page.
    std::wstring labels_size;
    // The number of labels comes from the skin, so the skin and the language file must change
    // together: a size of 12 asks for label0 to label11.
    ASSERT_TRUE(xml::get_attribute(skin, "menu/help", "labels_size", labels_size));
    const int help_labels = std::stoi(labels_size);
    // With a size of zero the loop below would add no keys and the missing labels would go
    // unnoticed.
    EXPECT_GT(help_labels, 0);
    for (int i = 0; i < help_labels; ++i) keys.push_back("help/label" + std::to_string(i));
    // These keys are spelled differently from the picture ids in places, such as PullIn here and
    // pull_in there, so the two lists cannot be shared.
    for (const char* b : {"wild_ball", "slowing", "go_back", "stop", "bomb", "lightning", "ColorBomb", "PullIn",
                          "Intensifier", "Progress", "aiming_hit", "SequenceAcceleration"})
        keys.push_back(std::string("bonuses/") + b);
    for (const char* p : {"chain", "combo", "indirect", "sniper_shot", "high-speed"}) keys.push_back(std::string("points/") + p);
    for (const char* s : {"statistics", "type", "your", "best", "score", "chains_number", "combos_number",
                          "indirect_number", "sniper_number", "coins_number", "words_number", "chain_max", "combo_max",
                          "indirect_max", "lifes_expend", "time_expend"})
        keys.push_back(std::string("stats-screen/") + s);
    // A dialog needs both sides: the words in the language file, and the title and text attributes
    // in the skin.
    for (const char* d : {"confirm-close-game", "confirm-remove-player", "confirm-remove-results", "continue-saved-game",
                          "game-break", "game-pause", "lose-life", "mission-failed", "select-gamemode"}) {
        keys.push_back(std::string(d) + "/@title");
        keys.push_back(std::string(d) + "/@text");
        EXPECT_TRUE(skin_has(d, "title") && skin_has(d, "text")) << d;
    }
    // Two texts for each of three levels, so 24 medals add 144 keys.
    for (const char* m : kMedals) {
        for (int level = 0; level < 3; ++level) {
            keys.push_back(std::string("trophy-room/medals/") + m + std::to_string(level) + "/@exist");
            keys.push_back(std::string("trophy-room/medals/") + m + std::to_string(level) + "/@not_exist");
        }
    }
    // Counts up until the skin has no next player, so the numbers must run without a gap: with
    // player1, player2 and player4, the last would not be looked at.
    for (int n = 1; skin_has("best-results/default/player" + std::to_string(n), "score"); ++n)
        keys.push_back("best-results/default/player" + std::to_string(n));
    // The names in the records file are themselves keys into the language file, so each shipped
    // record must have a text under its name.
    const xml::Document records("data/records.xml");
    ASSERT_FALSE(records.nodes.empty());
    for (const auto& record : records.nodes[0]->children)
        keys.push_back("best-results/default/" + tolva::narrow(record->find_attribute("name")->second));
    // All keys are tried even after one fails, and the failing key is printed.
    for (const std::string& key : keys) EXPECT_FALSE(text(key).empty()) << key;

    // Texts the game narrows stay ASCII; the bonus word repeats no letter.
    const std::wstring word = text("bonus_word");
    ASSERT_FALSE(word.empty());
    // A set keeps one of each letter, so it is as long as the word just when no letter comes
    // twice.
    EXPECT_EQ(std::set<wchar_t>(word.begin(), word.end()).size(), word.size());
    for (const char* key : {"bonus_word", "bonuses/ColorBomb", "zarvok-back-home-word", "best-results/default/player1"})
        for (wchar_t c : text(key)) EXPECT_LT(static_cast<unsigned>(c), 128u) << key;
}

TEST_F(ResourcesTest, EverySoundDecodesAndBothTracksPlay) {
    // More than 100 frames are asked for, so a file that decodes but holds next to nothing does
    // not pass.
    auto decodes = [](const std::string& path) {
        const std::string bytes = file_bytes(path);
        const auto result = Lyra::DecodeWaveFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        return result.ok && result.sound.mPcm.frames() > 100;
    };
    for (const char* sound : kGameSounds) {
        // The skin gives the path without its folder and extension; "data/" and ".wav" are added
        // around it here.
        std::wstring path;
        ASSERT_TRUE(xml::get_attribute(skin, std::string("menu/game/sounds/") + sound, "path", path)) << sound;
        EXPECT_TRUE(decodes("data/" + tolva::narrow(path) + ".wav")) << sound;
    }
    std::wstring measuring;
    xml::get_attribute(skin, "menu/options/measuring-sound", "path", measuring);
    EXPECT_TRUE(decodes("data/" + tolva::narrow(measuring) + ".wav"));
    // Every sound file is its own: no two share their samples.
    std::set<std::string> distinct;
    // Whole files are compared. Equal contents collapse into one entry of the set, so 40 files
    // with one pair alike would give 39 and fail.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("data/sounds")) {
        ++files;
        distinct.insert(file_bytes(entry.path()));
    }
    EXPECT_EQ(static_cast<int>(distinct.size()), files);

    std::istringstream playlist(file_bytes("data/music/playlist.txt"));
    std::set<Lyra::MusicKind> kinds;
    // Each line is a path used as it stands from the current folder. A blank line is an error, not
    // something to skip.
    for (std::string line; std::getline(playlist, line);) {
        ASSERT_FALSE(line.empty());
        // The kind is worked out from the file's name and then decides how the bytes are opened,
        // so a track with the wrong extension fails here.
        const Lyra::MusicKind kind = Lyra::MusicKindOfName(line);
        kinds.insert(kind);
        Lyra::MusicStreamResult opened = Lyra::OpenMusicStream(kind, file_bytes(line), 22050);
        ASSERT_NE(opened.stream, nullptr) << line << ": " << opened.error;
        platform::PcmBuffer pcm;
        std::string error;
        // The whole track is decoded, so damage near its end is found too. At a sample rate of
        // 22050 the floor below is 20 * 22050 = 441000 frames.
        ASSERT_TRUE(Lyra::DecodeWholeStream(*opened.stream, pcm, &error)) << line << ": " << error;
        // Each track lasts at least twenty seconds.
        EXPECT_GT(pcm.frames(), 20u * static_cast<unsigned>(pcm.format.sample_rate)) << line;
    }
    // The sets must be equal: both kinds have to occur in the playlist and no third may, while the
    // number of tracks is left open.
    EXPECT_EQ(kinds, (std::set<Lyra::MusicKind>{Lyra::MusicKind::kModule, Lyra::MusicKind::kVorbis}));
}

TEST_F(ResourcesTest, TheShippedConfigurationTurnsTheDeveloperOverlaysOffAndShipsNothingForbidden) {
    tolva::lyra::ConfigStore config;
    ASSERT_TRUE(config.load("config/orbix.cfg.xml"));
    // The fallback handed to the reader is true, so a switch that is missing from the file fails
    // just like one left on.
    for (const char* key : {"debug/@draw_stats", "debug/@draw_ways", "debug/@draw_medals_stats", "debug/@draw_bonus_name",
                            "debug/@draw_medal_name"})
        EXPECT_FALSE(tolva::lyra::config_get_bool(config, key, true)) << key;
    EXPECT_EQ(tolva::lyra::config_get_string(config, "levels/@dir", ""), "data/levels-xml");
    EXPECT_EQ(tolva::lyra::config_get_string(config, "app/@lang", ""), "en");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        const std::string stem = entry.path().stem().string();
        std::string lower = name;
        // The character is taken as unsigned because std::tolower is undefined for negative
        // values, which a plain char can have.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The walk starts at the current folder, and entries with neither "data" nor "config"
        // anywhere in their path are passed over.
        if (entry.path().string().find("data") == std::string::npos && entry.path().string().find("config") == std::string::npos) continue;
        EXPECT_EQ(lower, name) << "not lower case: " << entry.path();
        // Searching backwards from position 0 can match only at the very start, so this refuses
        // names that begin with "properties" and allows the word further in.
        EXPECT_NE(lower.rfind("properties", 0), 0u) << entry.path();
        // Names like "_x.png" or "x_.png" would be taken as another picture's alpha.
        EXPECT_FALSE(!stem.empty() && (stem.front() == '_' || stem.back() == '_')) << entry.path();
    }
}

}  // namespace
}  // namespace content_test
