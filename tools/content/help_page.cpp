// The How to Play page: the game's own pictures (the shooter holding its balls as play shows
// them, a run of balls, bonuses, a coin and the word's letters) beside what each is for, and the
// keys of the game, painted into the page's background from the pictures already written.
#include <string>
#include <vector>

#include "gui_pictures.hpp"
#include "pictures.hpp"
#include "skin_builder.hpp"

namespace zarvok_content {

namespace {

const Rgb kInk = hex(0x3E2723);

// The first cel (cel_w wide) of a written picture, its top left corner at (x, y).
void first_cel(cairo_t* cr, const Output& out, const std::string& file, int cel_w, double x, double y) {
    cairo_surface_t* picture = cairo_image_surface_create_from_png(out.path(file).c_str());
    if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
        cairo_save(cr);
        cairo_rectangle(cr, x, y, cel_w, cairo_image_surface_get_height(picture));
        cairo_clip(cr);
        cairo_set_source_surface(cr, picture, x, y);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(picture);
}

void ball(cairo_t* cr, const Output& out, const char* colour, double cx, double cy) {
    first_cel(cr, out, std::string("data/images/balls/ball-") + colour + ".png", 25, cx - 12.5, cy - 12.5);
}

void bonus(cairo_t* cr, const Output& out, const std::string& name, double cx, double cy) {
    first_cel(cr, out, "data/images/bonuses/" + name + ".png", 32, cx - 16, cy - 16);
}

}  // namespace

void paint_help_shooter(cairo_t* cr, const Output& out, Pt corner, const char* fired, const char* next) {
    first_cel(cr, out, "data/images/platform/platform.png", kShooterWidth, corner.x, corner.y);
    // The game draws a ball's cel from its centre less half its width, counted in whole pixels.
    const double fired_x = corner.x + kShooterWidth / 2 - kBallSize / 2;
    const double fired_y = corner.y + kShooterHeight / 2 + kShooterFiredBallShift - kBallSize / 2;
    first_cel(cr, out, std::string("data/images/balls/ball-") + fired + ".png", kBallSize, fired_x, fired_y);
    for (const Pt& cup : kShooterCups) {
        first_cel(cr, out, std::string("data/images/platform/platform_ball_") + next + ".png", kBallSize,
                  corner.x + cup.x - kBallSize / 2.0, corner.y + cup.y - kBallSize / 2.0);
    }
}

void paint_help_page(cairo_t* cr, double w, double h, const Output& out) {
    paint_screen(cr, w, h, hex(0x4FC3F7), hex(0x1A237E), "How to Play");
    panel(cr, 60, 96, w - 120, 400, 20, hex(0xFFF8E1), hex(0xFFE0B2), hex(0x8D6E63), 3);
    const double text_x = 270;
    // The shooter as play draws it: the ball it fires above its middle, the next one in both cups.
    const Pt shooter = kHelpShooterCorner;
    paint_help_shooter(cr, out, shooter, "red", "blue");
    for (const Pt& cup : kShooterCups) paint_text_lines(cr, shooter.x + cup.x - 11, shooter.y + 66, 12, {"next"}, kInk);
    paint_text_lines(cr, text_x, 130, 16,
                     {"Slide the shooter with the mouse; a left click fires", "its ball. A right click takes the next ball."},
                     kInk);
    // Three of one colour burst.
    for (int i = 0; i < 3; ++i) ball(cr, out, "green", 130 + i * 26, 218);
    ball(cr, out, "yellow", 208, 218);
    paint_text_lines(cr, text_x, 212, 16,
                     {"Three or more balls of one colour together burst.", "Keep the chains away from the zarvok's den!"},
                     kInk);
    // Bonuses fall from bursts; the shooter catches them.
    int i = 0;
    for (const char* name : {"bomb", "lightning", "slowing", "stop"}) bonus(cr, out, name, 118 + 36 * i++, 282);
    paint_text_lines(cr, text_x, 276, 16,
                     {"Catch falling bonuses with the shooter: bombs,", "lightning, slow-downs and more."}, kInk);
    // Coins and the letters of the word.
    bonus(cr, out, "coin", 118, 344);
    for (int k = 0; k < 3; ++k) bonus(cr, out, "letter_" + std::to_string(k), 162 + 30 * k, 344);
    paint_text_lines(cr, text_x, 338, 16,
                     {"Coins give extra lives. Collect the letters", "Z-A-R-V-O-K for a big bonus."}, kInk);
    // The keys, in two columns under a rule.
    cairo_move_to(cr, 90, 372);
    cairo_line_to(cr, w - 90, 372);
    cairo_set_source_rgba(cr, 0.55, 0.43, 0.39, 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"Right click", "take the next ball"}, {"Space", "pause"}, {"Escape", "the game's menu"},
        {"F2", "save the game"},             {"F3", "load the saved game"}};
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const double x = k < 3 ? 100 : 430;
        const double y = 396 + static_cast<double>(k % 3) * 22;
        paint_text_lines(cr, x, y, 15, {keys[k].first}, hex(0xBF360C));
        paint_text_lines(cr, x + 110, y, 15, {keys[k].second}, kInk);
    }
}

}  // namespace zarvok_content
