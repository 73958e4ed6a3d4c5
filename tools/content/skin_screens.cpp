// The menu screens' layout: loading, main menu, players, options, dialogs, best results, help and
// credits, each with its pictures and texts.
#include <cmath>
#include <tuple>
#include <vector>

#include "logos.hpp"
#include "pictures.hpp"
#include "skin_builder.hpp"
#include "strips.hpp"

namespace zarvok_content {

namespace {

const Rgb kSkyTop = hex(0x4FC3F7);
const Rgb kSkyBottom = hex(0x1A237E);

Painter backdrop(const std::string& title) {
    return [title](cairo_t* cr, double w, double h) { paint_screen(cr, w, h, kSkyTop, kSkyBottom, title); };
}

// A dialog whose title is part of its picture: the screen shows no title of its own.
Painter titled_dialog(std::uint32_t tint, const std::string& title) {
    return [tint, title](cairo_t* cr, double w, double h) {
        paint_dialog(cr, w, h, hex(tint));
        centred_text(cr, w / 2, 36, 22, title, hex(0xFFFFFF));
    };
}

void dialog_styles(SkinBuilder& skin) {
    const std::vector<std::tuple<std::string, int, int, std::uint32_t>> styles = {
        {"small", 420, 230, 0x8D6E63}, {"medium", 460, 300, 0x5C6BC0}, {"wide", 520, 340, 0x26A69A}};
    for (const auto& [type, w, h, tint] : styles) {
        const std::string d = "dialogs/" + type;
        const Rgb color = hex(tint);
        skin.screen(d, w, h, [color](cairo_t* cr, double pw, double ph) { paint_dialog(cr, pw, ph, color); });
        skin.font(d + "/title", kFontTitle);
        skin.color(d + "/title", 0xFFFFFF);
        skin.position(d + "/title", 0, 22);
        skin.font(d + "/text", kFontText);
        skin.color(d + "/text", 0x3E2723);
    }
}

}  // namespace

void build_menu_screens(SkinBuilder& skin) {
    skin.button_style("big", 220, 52, 0xF57C00);
    // The dialogs and their small buttons come with "Init", loaded at start: a close of the window
    // is asked from the first logo on, long before "Common" is loaded.
    skin.set_group("Init");
    skin.button_style("small", 150, 44, 0x00897B, kFontButtonSmall);
    dialog_styles(skin);

    // Loading: the logo over a progress bar. Its pictures come with "Init" too, so the screen that
    // loads "Common" can show them while it does.
    skin.screen("loading", 800, 600, [](cairo_t* cr, double w, double h) {
        paint_screen(cr, w, h, kSkyTop, kSkyBottom, "");
        paint_logo(cr, w / 2, h * 0.38, 110);
    });
    skin.position("loading/progress-background", 200, 470);
    skin.image("menu/loading/progress-background", 400, 28, [](cairo_t* cr, double w, double h) { paint_inset(cr, w, h); });
    skin.position("loading/progress", 204, 474);
    skin.image("menu/loading/progress", 392, 20, [](cairo_t* cr, double w, double h) {
        panel(cr, 0, 0, w, h, 9, hex(0xAED581), hex(0x558B2F), hex(0x33691E), 1.5);
    });
    skin.image_button("loading/continue", 300, 520, 200, 52, 0x43A047, "Play!");
    skin.set_group("Common");

    // Main menu.
    skin.screen("main", 800, 600, [](cairo_t* cr, double w, double h) {
        paint_screen(cr, w, h, kSkyTop, kSkyBottom, "");
        paint_logo(cr, w / 2, 110, 96);
    });
    build_main_menu_glow(skin, kSkyTop, kSkyBottom);
    // Behind a dialog (options, help, the player's name, leaving) the menu drains to black and
    // white and holds still, so the dialog stands out against it.
    skin.common("main/InactiveScreenDrawer/BlackAndWhite", "enabled", "true");
    skin.common("main/InactiveScreenDrawer/BlackAndWhite", "alpha_inc_time", "0.4");
    skin.image_button("main/play", 270, 238, 260, 60, 0x43A047, "Play");
    const std::vector<std::pair<std::string, std::string>> main_buttons = {
        {"options", "Options"}, {"results", "Best Results"}, {"trophy_room", "Trophies"}, {"help", "How to Play"}};
    for (std::size_t i = 0; i < main_buttons.size(); ++i)
        skin.image_button("main/" + main_buttons[i].first, 300, 312 + static_cast<int>(i) * 52, 200, 46, 0xF57C00,
                          main_buttons[i].second);
    // Above the row of balls along the bottom edge.
    skin.image_button("main/logoff", 20, 524, 190, 44, 0x5C6BC0, "Change Player");
    skin.image_button("main/exit", 630, 524, 150, 44, 0xC62828, "Exit");
    skin.image_button("main/publisher_button", 650, 20, 130, 40, 0x00897B, "Website");
    // Drawn with the welcome's font, so it is measured with that font too.
    skin.label("main/publisher_text", 250, 548, 0xFFFFFF, kFontText);
    skin.text("main/@publisher_text", "Made with care by the Zarvok team");
    skin.text("main/publisher_text", "Made with care by the Zarvok team");
    // Below the logo's row of balls; the menu centres the line.
    skin.label("main/welcome", 190, 210, 0xFFF59D, kFontText);
    skin.text("main/welcome", "Welcome, %name%!");
    // Image spots that do nothing when clicked, so drawn as marks rather than buttons.
    for (const auto& [id, x, paint] : {std::tuple{"publisher", 24, &paint_publisher_mark},
                                       std::tuple{"developer", 110, &paint_developer_mark}}) {
        skin.position(std::string("main/") + id, x, 20);
        skin.set(std::string("main/") + id, "scale", "1");
        skin.image(std::string("menu/main/") + id, 76, 40, paint);
    }

    // Player selection and a new player.
    skin.screen("select-player", 520, 420, titled_dialog(0x5C6BC0, "Who is playing?"));
    skin.text("select-player/title", "Who is playing?");
    skin.text_button("select-player/ok", 340, 350, "small", "ok", "OK");
    skin.text_button("select-player/new-player", 30, 350, "small", "new-player", "New");
    skin.text_button("select-player/remove-player", 185, 350, "small", "remove-player", "Remove");
    const std::string list = "select-player/list-box";
    skin.position(list, 70, 80);
    skin.dimensions(list, 380, 250);
    skin.font(list, kFontText);
    skin.image("menu/" + list + "/background", 380, 250, [](cairo_t* cr, double w, double h) { paint_inset(cr, w, h); });
    const std::vector<std::pair<const char*, std::uint32_t>> list_colors = {
        {"background", 0xFFF8E1}, {"border", 0x6D4C41}, {"text", 0x3E2723},
        {"hilite", 0xFFE082}, {"select", 0xF57C00}, {"select_text", 0xFFFFFF}};
    for (const auto& [part, rgb] : list_colors) skin.color(list + "/" + part, rgb);
    skin.dimensions(list + "/scrollbar", 24, 250);
    skin.dimensions(list + "/scrollbar/thumb", 24, 40);
    for (ButtonState state : {ButtonState::normal, ButtonState::active, ButtonState::selected}) {
        for (bool up : {true, false}) {
            skin.image("menu/" + list + "/scrollbar/buttons/" + (up ? "up/" : "down/") + state_name(state), 24, 24,
                       [up, state](cairo_t* cr, double w, double h) { paint_arrow_button(cr, w, h, up, state); });
        }
        skin.image("menu/" + list + "/scrollbar/thumb_" + state_name(state), 24, 40,
                   [state](cairo_t* cr, double w, double h) { paint_button(cr, w, h, hex(0xFFB300), state, ""); });
    }
    skin.image("menu/" + list + "/scrollbar/background", 24, 250, [](cairo_t* cr, double w, double h) {
        rounded_rect(cr, 6, 2, w - 12, h - 4, 6);
        set_color(cr, hex(0xD7CCC8));
        cairo_fill(cr);
    });

    // The field belongs to the dialog's picture, its rim 6 pixels outside the edit control, so the
    // typed text (which the control starts 4 pixels in) stands clear of the rim; the control's own
    // picture is clear and lets the field show through.
    const Painter new_player = titled_dialog(0x26A69A, "Type your name");
    skin.screen("new-player", 420, 240, [new_player](cairo_t* cr, double w, double h) {
        new_player(cr, w, h);
        cairo_save(cr);
        cairo_translate(cr, 50, 90);
        paint_inset(cr, 320, 40);
        cairo_restore(cr);
    });
    skin.text("new-player/title", "Type your name");
    const std::string edit = "new-player/edit";
    skin.position(edit, 56, 94);
    skin.dimensions(edit, 308, 32);
    skin.image("menu/" + edit, 308, 32, [](cairo_t*, double, double) {});
    skin.font(edit, kFontText);
    const std::vector<std::pair<const char*, std::uint32_t>> edit_colors = {
        {"background", 0xFFF8E1}, {"border", 0x6D4C41}, {"text", 0x3E2723}, {"hilite", 0xF57C00}, {"hilite_text", 0xFFFFFF}};
    for (const auto& [part, rgb] : edit_colors) skin.color(edit + "/" + part, rgb);
    skin.text_button("new-player/ok", 50, 170, "small", "ok", "OK");
    skin.text_button("new-player/cancel", 220, 170, "small", "cancel", "Cancel");

    // Options.
    skin.screen("options", 500, 420, [](cairo_t* cr, double w, double h) {
        paint_dialog(cr, w, h, hex(0x5C6BC0));
        // The dialog draws no title of its own: the bar carries it.
        centred_text(cr, w / 2, 36, 26, "Options", hex(0xFFFFFF));
        paint_text_lines(cr, 50, 110, 20, {"Music", "", "Sound", "", "Full screen", "3D acceleration", "Custom cursors"},
                         hex(0x1A237E));
    });
    skin.text("options/title", "Options");
    for (const auto& [name, y] : {std::pair{"music", 92}, std::pair{"sound", 150}}) {
        const std::string node = std::string("options/") + name;
        skin.position(node, 200, y);
        skin.dimensions(node, 230, 30);
        skin.image("menu/" + node + "/track", 230, 30, [](cairo_t* cr, double w, double h) { paint_slider_track(cr, w, h); });
        skin.image("menu/" + node + "/thumb", 28, 28, [](cairo_t* cr, double w, double h) { paint_slider_thumb(cr, w, h); });
    }
    skin.check_button("options/full-screen", 260, 200, 28);
    skin.check_button("options/acceleration", 260, 230, 28);
    skin.check_button("options/custom-cursors", 260, 259, 28);
    skin.set("options/measuring-sound", "path", "sounds/measure");
    skin.text_button("options/ok", 20, 345, "small", "ok", "OK");
    skin.text_button("options/cancel", 175, 345, "small", "cancel", "Cancel");
    skin.text_button("options/credits", 330, 345, "small", "credits", "Credits");

    // Dialogs: title and text from the language file.
    // Three buttons of the small style need the wide dialog.
    skin.dialog("select-gamemode", "wide", "Choose a game", "Play the campaign, or one stage of your choice?");
    skin.text_button("select-gamemode/campaign", 30, 260, "small", "campaign", "Campaign");
    skin.text_button("select-gamemode/single", 185, 260, "small", "single", "One Stage");
    skin.text_button("select-gamemode/back", 340, 260, "small", "back", "Back");
    // Offered for a saved game and for a campaign's progress alike, so its words hold for both.
    skin.dialog("continue-saved-game", "wide", "Welcome back!", "Go on where you left off, or start a new game?");
    skin.label("continue-saved-game/score", 60, 150, 0x004D40, kFontText);
    skin.label("continue-saved-game/game-stage", 60, 180, 0x004D40, kFontText);
    // The game puts a space and the number after each.
    skin.text("continue-saved-game/score", "Score:");
    skin.text("continue-saved-game/stage", "Stage:");
    skin.text_button("continue-saved-game/load-saved-game", 30, 260, "small", "load-saved-game", "Continue");
    skin.text_button("continue-saved-game/start-new-game", 185, 260, "small", "start-new-game", "New Game");
    skin.text_button("continue-saved-game/cancel", 340, 260, "small", "cancel", "Cancel");
    // Clearing puts the starting table back rather than leaving it empty, and the question says so.
    skin.dialog("confirm-remove-results", "small", "Clear results", "Replace all best results\\nwith the starting table?");
    skin.dialog("confirm-close-game", "small", "Leave the game", "Do you really want to quit?");
    skin.dialog("confirm-remove-player", "small", "Remove player", "Remove this player and all progress?");
    for (const char* d : {"confirm-remove-results", "confirm-close-game", "confirm-remove-player"}) {
        skin.text_button(std::string(d) + "/ok", 50, 160, "small", "ok", "OK");
        skin.text_button(std::string(d) + "/cancel", 220, 160, "small", "cancel", "Cancel");
    }
    skin.label("confirm-remove-player/name", 60, 120, 0xBF360C, kFontText);
    // A file of the player's that could not be read: said once, when it is found, then kept aside.
    // Each sentence on a line of its own: wrapped at the dialog's width, the first line would run
    // into the frame.
    skin.dialog("saved-game-kept-aside", "small", "Saved game", "Your saved game could not be read.\\nIt was kept aside.");
    skin.dialog("players-kept-aside", "small", "Players", "The players' file could not be read.\\nIt was kept aside.");
    for (const char* d : {"saved-game-kept-aside", "players-kept-aside"}) {
        skin.text_button(std::string(d) + "/ok", 135, 160, "small", "ok", "OK");
    }

    // Best results.
    skin.screen("best-results", 800, 600, backdrop("Best Results"));
    skin.text("best-results/title", "Best Results");
    // The scores' x is their right edge: figures line up on their last digit.
    for (const auto& [part, x] : {std::pair{"name", 150}, std::pair{"score", 610}}) {
        const std::string node = std::string("best-results/") + part;
        skin.position(node, x, 120);
        skin.set(node, "offset", "0,38");
        skin.color(node, 0xFFFFFF);
        skin.font(node, kFontText);
    }
    skin.set("best-results/score", "align", "right");
    skin.position("best-results/game-stage", 380, 120);
    skin.set("best-results/game-stage", "offset", "0,38");
    const std::vector<std::string> names = {"Ada", "Milo", "June", "Pip", "Rosa", "Theo", "Ivy", "Nico", "Lola", "Bram"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        skin.set("best-results/default/player" + n, "score", std::to_string(50000 - static_cast<int>(i) * 4500));
        skin.text("best-results/default/player" + n, names[i]);
    }
    for (const char* n : {"ada", "milo", "june"}) {
        std::string shown = n;
        shown[0] = static_cast<char>(shown[0] - 'a' + 'A');
        skin.text(std::string("best-results/default/") + n, shown);
    }
    skin.text_button("best-results/cancel", 560, 520, "small", "back", "Back");
    skin.text_button("best-results/clear", 90, 520, "small", "clear", "Clear");

    build_help_page(skin);

    // Credits.
    skin.screen("credits", 800, 600, [](cairo_t* cr, double w, double h) {
        paint_screen(cr, w, h, kSkyTop, kSkyBottom, "Credits");
        panel(cr, 140, 110, w - 280, 330, 20, hex(0xFFF8E1), hex(0xFFE0B2), hex(0x8D6E63), 3);
        paint_text_lines(cr, 180, 160, 18,
                         {"ZARVOK", "", "Game design, code, pictures and sounds:", "the Zarvok team", "",
                          "Every picture, sound and tune is drawn and", "synthesised by the game's own tools.", "",
                          "Fonts: DejaVu", "Thank you for playing!"},
                         hex(0x3E2723));
    });
    skin.text("credits/title", "Credits");
    skin.text("credits/text", "Game design, code, pictures and sounds: the Zarvok team. Fonts: DejaVu. Thank you for playing!");
    // Between the panel and the footer the main menu's publisher line writes at the screen's foot.
    skin.text_button("credits/ok", 290, 462, "big", "ok", "OK");
}

}  // namespace zarvok_content
