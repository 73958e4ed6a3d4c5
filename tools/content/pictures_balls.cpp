// The balls (eight colours with their symbols, wild, bomb, lightning, aiming), their glows and
// shadow, and the shooter with the balls it holds and its lightning arcs.
#include <cmath>

#include "pictures.hpp"
#include "strips.hpp"

namespace zarvok_content {

namespace {

// Draws the balls, their glows and the shooter with cairo, as strips of animation cels or single
// pictures. The two public writers pass small lambdas to strip and picture, which call them back
// with the cel number and centre, or with the width and height. The painters work from their
// arguments alone and keep no state between cels, so the cel number decides each frame. The still
// balls for the shooter use the same painters with cel 0, which keeps them matched to the rolling
// ones.
constexpr int kBall = kBallSize;
constexpr int kTurns = 16;

void colour_ball(cairo_t* cr, int color, int cel, int cels, double cx, double cy, double r) {
    sphere(cr, cx, cy, r, ball_color(color));
    // The symbol turns with the ball; a faint band shows the roll.
    const double a = cel * 2 * M_PI / cels;
    // The clip keeps the band inside the ball. Clips can only shrink, so the restore is what lifts
    // this one, along with the rotation.
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, a);
    cairo_rectangle(cr, -r, -1.2, 2 * r, 2.4);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_fill(cr);
    cairo_restore(cr);
    // Drawn after the restore with the angle passed in; under the rotation above it would turn
    // twice.
    ball_symbol(cr, color, cx, cy, r * 0.95, a);
}

void wild_ball(cairo_t* cr, int cel, double cx, double cy, double r) {
    sphere(cr, cx, cy, r, hex(0xFFFFFF));
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * M_PI);
    cairo_clip(cr);
    for (int k = 0; k < 6; ++k) {
        const double a0 = cel * M_PI / 8 + k * M_PI / 3;
        // Starting at the centre makes the arc add a straight edge, so closing the path gives a 60
        // degree wedge. The wedges are translucent and let the white sphere's shading through.
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r, a0, a0 + M_PI / 3);
        cairo_close_path(cr);
        set_color(cr, ball_color(k == 4 ? 6 : k), 0.55);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // The highlight lies 0.5 r from the centre, since 0.3 and 0.4 make 0.5, and reaches another
    // 0.5 r, so it just touches the rim.
    glow(cr, cx - r * 0.3, cy - r * 0.4, r * 0.5, {1, 1, 1}, 0.9);
    star_path(cr, cx, cy, r * 0.5, r * 0.2, 4, cel * 0.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_fill(cr);
}

void bolt(cairo_t* cr, double cx, double cy, double s) {
    // Leaves only a path, 2s high, for the caller to fill and stroke; clearing first keeps
    // leftover points out of it.
    cairo_new_path(cr);
    cairo_move_to(cr, cx + 0.15 * s, cy - s);
    cairo_line_to(cr, cx - 0.45 * s, cy + 0.1 * s);
    cairo_line_to(cr, cx - 0.02 * s, cy + 0.1 * s);
    cairo_line_to(cr, cx - 0.2 * s, cy + s);
    cairo_line_to(cr, cx + 0.5 * s, cy - 0.2 * s);
    cairo_line_to(cr, cx + 0.05 * s, cy - 0.2 * s);
    cairo_close_path(cr);
}

void special_ball(cairo_t* cr, int kind, bool intensive, int cel, double cx, double cy, double r) {
    // Drawn first so that the ball covers its middle. Over eight cels the sine makes one full
    // swing, taking the strength between 0.3 and 0.9 and back without a jump.
    if (intensive) glow(cr, cx, cy, r + 2, hex(0xFF9100), 0.6 + 0.3 * std::sin(cel * M_PI / 4));
    if (kind == 0) {  // bomb
        sphere(cr, cx, cy + 1, r - 1.5, hex(0x33363D));
        cairo_set_line_width(cr, 1.6);
        cairo_move_to(cr, cx + r * 0.3, cy - r * 0.6);
        cairo_curve_to(cr, cx + r * 0.5, cy - r, cx + r * 0.8, cy - r * 0.8, cx + r * 0.85, cy - r * 0.95);
        set_color(cr, hex(0xC8A165));
        cairo_stroke(cr);
        glow(cr, cx + r * 0.85, cy - r * 0.95, 3.5 + (cel % 2), hex(0xFFEA00), 1.0);
    } else if (kind == 1) {  // lightning
        sphere(cr, cx, cy, r - 0.5, hex(0x4FC3F7));
        bolt(cr, cx, cy, r * 0.75);
        cairo_set_source_rgba(cr, 1, 1, 0.6, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.9, 0.6, 0, 1);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    } else {  // aiming
        sphere(cr, cx, cy, r - 0.5, hex(0xEF5350));
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * M_PI);
        cairo_stroke(cr);
        // Eight cels of 11.25 degrees make a quarter turn, after which the four-armed cross looks
        // the same, so the strip loops smoothly.
        const double a = cel * M_PI / 16;
        for (int k = 0; k < 4; ++k) {
            const double b = a + k * M_PI / 2;
            cairo_move_to(cr, cx + r * 0.25 * std::cos(b), cy + r * 0.25 * std::sin(b));
            cairo_line_to(cr, cx + r * 0.85 * std::cos(b), cy + r * 0.85 * std::sin(b));
        }
        cairo_stroke(cr);
    }
}

}  // namespace

