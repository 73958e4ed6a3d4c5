// The game's own screens: the playfield node (offsets, sounds, text colours, medals, shooter
// lightning), the HUD, the pause and end-of-stage dialogs, the statistics page, the campaign map
// with a button for every level and sub-level, and the trophy room with all medals.
#include <cmath>
#include <cstdio>
#include <vector>

#include "level_plans.hpp"
#include "medal_goals.hpp"
#include "pictures.hpp"
#include "skin_builder.hpp"
#include "strips.hpp"

namespace zarvok_content {

const char* const kMedalNames[24] = {
    "consume_red", "consume_grey", "consume_white", "chain", "knock_zarvok_red", "knock_zarvok_grey",
    "knock_zarvok_white", "sniper_shot_grey", "sniper_shot_red", "sniper_shot_white", "indirect", "combo",
    "jewels", "zarvoks_destroying_sublevel", "zarvoks_destroying_global", "zarvoks_back_home", "play_time",
    "completing_sublevels", "catching_bonuses", "quick_complete_sublevels", "game_complete",
    "game_complete_without_continues", "game_complete_without_lost_life", "prize_place"};

const char* const kGameSounds[] = {"ball_consuming", "catch_bonus", "sequence_roll_in_complete", "lightning",
                                   "lightning_intensive", "intensify", "ballfree_hit", "bomb", "bomb_intensive",
                                   "sequences_connection", "shoot", "complete_effect", "complete_effect_start",
                                   "aiming_hit", "aiming_hit_intensive", "medal_start_fly", "medal_arrive",
                                   "sequence_roll"};
const std::size_t kGameSoundCount = sizeof kGameSounds / sizeof kGameSounds[0];

namespace {

// Where the campaign map puts a stage's button (top left corner): the stages of all levels lie in
// play order along one road that winds from left to right; each level's medallion stands above
// its four stages.
std::pair<int, int> stage_button_at(std::size_t level, std::size_t stage) {
    const double i = static_cast<double>(level * 4 + stage);
    return {40 + static_cast<int>(i * 62), 322 + static_cast<int>(std::lround(64 * std::sin(i * 1.05)))};
}
std::pair<int, int> level_button_at(std::size_t level) {
    const int first = stage_button_at(level, 0).first, last = stage_button_at(level, 3).first;
    return {(first + last + 56) / 2 - 55, 110};
}

// A level's medallion: a round window onto its own scenery, with its number.
void paint_level_badge(cairo_t* cr, double w, double h, const Theme& theme, std::size_t level) {
    const double cx = w / 2, cy = h / 2, r = w / 2 - 8;
    glow(cr, cx, cy, w / 2, theme.accent, 0.6);
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    fill_gradient(cr, cairo_pattern_create_linear(0, cy - r, 0, cy + r), {{0, theme.ground_top}, {1, theme.ground_bottom}});
    // Five figures in a row under the number, centred in the window: the step is short enough that
    // the outer two, low in the circle where it narrows, stay whole inside the rim, and the row
    // starts low enough that the taller figures clear the number's foot.
    const double step = r * 0.28;
    for (int k = 0; k < 5; ++k) {
        const double x = cx + (k - 2) * step, y = cy + r * 0.35 + 4 + (k % 2) * 8;
        if (theme.pattern == 0) {
            sphere(cr, x, y - 9, 7.5, hex(0x388E3C));  // trees, apart at the row's step
            cairo_rectangle(cr, x - 1.5, y - 2, 3, 8);
            set_color(cr, hex(0x5D4037));
            cairo_fill(cr);
        } else if (theme.pattern == 1) {
            cairo_arc(cr, x, y, 8, M_PI, 2 * M_PI);  // waves
            set_color(cr, hex(0xE0F7FA), 0.8);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        } else {
            star_path(cr, x, y - 4, 8, 3, 5, 0.3);  // sparks over the rocks
            set_color(cr, hex(0xFFB300));
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    set_color(cr, theme.groove.scaled(0.7));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    centred_text(cr, cx, cy - r * 0.25, 34, std::to_string(level + 1), {1, 1, 1});
}

void playfield(SkinBuilder& skin) {
    skin.dimensions("game", 800, 600);
    skin.set("game/background_shift", "offset", SkinBuilder::pair(kShiftX, kShiftY));
    skin.set("game/ball_shadow", "offset", "3,4");
    skin.set("game/platform_shadow", "offset", "4,6");
    for (const char* sound : kGameSounds) skin.set(std::string("game/sounds/") + sound, "path", std::string("sounds/") + sound);
    const std::vector<std::pair<const char*, std::uint32_t>> colors = {
        {"red", 0xFF5252}, {"green", 0x69F0AE}, {"blue", 0x448AFF}, {"yellow", 0xFFFF00}, {"black", 0xB0BEC5},
        {"grey", 0xE0E0E0}, {"purple", 0xE040FB}, {"wild", 0xFFFFFF}, {"white", 0xFFFFFF}, {"bonus_catch", 0xFFD740},
        {"level_complete_effect_points", 0xFFF59D}, {"debug", 0xFF00FF}};
    for (const auto& [name, rgb] : colors) skin.color(std::string("game/text_colors/") + name, rgb);
    // The centre of the first earned medal and the step from one to the next (the 48-pixel pictures
    // and a little room). The one row lies between the HUD and the ways' band, the only stretch of
    // every sub-level where no way runs: fourteen fit across the frame, and further medals share the
    // last place.
    skin.position("game/medals/game-screen", 56, 72);
    skin.dimensions("game/medals/game-screen", 54, 54);
    skin.set("game/medals/game-screen", "num_at_row", "14");
    skin.set("game/medals/game-screen", "num_rows", "1");
    // Where the points and words that pop up in play keep off, so they stay readable.
    skin.set("game/den", "size", std::to_string(kDenSize));
    // A resting medal's count: in the trophy room's dark colour of counts, which the font's light
    // halo keeps readable on every stage's field.
    skin.font("game/medals", kFontMedalCount);
    skin.set("game/platform_lightnings", "num_lightnings", "2");
    skin.set("game/platform_lightnings", "dtime_min", "2");
    skin.set("game/platform_lightnings", "dtime_max", "5");
    for (int i = 0; i < 2; ++i) {
        const std::string node = "game/platform_lightnings/lightning" + std::to_string(i);
        skin.set(node, "time", "0.4");
        skin.set(node, "offset", i == 0 ? "0,-6" : "0,4");
    }
}

void hud(SkinBuilder& skin) {
    const std::string h = "game/interface";
    skin.position(h, 14, 10);
    skin.dimensions(h, 772, 34);
    // The texts, pictures and word share one row, their baselines level, high enough that the
    // progress bar runs below all of them along the HUD's foot.
    // Centred: far enough in for "Stage 3-4" to stay inside the frame.
    skin.label(h + "/stage", 62, 3, 0xFFFFFF, kFontHud);
    skin.label(h + "/score", 250, 3, 0xFFF59D, kFontHud);
    // Centred far enough right of the heart for two figures.
    skin.label(h + "/lives", 480, 3, 0xFFFFFF, kFontHud);
    skin.label(h + "/coins", 560, 3, 0xFFD740, kFontHud);
    skin.text("game/interface/stage", "Stage %stage%");
    skin.position(h + "/life-image", 440, 2);
    // A heart, flat and pointed, so that it is never taken for a red ball.
    skin.image("menu/" + h + "/life-image", 24, 24, [](cairo_t* cr, double w, double hh) {
        cairo_move_to(cr, w / 2, hh - 2);
        cairo_curve_to(cr, 1, hh * 0.55, 1, 2, w * 0.3, 3);
        cairo_curve_to(cr, w * 0.42, 3, w / 2, hh * 0.22, w / 2, hh * 0.3);
        cairo_curve_to(cr, w / 2, hh * 0.22, w * 0.58, 3, w * 0.7, 3);
        cairo_curve_to(cr, w - 1, 2, w - 1, hh * 0.55, w / 2, hh - 2);
        cairo_close_path(cr);
        fill_gradient(cr, cairo_pattern_create_linear(0, 0, 0, hh), {{0, hex(0xFF6F91)}, {1, hex(0xC2185B)}}, true);
        set_color(cr, {1, 1, 1});
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    });
    skin.position(h + "/coin-image", 530, 2);
    skin.image("menu/" + h + "/coin-image", 24, 24, [](cairo_t* cr, double w, double hh) {
        sphere(cr, w / 2, hh / 2, 10, hex(0xFFC107));
        centred_text(cr, w / 2, hh / 2, 11, "Z", hex(0xFFF8E1));
    });
    // Its foot 3 pixels above the HUD's, where the points rising from a burst on the topmost ways
    // stop.
    skin.position(h + "/level-progress", 120, 27);
    skin.image("menu/" + h + "/level-progress", 540, 4, [](cairo_t* cr, double w, double hh) {
        cairo_rectangle(cr, 0, 0, w, hh);
        fill_gradient(cr, cairo_pattern_create_linear(0, 0, w, 0), {{0, {0.3, 0.8, 0.3}}, {1, {1.0, 0.85, 0.2}}});
    });
    skin.text_button(h + "/menu", 680, 0, "menu", "menu", "Menu");
    // The word is drawn from its baseline, the labels hang from their top: the labels' baseline
    // lies the font's ascent below their top.
    skin.position(h + "/word", 330, 20);
    skin.font(h + "/word", kFontHud);
    skin.color(h + "/word/active-color", 0xFFD740);
    skin.color(h + "/word/inactive-color", 0x78909C);
}

void game_dialogs(SkinBuilder& skin) {
    // Three buttons of the small style need the wide dialog.
    skin.dialog("game-break", "wide", "Paused", "The game waits for you.");
    skin.text_button("game-break/continue", 30, 260, "small", "continue", "Continue");
    skin.text_button("game-break/options", 185, 260, "small", "options", "Options");
    skin.text_button("game-break/exit", 340, 260, "small", "exit", "Main Menu");
    skin.dialog("game-pause", "small", "Pause", "Click to go on.");
    skin.dialog("lose-life", "small", "Oops!", "A chain reached the den. You lose a life.");
    skin.text_button("lose-life/continue", 135, 160, "small", "continue", "Continue");
    skin.dialog("mission-failed", "small", "Stage failed", "No lives left. Try again?");
    skin.text_button("mission-failed/restart", 50, 160, "small", "restart", "Restart");
    skin.text_button("mission-failed/quit", 220, 160, "small", "quit", "Quit");
}

void statistics(SkinBuilder& skin) {
    skin.screen("mission-complete", 800, 600, [](cairo_t* cr, double w, double h) {
        // The banner is left empty: the screen writes its own title into it, "Stage 1-2 complete!"
        // after a stage, "Best of all stages" when opened from the map, where each row holds the
        // best of every stage played, not the last stage's.
        paint_screen(cr, w, h, hex(0x81C784), hex(0x1B5E20), "");
        paint_title_banner(cr, w, "");
        panel(cr, 100, 150, w - 200, 340, 20, hex(0xFFF8E1), hex(0xFFE0B2), hex(0x8D6E63), 3);
    });
    skin.label("mission-complete/game-stage", 300, 32, 0xFFFFFF, kFontTitle);
    skin.label("mission-complete/titles", 130, 165, 0x6D4C41, kFontText);
    const std::string t = "mission-complete/table";
    skin.position(t, 130, 200);
    skin.color(t, 0x3E2723);
    skin.set(t, "string_height", "22");
    // The values stand in the panel's right half, so the table spans the panel; their tooltip areas
    // do not overlap.
    skin.set(t, "column1", "430");
    skin.set(t, "column2", "590");
    skin.set(t, "tooltip_width", "150");
    skin.font(t, kFontText);
    skin.tooltip("mission-complete/tooltip");
    skin.text_button("mission-complete/ok", 290, 510, "big", "ok", "OK");
    skin.text("mission-complete/game-stage-complete", "Stage %stage% complete!");
    skin.text("mission-complete/game-stage", "Stage %stage%");
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"statistics", "Best of all stages"}, {"type", "Results"}, {"your", "Yours"}, {"best", "Best"}, {"score", "Score"},
        {"chains_number", "Chains"}, {"combos_number", "Combos"}, {"indirect_number", "Bank shots"},
        {"sniper_number", "Sniper shots"}, {"coins_number", "Coins"}, {"words_number", "Words"},
        {"chain_max", "Longest chain"}, {"combo_max", "Biggest combo"}, {"indirect_max", "Biggest bank shot"},
        {"lifes_expend", "Lives lost"}, {"time_expend", "Time"}};
    for (const auto& [key, value] : rows) skin.text(std::string("stats-screen/") + key, value);
}

void campaign_map(SkinBuilder& skin) {
    const std::vector<LevelPlan> levels = campaign();
    skin.screen("campaign", 800, 600, [&levels](cairo_t* cr, double w, double h) {
        // The map serves the campaign and single games alike, so its title names neither.
        paint_screen(cr, w, h, hex(0xA5D6A7), hex(0x33691E), "Choose a Stage");
        // Each level's own ground behind its stages, and its medallion faded until it is lit.
        for (std::size_t l = 0; l < levels.size(); ++l) {
            const Theme& theme = levels[l].theme;
            const double x0 = stage_button_at(l, 0).first - 3, x1 = stage_button_at(l, 3).first + 59;
            rounded_rect(cr, x0, 96, x1 - x0, 420, 26);
            fill_gradient(cr, cairo_pattern_create_linear(0, 96, 0, 516), {{0, theme.ground_top}, {1, theme.ground_bottom}}, true);
            set_color(cr, theme.groove.scaled(0.6), 0.8);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            const auto [lx, ly] = level_button_at(l);
            cairo_push_group(cr);
            cairo_translate(cr, lx, ly);
            paint_level_badge(cr, 110, 110, theme, l);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 0.45);
        }
        // The road joins the stages in the order they are played.
        std::vector<std::pair<double, double>> stops;
        for (std::size_t l = 0; l < levels.size(); ++l)
            for (std::size_t s = 0; s < levels[l].sub_levels.size(); ++s) {
                const auto [x, y] = stage_button_at(l, s);
                stops.emplace_back(x + 28, y + 28);
            }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (const auto& [width, shade] : {std::pair{26.0, 0.25}, std::pair{20.0, 0.8}}) {
            cairo_new_path(cr);
            cairo_move_to(cr, stops[0].first, stops[0].second);
            for (std::size_t i = 1; i < stops.size(); ++i) {
                const auto [x0, y0] = stops[i - 1];
                const auto [x1, y1] = stops[i];
                cairo_curve_to(cr, (x0 + x1) / 2, y0, (x0 + x1) / 2, y1, x1, y1);
            }
            set_color(cr, hex(0xD7B98E).scaled(shade), 1.0);
            cairo_set_line_width(cr, width);
            cairo_stroke(cr);
        }
        // Every stage's place: a stone with a padlock, covered by the stage's own picture once open.
        for (const auto& [x, y] : stops) {
            sphere(cr, x, y, 24, hex(0x9E9E9E));
            rounded_rect(cr, x - 8, y - 2, 16, 13, 2);
            set_color(cr, hex(0x424242));
            cairo_fill(cr);
            cairo_arc(cr, x, y - 3, 5.5, M_PI, 2 * M_PI);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        }
    });
    // The sub-level tooltip puts the score after each of these.
    skin.text("campaign/your", "Your score:");
    skin.text("campaign/best", "Best score:");
    skin.text_button("campaign/start", 600, 530, "small", "start", "Start");
    skin.text_button("campaign/back", 50, 530, "small", "back", "Back");
    skin.text_button("campaign/stats", 325, 530, "small", "stats", "Statistics");
    skin.tooltip("campaign/sublevel-button/tooltip");
    // The shines of level and stage buttons: a still halo and a turning ring of rays, both open in
    // the middle so the picture and its label stay readable under them.
    auto shines = [&skin](const std::string& node, int size, int rays, std::uint32_t glow_rgb) {
        skin.image("menu/" + node + "/shine_static", size, size, [glow_rgb](cairo_t* cr, double w, double h) {
            cairo_pattern_t* halo = cairo_pattern_create_radial(w / 2, h / 2, w * 0.36, w / 2, h / 2, w / 2);
            const Rgb c = hex(glow_rgb);
            cairo_pattern_add_color_stop_rgba(halo, 0, c.r, c.g, c.b, 0.0);
            cairo_pattern_add_color_stop_rgba(halo, 0.35, c.r, c.g, c.b, 0.85);
            cairo_pattern_add_color_stop_rgba(halo, 1, c.r, c.g, c.b, 0.0);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_set_source(cr, halo);
            cairo_fill(cr);
            cairo_pattern_destroy(halo);
        });
        skin.animation("menu/" + node + "/shine_dynamic", size, size, 8, [size, rays](cairo_t* cr, int cel, double cx, double cy) {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, size * 0.05);
            for (int k = 0; k < rays; ++k) {
                const double a = cel * M_PI / (4 * rays) + k * 2 * M_PI / rays;
                cairo_move_to(cr, cx + size * 0.40 * std::cos(a), cy + size * 0.40 * std::sin(a));
                cairo_line_to(cr, cx + size * 0.48 * std::cos(a), cy + size * 0.48 * std::sin(a));
            }
            cairo_set_source_rgba(cr, 1, 1, 0.75, 0.8);
            cairo_stroke(cr);
        });
    };
    shines("campaign/level-button", 110, 12, 0xFFF59D);
    shines("campaign/sublevel-button", 56, 8, 0xFFFFFF);
    skin.animation("menu/campaign/sublevel-button/animation", 40, 48, 8, [](cairo_t* cr, int cel, double cx, double cy) {
        // A bouncing arrow over the stage to play next.
        const double y = cy - 6 + 5 * std::sin(cel * M_PI / 4);
        cairo_move_to(cr, cx, y + 18);
        cairo_line_to(cr, cx - 14, y);
        cairo_line_to(cr, cx - 5, y);
        cairo_line_to(cr, cx - 5, y - 14);
        cairo_line_to(cr, cx + 5, y - 14);
        cairo_line_to(cr, cx + 5, y);
        cairo_line_to(cr, cx + 14, y);
        cairo_close_path(cr);
        set_color(cr, hex(0xFF5252));
        cairo_fill_preserve(cr);
        set_color(cr, {1, 1, 1});
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const std::string n = "campaign/level-button/stage" + std::to_string(l);
        const Theme theme = levels[l].theme;
        skin.image("menu/" + n + "/light_on", 110, 110,
                   [theme, l](cairo_t* cr, double w, double h) { paint_level_badge(cr, w, h, theme, l); });
        skin.alias("menu/" + n + "/shine_static", "menu/campaign/level-button/shine_static");
        skin.alias("menu/" + n + "/shine_dynamic", "menu/campaign/level-button/shine_dynamic");
        const auto [lx, ly] = level_button_at(l);
        // The button takes the cursor and clicks over its picture.
        skin.position(n, lx, ly);
        skin.dimensions(n, 110, 110);
        skin.set(n + "/sound", "path", "sounds/btn_%state%");
        skin.position(n + "/image", lx, ly);
        skin.set(n + "/image", "shine_dynamic_play_time", "1.5");
        skin.text("campaign/level-button/stage" + std::to_string(l), levels[l].name);
        for (std::size_t s = 0; s < levels[l].sub_levels.size(); ++s) {
            const std::string m = "campaign/sublevel-button/stage" + std::to_string(l) + "-" + std::to_string(s);
            const std::string number = std::to_string(l + 1) + "-" + std::to_string(s + 1);
            for (bool record : {false, true}) {
                skin.image("menu/" + m + (record ? "/image_record" : "/image"), 56, 56, [theme, number, record](cairo_t* cr, double w, double h) {
                    sphere(cr, w / 2, h / 2, 24, theme.ground_bottom.mixed({1, 1, 1}, 0.2));
                    centred_text(cr, w / 2, h / 2, 15, number, {1, 1, 1});
                    if (record) {
                        star_path(cr, w - 12, 12, 10, 4, 5);
                        set_color(cr, hex(0xFFD700));
                        cairo_fill(cr);
                    }
                });
            }
            skin.alias("menu/" + m + "/shine_static", "menu/campaign/sublevel-button/shine_static");
            skin.alias("menu/" + m + "/shine_dynamic", "menu/campaign/sublevel-button/shine_dynamic");
            skin.alias("menu/" + m + "/animation", "menu/campaign/sublevel-button/animation");
            const auto [x, y] = stage_button_at(l, s);
            skin.position(m, x, y);
            skin.dimensions(m, 56, 56);
            skin.set(m + "/sound", "path", "sounds/btn_%state%");
            skin.position(m + "/image", x, y);
            skin.set(m + "/image", "shine_dynamic_play_time", "1.2");
            skin.position(m + "/animation", x + 8, y - 46);
            skin.set(m + "/animation", "play_time", "0.8");
        }
    }
}

// Top left corner of a medal's tile in the trophy room: eight medals to a row, the three levels of
// one medal in a small triangle (bronze and silver side by side, gold below between them). Between
// two rows a band as high as a one-line tooltip and its gaps stays free.
std::pair<int, int> trophy_tile_at(int medal, int level) {
    const int x = 40 + (medal % 8) * 90 + (level == 1 ? 44 : level == 2 ? 22 : 0);
    const int y = 112 + (medal / 8) * 136 + (level == 2 ? 42 : 0);
    return {x, y};
}

void trophy_room(SkinBuilder& skin) {
    skin.screen("trophy-room", 800, 600, [](cairo_t* cr, double w, double h) {
        paint_screen(cr, w, h, hex(0xCE93D8), hex(0x4A148C), "Trophy Room");
        panel(cr, 30, 95, w - 60, 420, 20, hex(0xFFF8E1), hex(0xFFE0B2), hex(0x8D6E63), 3);
        // Every medal's own picture, faded into the panel, so an empty room shows what there is
        // to win; a tile draws the medal in full over its faded self once it is won.
        for (int m = 0; m < 24; ++m) {
            // The whole-game medals have one grade only.
            for (int level = 0; level < (m >= 20 && m <= 22 ? 1 : 3); ++level) {
                const auto [x, y] = trophy_tile_at(m, level);
                cairo_arc(cr, x + 24, y + 26, 21, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 0.55, 0.43, 0.39, 0.12);
                cairo_fill(cr);
                cairo_push_group(cr);
                paint_medal(cr, x + 24, y + 26, 20, m, level);
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, 0.3);
            }
        }
    });
    skin.text_button("trophy-room/ok", 290, 530, "big", "ok", "OK");
    skin.tooltip("trophy-room/tooltip");
    // A tile's text on one line stands in the band between two rows of tiles, hiding none.
    skin.set("trophy-room/tooltip", "max_width", "600");
    skin.color("trophy-room/medals/num", 0x4E342E);
    skin.font("trophy-room/medals/num", kFontCount);
    // A grade's count of wins stands beside its medal's foot, clear of all three medals, up to the
    // widest count a player keeps: bronze's under it towards gold, silver's the same on the other
    // side, gold's beside its foot on the right, below silver's. Each offset is the top of the
    // count's line, at its right end for bronze and at its left end for the others. Silver's count
    // and the next column's bronze count share the room between two golds, a digit's width apart
    // at three digits each; each stands a row nearer its own medal's foot than the gold beside it.
    const struct {
        const char* offset;
        const char* align;
    } counts[3] = {{"29,45", "right"}, {"19,45", "left"}, {"41,29", "left"}};
    for (int level = 0; level < 3; ++level) {
        const std::string node = "trophy-room/medals/num/level" + std::to_string(level);
        skin.set(node, "offset", counts[level].offset);
        skin.set(node, "align", counts[level].align);
    }
    const std::string a = "trophy-room/medals/appearance_in_game";
    skin.position(a, 400, 300);
    skin.set(a, "speed", "200");
    skin.set(a, "acceleration", "400");
    skin.set(a, "scale_start", "3");
    skin.set(a, "dtime_effect", "0.3");
    for (int m = 0; m < 24; ++m) {
        const std::string name = kMedalNames[m];
        for (int level = 0; level < 3; ++level) {
            const std::string id = "menu/game/medals/" + name + std::to_string(level);
            skin.image(id, 48, 48, [m, level](cairo_t* cr, double w, double h) { paint_medal(cr, w / 2, h / 2 + 2, 20, m, level); });
            const std::string node = "trophy-room/medals/" + name + "/level" + std::to_string(level);
            const auto [x, y] = trophy_tile_at(m, level);
            skin.position(node, x, y);
            skin.dimensions(node, 48, 48);
        }
        // Thresholds rise strictly from bronze to gold.
        const MedalGoal& goal = medal_goal(m);
        auto three = [](const int (&v)[3]) { return std::to_string(v[0]) + ";" + std::to_string(v[1]) + ";" + std::to_string(v[2]); };
        skin.set("trophy-room/medals/" + name + "/norm", "value", three(goal.value));
        skin.set("trophy-room/medals/" + name + "/norm", "time", three(goal.time_s));
    }
}

}  // namespace

void build_game_screens(SkinBuilder& skin) {
    skin.button_style("menu", 90, 30, 0x5C6BC0);
    playfield(skin);
    hud(skin);
    game_dialogs(skin);
    statistics(skin);
    campaign_map(skin);
    trophy_room(skin);
}

}  // namespace zarvok_content
