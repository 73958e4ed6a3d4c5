// The effects (stars, bursts, glows, lightning), the four cursors, and the list that draws every
// game picture in turn.
#include <cmath>

#include "parts.hpp"
#include "pictures.hpp"
#include "strips.hpp"

namespace zarvok_content {

namespace {

// A burst of rays and a ring that grows and fades over the cels.
void burst(cairo_t* cr, int cel, int cels, double cx, double cy, double size, const Rgb& color) {
    // Taking the middle of the cel keeps t strictly between 0 and 1: with 8 cels it runs from
    // 0.0625 to 0.9375. The first cel therefore already has some size, and the last one is faint
    // but not fully transparent.
    const double t = (cel + 0.5) / cels;
    const double fade = 1.0 - t;
    glow(cr, cx, cy, size * (0.3 + 0.7 * t), color.mixed({1, 1, 1}, 0.4), fade);
    cairo_arc(cr, cx, cy, size * 0.9 * t, 0, 2 * M_PI);
    set_color(cr, color.mixed({1, 1, 1}, 0.6), fade);
    // The ring thins as it fades, from about 2.8 on the first of 8 cels to about 0.66 on the last.
    // The added 0.5 keeps the line from vanishing before the colour does.
    cairo_set_line_width(cr, 2.5 * fade + 0.5);
    cairo_stroke(cr);
    // Eight rays stand 45 degrees apart and are gathered into one path, which the single stroke
    // after the loop draws. Adding t to the angle turns them by a little under one radian over the
    // strip.
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4 + t;
        // Both ends scale with t, so a ray grows outward with the ring. Its outer end at 0.9 of
        // the size always lies on the ring's own radius.
        cairo_move_to(cr, cx + size * 0.3 * t * std::cos(a), cy + size * 0.3 * t * std::sin(a));
        cairo_line_to(cr, cx + size * 0.9 * t * std::cos(a), cy + size * 0.9 * t * std::sin(a));
    }
    set_color(cr, {1, 1, 1}, fade * 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void twinkle(cairo_t* cr, int cel, int cels, double cx, double cy, double size, const Rgb& color) {
    // Half a sine wave over the strip swells the star and shrinks it again. With 8 cels the factor
    // is about 0.68 at cels 0 and 7 and about 0.99 at cels 3 and 4, so the last size matches the
    // first when the strip repeats.
    const double s = 0.6 + 0.4 * std::sin(M_PI * (cel + 0.5) / cels);
    glow(cr, cx, cy, size * s, color, 0.7);
    star_path(cr, cx, cy, size * s, size * s * 0.22, 4, cel * 0.15);
    set_color(cr, color.mixed({1, 1, 1}, 0.7));
    cairo_fill(cr);
}

void lightning(cairo_t* cr, int cel, double cx, double w, double h, double thickness) {
    // The bolt climbs from the bottom edge to the top in 16 equal steps. No random numbers are
    // used, so a given cel has the same shape on each run.
    cairo_new_path(cr);
    cairo_move_to(cr, cx, h);
    for (int k = 1; k <= 16; ++k) {
        // The remainder gives 0 to 8 and taking 4 away centres it, so the sideways shift is at
        // most 4/14 of w. For cel 0 the first steps are 0, 4, -1, 3, -2; with w at 40 a 4 means
        // about 11.4 pixels. The cel must not be negative, or the remainder would leave that
        // range.
        const double x = cx + (((k * 13 + cel * 7) % 9) - 4) * w / 14;
        cairo_line_to(cr, x, h - k * h / 16);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 0.35, 0.6, 1, 0.4);
    cairo_set_line_width(cr, thickness * 3);
    // The path is kept so that the narrow bright core follows exactly the same zigzag as the wide
    // blue halo below it.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 0.85, 0.95, 1, 1);
    cairo_set_line_width(cr, thickness);
    cairo_stroke(cr);
}

}  // namespace

// In the animated stars and bursts the cel count appears twice, once for strip and once inside the
// lambda, and the two must agree. If strip ran more cels than burst was told, t would pass 1 and
// the fade would turn negative. The sizes stay just under half the cel's side, such as 7 for 16
// and 23 for 48.
void write_effect_pictures(Output& out) {
    const Rgb gold = hex(0xFFD54F);
    strip(out, "effects", "star_tail", 16, 16, 4,
          [gold](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 4, cx, cy, 7, gold); });
    strip(out, "effects", "star_shining", 32, 32, 8,
          [gold](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 8, cx, cy, 15, gold); });
    // The lambda captures the colour index by value, so each strip keeps its own colour.
    for (int c = 0; c < 8; ++c) {
        strip(out, "effects", std::string("consuming_") + kBallColorNames[c], 48, 48, 8,
              [c](cairo_t* cr, int cel, double cx, double cy) { burst(cr, cel, 8, cx, cy, 23, ball_color(c)); });
    }
    // The colour index follows the cel here, so this one burst passes through the eight ball
    // colours as it grows.
    strip(out, "effects", "consuming_wild", 48, 48, 8, [](cairo_t* cr, int cel, double cx, double cy) {
        burst(cr, cel, 8, cx, cy, 23, ball_color(cel % 8));
    });
    strip(out, "effects", "catch_bonus_star_small", 24, 24, 6,
          [](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 6, cx, cy, 11, hex(0xFFF59D)); });
    strip(out, "effects", "catch_bonus_star_big", 48, 48, 8,
          [](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 8, cx, cy, 23, hex(0xFFF59D)); });
    // The bolt spans the full 256 height. Its swing of about 11.4 plus half of the 7.5 wide halo
    // comes to about 15 on either side, which stays inside a cel 48 wide.
    strip(out, "effects", "lightning_effect", 48, 256, 4,
          [](cairo_t* cr, int cel, double cx, double) { lightning(cr, cel, cx, 40, 256, 2.5); });
    strip(out, "effects", "lightning_intensive_effect", 96, 256, 4,
          [](cairo_t* cr, int cel, double cx, double) {
              // Two bolts stand 32 apart. The second is drawn two cels ahead, which shifts its
              // pattern by 14, or 5 after the remainder by 9, so the pair do not zigzag in step.
              lightning(cr, cel, cx - 16, 40, 256, 3);
              lightning(cr, cel + 2, cx + 16, 40, 256, 3);
          });
    strip(out, "effects", "explosion_center_star", 96, 96, 10,
          [](cairo_t* cr, int cel, double cx, double cy) { burst(cr, cel, 10, cx, cy, 46, hex(0xFF7043)); });
    strip(out, "effects", "explosion_star0", 32, 32, 6,
          [](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 6, cx, cy, 15, hex(0xFFAB40)); });
    strip(out, "effects", "explosion_star1", 24, 24, 6,
          [](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 6, cx, cy, 11, hex(0xFF6E40)); });
    strip(out, "effects", "intensify_effect", 64, 64, 8,
          [](cairo_t* cr, int cel, double cx, double cy) { burst(cr, cel, 8, cx, cy, 30, hex(0xFF9100)); });
    strip(out, "effects", "roll_in_center_star", 64, 64, 8,
          [](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 8, cx, cy, 30, hex(0x80DEEA)); });
    strip(out, "effects", "roll_in_star0", 24, 24, 6,
          [](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 6, cx, cy, 11, hex(0xB2EBF2)); });
    strip(out, "effects", "roll_in_star1", 16, 16, 6,
          [](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 6, cx, cy, 7, hex(0xE0F7FA)); });
    strip(out, "effects", "effect_level_complete", 128, 128, 10,
          [](cairo_t* cr, int cel, double cx, double cy) { burst(cr, cel, 10, cx, cy, 62, hex(0xFFEE58)); });
    strip(out, "effects", "effect_level_complete_explosion_star0", 32, 32, 6,
          [](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 6, cx, cy, 15, hex(0xFFF176)); });
    strip(out, "effects", "effect_level_complete_explosion_star1", 24, 24, 6,
          [](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 6, cx, cy, 11, hex(0xAED581)); });
    strip(out, "effects", "effect_head_and_tail_destroing_star0", 48, 48, 8,
          [](cairo_t* cr, int cel, double cx, double cy) { burst(cr, cel, 8, cx, cy, 23, hex(0x9CCC65)); });
    strip(out, "effects", "effect_head_and_tail_destroing_star1", 32, 32, 6,
          [](cairo_t* cr, int cel, double cx, double cy) { twinkle(cr, cel, 6, cx, cy, 15, hex(0xC5E1A5)); });
    strip(out, "effects", "effect_medal", 96, 96, 8,
          [](cairo_t* cr, int cel, double cx, double cy) { burst(cr, cel, 8, cx, cy, 46, hex(0xFFD700)); });
}