void write_ball_pictures(Output& out) {
    // 12.5 - 0.6 gives 11.9, a little short of the picture's edge, so the rim's soft pixels are
    // not cut off.
    const double r = kBall / 2.0 - 0.6;
    for (int c = 0; c < 8; ++c) {
        strip(out, "balls", std::string("ball-") + kBallColorNames[c], kBall, kBall, kTurns,
              [c, r](cairo_t* cr, int cel, double cx, double cy) { colour_ball(cr, c, cel, kTurns, cx, cy, r); });
        strip(out, "platform", std::string("platform_ball_") + kBallColorNames[c], kBall, kBall, 1,
              [c, r](cairo_t* cr, int, double cx, double cy) { colour_ball(cr, c, 0, 1, cx, cy, r); });
    }
    strip(out, "balls", "ball-wild", kBall, kBall, 8,
          [r](cairo_t* cr, int cel, double cx, double cy) { wild_ball(cr, cel, cx, cy, r); });
    strip(out, "platform", "platform_ball_wild", kBall, kBall, 1,
          [r](cairo_t* cr, int, double cx, double cy) { wild_ball(cr, 0, cx, cy, r); });
    strip(out, "balls", "wild_ball_stars", 41, 41, 12, [](cairo_t* cr, int cel, double cx, double cy) {
        for (int k = 0; k < 5; ++k) {
            const double a = cel * M_PI / 6 + k * 2 * M_PI / 5;
            // The stars stand 72 degrees apart and swing between 13 and 17 pixels from the centre,
            // each at its own point of the swing because of k.
            const double d = 15 + 2 * std::sin(cel + k);
            star_path(cr, cx + d * std::cos(a), cy + d * std::sin(a), 4, 1.5, 4, a);
            set_color(cr, ball_color(k), 0.95);
            cairo_fill(cr);
        }
    });
    // The order must match the kinds special_ball tells apart: 0 bomb, 1 lightning, 2 aiming.
    const char* const specials[] = {"bomb", "lightning", "aiming_hit"};
    for (int k = 0; k < 3; ++k) {
        for (bool intensive : {false, true}) {
            strip(out, "balls", std::string("ball-") + specials[k] + (intensive ? "_intensive" : ""), kBall + 6, kBall + 6, 8,
                  [k, intensive, r](cairo_t* cr, int cel, double cx, double cy) {
                      special_ball(cr, k, intensive, cel, cx, cy, r);
                  });
        }
        strip(out, "platform", std::string("platform_ball_") + specials[k], kBall, kBall, 1,
              [k, r](cairo_t* cr, int, double cx, double cy) { special_ball(cr, k, false, 0, cx, cy, r); });
    }
    strip(out, "balls", "ball_glowing_active", 41, 41, 1,
          [](cairo_t* cr, int, double cx, double cy) { glow(cr, cx, cy, 20, hex(0xFFF59D), 0.9); });
    strip(out, "balls", "ball_glowing_passive", 41, 41, 1,
          [](cairo_t* cr, int, double cx, double cy) { glow(cr, cx, cy, 20, hex(0x90CAF9), 0.6); });
    strip(out, "balls", "ball_shadow", kBall + 4, kBall + 4, 1,
          [](cairo_t* cr, int, double cx, double cy) { glow(cr, cx, cy, 14, {0, 0, 0}, 0.55); });
}

void write_platform_pictures(Output& out) {
    // The shooter: a carved wooden sled with two cups for the balls it holds.
    auto shooter = [](cairo_t* cr, double w, double h) {
        panel(cr, 4, 14, w - 8, h - 20, 14, hex(0xC98B4B), hex(0x7A4A22), hex(0x4E2E14), 2.5);
        for (const Pt& cup : kShooterCups) {
            const double x = cup.x, y = cup.y, r = kShooterCupRadius;
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            // The dark inner circle sits 3 pixels below the cup's centre, which makes the hollow
            // look lit from above.
            cairo_pattern_t* p = cairo_pattern_create_radial(x, y + 3, 3, x, y, r);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.25, 0.15, 0.08);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.62, 0.42, 0.22);
            cairo_set_source(cr, p);
            cairo_fill_preserve(cr);
            // The context holds its own reference to the pattern, so this gives up only the one
            // made here.
            cairo_pattern_destroy(p);
            set_color(cr, hex(0x4E2E14));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        // A golden arrow between the cups points the way shots go.
        cairo_move_to(cr, 67.5, 4);
        cairo_line_to(cr, 74, 14);
        cairo_line_to(cr, 61, 14);
        cairo_close_path(cr);
        set_color(cr, hex(0xFFC107));
        cairo_fill(cr);
        for (double x : {22.0, 113.0}) {
            sphere(cr, x, h - 7, 5, hex(0xB0BEC5));
        }
    };
    picture(out, "Common", "platform", "platform", kShooterWidth, kShooterHeight, shooter);
    picture(out, "Common", "platform", "platform_shadow", kShooterWidth, kShooterHeight, [](cairo_t* cr, double w, double h) {
        cairo_save(cr);
        // The glow is a unit circle stretched to 64 by 16 pixels, which makes it an ellipse.
        // Moving before scaling keeps the 4 pixel drop in pixels.
        cairo_translate(cr, w / 2, h / 2 + 4);
        cairo_scale(cr, w / 2 - 4, h / 2 - 8);
        glow(cr, 0, 0, 1, {0, 0, 0}, 0.6);
        cairo_restore(cr);
    });
    for (int i = 0; i < 2; ++i) {
        strip(out, "platform", "platform_lightning" + std::to_string(i), 136, 40, 4,
              [i](cairo_t* cr, int cel, double cx, double cy) {
                  cairo_set_line_width(cr, 2);
                  cairo_move_to(cr, cx - 60, cy);
                  for (int k = 1; k <= 8; ++k) {
                      // The remainder less 5 runs from -5 to 5, so the arc strays at most 11
                      // pixels from the middle. With k = 1 and cel and i at 0, 7 - 5 gives 2, or
                      // 4.4 pixels down. No random numbers are used, so each run draws the same
                      // arcs.
                      const double y = cy + ((k * 7 + cel * 5 + i * 3) % 11 - 5) * 2.2;
                      cairo_line_to(cr, cx - 60 + k * 15, y);
                  }
                  cairo_set_source_rgba(cr, 0.7, 0.9, 1, 0.95);
                  // The path is kept so that the wide, faint stroke follows the same zigzag as the
                  // thin bright one.
                  cairo_stroke_preserve(cr);
                  cairo_set_line_width(cr, 6);
                  cairo_set_source_rgba(cr, 0.3, 0.6, 1, 0.35);
                  cairo_stroke(cr);
              });
    }
}

}  // namespace zarvok_content