void write_cursor_pictures(Output& out) {
    // The hot spot is the picture's centre, so every pointer's tip sits at (24, 24).
    auto outline = [](cairo_t* cr, const Rgb& fill) {
        // The outline goes down first and keeps the path; the fill then covers its inner half. Of
        // the 2 pixel line, one dark pixel stays visible outside the shape. The final fill clears
        // the path for the next shape.
        cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
        cairo_set_line_width(cr, 2);
        cairo_stroke_preserve(cr);
        set_color(cr, fill);
        cairo_fill(cr);
    };
    picture(out, "Init", "cursors", "cursor/pointer", 48, 48, [outline](cairo_t* cr, double, double) {
        cairo_move_to(cr, 24, 24);
        cairo_line_to(cr, 24, 42);
        cairo_line_to(cr, 28.5, 37.5);
        cairo_line_to(cr, 32, 45);
        cairo_line_to(cr, 35, 43.5);
        cairo_line_to(cr, 31.5, 36.5);
        cairo_line_to(cr, 37.5, 36);
        cairo_close_path(cr);
        outline(cr, hex(0xFFF8E1));
    });
    // One shape serves two cursors, and the flag picks between them. Closing the hand leaves out
    // the raised finger and lifts the palm by 4 and the knuckles by 3.
    auto hand = [outline](cairo_t* cr, bool closed) {
        // Index finger up (its tip at the centre) or a closed fist for dragging.
        if (!closed) rounded_rect(cr, 21, 24, 6, 14, 3);
        rounded_rect(cr, 19, closed ? 30 : 34, 17, 13, 5);
        outline(cr, hex(0xFFE0B2));
        // The knuckles come after the palm so that they lie on top of it. They stand side by side
        // at x 27, 30.2 and 33.4, each 3.2 wide and with its own outline.
        for (int k = 0; k < 3; ++k) {
            rounded_rect(cr, 27 + k * 3.2, closed ? 28 : 31, 3.2, 8, 1.5);
            outline(cr, hex(0xFFE0B2));
        }
    };
    picture(out, "Init", "cursors", "cursor/hand", 48, 48, [hand](cairo_t* cr, double, double) { hand(cr, false); });
    picture(out, "Init", "cursors", "cursor/dragging", 48, 48, [hand](cairo_t* cr, double, double) { hand(cr, true); });
    picture(out, "Init", "cursors", "cursor/aiming", 48, 48, [](cairo_t* cr, double, double) {
        // The same sight is drawn twice, first dark at width 4, then yellow at width 2. This
        // leaves a dark edge of one pixel on both sides, so the sight shows on light and dark
        // ground alike.
        for (const auto& [width, r, g, b] : {std::tuple{4.0, 0.0, 0.0, 0.0}, std::tuple{2.0, 1.0, 0.9, 0.3}}) {
            cairo_set_source_rgba(cr, r, g, b, 0.9);
            cairo_set_line_width(cr, width);
            cairo_arc(cr, 24, 24, 12, 0, 2 * M_PI);
            cairo_stroke(cr);
            for (int k = 0; k < 4; ++k) {
                const double a = k * M_PI / 2;
                // Each arm runs from 6 to 20 out from the centre and crosses the ring at 12. The
                // middle stays empty, so the spot being aimed at is not covered.
                cairo_move_to(cr, 24 + 6 * std::cos(a), 24 + 6 * std::sin(a));
                cairo_line_to(cr, 24 + 20 * std::cos(a), 24 + 20 * std::sin(a));
            }
            cairo_stroke(cr);
        }
    });
}

// Each group gets the same output and takes nothing from the others. The playfields and frame
// pieces are not requested in this list; write_level_pictures has to be called separately.
void write_game_pictures(Output& out) {
    write_cursor_pictures(out);
    write_ball_pictures(out);
    write_platform_pictures(out);
    write_object_pictures(out);
    write_bonus_pictures(out);
    write_effect_pictures(out);
}

}  // namespace zarvok_content
