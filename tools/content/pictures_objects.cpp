// The level's objects (the zarvok's head and tail, the door and the lift) and the falling bonuses
// with their shadows: round badges, each with its own sign.
#include <cmath>

#include "pictures.hpp"
#include "strips.hpp"

namespace zarvok_content {

namespace {

// The number serves both as the cel count of the two strips and as the divisor of their angle, so
// a change here keeps them in step. At 16 each cel turns by 22.5 degrees; cel 4 points down, since
// y grows downward.
constexpr int kTurnCels = 16;

void head(cairo_t* cr, double cx, double cy, double angle) {
    // The head is drawn round the origin and the transform puts it in place. Saving and restoring
    // keep the turn of one cel from adding to the next.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // Facing right: a rounded beetle head with mandibles and two bright eyes.
    for (int side : {-1, 1}) {
        // Multiplying y by the side mirrors the mandible across the axis. Its root at (10, 8) lies
        // inside the skull, which is drawn afterwards and hides it.
        cairo_move_to(cr, 10, side * 8);
        cairo_curve_to(cr, 22, side * 12, 27, side * 6, 24, side * 1);
        cairo_set_line_width(cr, 3.5);
        set_color(cr, hex(0x3E2723));
        cairo_stroke(cr);
    }
    // The inner save limits the stretch to the skull, making it about 19.6 long to the front and
    // 17 to the side. The eyes after it stay round.
    cairo_save(cr);
    cairo_scale(cr, 1.15, 1.0);
    sphere(cr, 0, 0, 17, hex(0x7CB342));
    cairo_restore(cr);
    for (int side : {-1, 1}) {
        cairo_arc(cr, 6, side * 7, 5.5, 0, 2 * M_PI);
        set_color(cr, {1, 1, 1});
        cairo_fill(cr);
        // The pupil sits 2 ahead of the white, so the eyes look in the direction of travel.
        cairo_arc(cr, 8, side * 7, 3, 0, 2 * M_PI);
        set_color(cr, hex(0x1A1A1A));
        cairo_fill(cr);
        // The shift by -1 is not multiplied by the side, so both glints sit on the same side of
        // their pupils rather than mirrored.
        cairo_arc(cr, 8.8, side * 7 - 1, 1, 0, 2 * M_PI);
        set_color(cr, {1, 1, 1});
        cairo_fill(cr);
    }
    for (int k = 0; k < 3; ++k) {
        cairo_arc(cr, -8 + k * 3, -12 + k * 0.5, 1.6, 0, 2 * M_PI);
        set_color(cr, hex(0x33691E));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void tail(cairo_t* cr, double cx, double cy, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // The blunt front edge runs between y -10 and 10 at x 4, and the two curves meet in a point at
    // x -20. At angle 0 the tail therefore trails to the left of a body facing right.
    cairo_move_to(cr, 4, -10);
    cairo_curve_to(cr, -8, -12, -18, -4, -20, 0);
    cairo_curve_to(cr, -18, 4, -8, 12, 4, 10);
    cairo_close_path(cr);
    // The gradient is set while the context is turned, so it is fixed to the tail: the light flank
    // turns with the body.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -10, 0, 10);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.65, 0.85, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.25, 0.45, 0.12);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    set_color(cr, hex(0x33691E));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The bands get shorter towards the tip to follow the taper: at x -4, -9 and -14 they reach 7,
    // 5.5 and 4 to each side. They keep the line width of the outline.
    for (int k = 0; k < 3; ++k) {
        cairo_move_to(cr, -4 - k * 5, -7 + k * 1.5);
        cairo_line_to(cr, -4 - k * 5, 7 - k * 1.5);
    }
    cairo_set_source_rgba(cr, 0.2, 0.35, 0.1, 0.7);
    cairo_stroke(cr);
    cairo_restore(cr);
}

Rgb bonus_color(const std::string& name) {
    // The names must match those listed in write_bonus_pictures. A name without a line of its own
    // takes the amber at the end, which is how the coin gets its colour.
    if (name == "wild_ball") return hex(0xFFFFFF);
    if (name == "slowing") return hex(0x26A69A);
    if (name == "go_back") return hex(0x42A5F5);
    if (name == "stop") return hex(0xE53935);
    if (name == "bomb") return hex(0x546E7A);
    if (name == "lightning") return hex(0x29B6F6);
    if (name == "pull_in") return hex(0xAB47BC);
    if (name == "intensifier") return hex(0xFF7043);
    if (name == "progress") return hex(0x66BB6A);
    if (name == "aiming_hit") return hex(0xEC407A);
    if (name == "sequence_acceleration") return hex(0x8D6E63);
    return hex(0xFFC107);
}

void arrow(cairo_t* cr, double cx, double cy, double s, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // At angle 0 the arrow points right, with its tip at s and its end at -s. This only adds the
    // path, and the caller fills it; the points are already fixed when the transform is restored.
    cairo_move_to(cr, s, 0);
    cairo_line_to(cr, 0, -s * 0.8);
    cairo_line_to(cr, 0, -s * 0.35);
    cairo_line_to(cr, -s, -s * 0.35);
    cairo_line_to(cr, -s, s * 0.35);
    cairo_line_to(cr, 0, s * 0.35);
    cairo_line_to(cr, 0, s * 0.8);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void sign(cairo_t* cr, const std::string& name, double cx, double cy, double s) {
    // The new path keeps remains of the badge out of the sign. White and the 2.2 line are defaults
    // that some branches replace. A name that matches no branch draws nothing, which leaves a
    // plain badge.
    cairo_new_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_set_line_width(cr, 2.2);
    if (name == "slowing") {  // hourglass
        // The corners are visited crosswise, top left, top right, bottom left, bottom right. The
        // outline crosses itself in the middle, and the fill gives two triangles meeting at a
        // point.
        cairo_move_to(cr, cx - s * 0.6, cy - s * 0.8);
        cairo_line_to(cr, cx + s * 0.6, cy - s * 0.8);
        cairo_line_to(cr, cx - s * 0.6, cy + s * 0.8);
        cairo_line_to(cr, cx + s * 0.6, cy + s * 0.8);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "go_back") {
        arrow(cr, cx, cy, s * 0.85, M_PI);
        cairo_fill(cr);
    } else if (name == "stop") {
        cairo_rectangle(cr, cx - s * 0.55, cy - s * 0.65, s * 0.4, s * 1.3);
        cairo_rectangle(cr, cx + s * 0.15, cy - s * 0.65, s * 0.4, s * 1.3);
        cairo_fill(cr);
    } else if (name == "bomb") {
        // The body is dark instead of the default white, and a small yellow glow at the upper
        // right makes the spark.
        cairo_arc(cr, cx - 1, cy + 2, s * 0.6, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1);
        cairo_fill(cr);
        glow(cr, cx + s * 0.55, cy - s * 0.6, 4, hex(0xFFEA00));
    } else if (name == "lightning") {
        cairo_move_to(cr, cx + 0.15 * s, cy - s);
        cairo_line_to(cr, cx - 0.45 * s, cy + 0.1 * s);
        cairo_line_to(cr, cx, cy + 0.1 * s);
        cairo_line_to(cr, cx - 0.2 * s, cy + s);
        cairo_line_to(cr, cx + 0.5 * s, cy - 0.2 * s);
        cairo_line_to(cr, cx + 0.05 * s, cy - 0.2 * s);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 0.95, 0.4, 1);
        cairo_fill(cr);
    } else if (name == "pull_in") {  // magnet
        // With y pointing down, the arc from pi to two pi passes over the top. Its line of 0.4 s
        // centred on 0.6 s covers 0.4 s to 0.8 s, exactly the width of the two legs below, so the
        // parts join without a step.
        cairo_arc(cr, cx, cy, s * 0.6, M_PI, 2 * M_PI);
        cairo_set_line_width(cr, s * 0.4);
        cairo_stroke(cr);
        cairo_rectangle(cr, cx - s * 0.8, cy, s * 0.4, s * 0.6);
        cairo_rectangle(cr, cx + s * 0.4, cy, s * 0.4, s * 0.6);
        cairo_fill(cr);
    } else if (name == "intensifier") {
        cairo_rectangle(cr, cx - s * 0.2, cy - s * 0.75, s * 0.4, s * 1.5);
        cairo_rectangle(cr, cx - s * 0.75, cy - s * 0.2, s * 1.5, s * 0.4);
        cairo_fill(cr);
    } else if (name == "progress") {
        // The frame is 1.6 s wide and the filled part 1.0 s, so the bar shows as 62.5 percent
        // full.
        cairo_rectangle(cr, cx - s * 0.8, cy - s * 0.3, s * 1.6, s * 0.6);
        cairo_stroke(cr);
        cairo_rectangle(cr, cx - s * 0.8, cy - s * 0.3, s * 1.0, s * 0.6);
        cairo_fill(cr);
    } else if (name == "aiming_hit") {
        cairo_arc(cr, cx, cy, s * 0.55, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - s * 0.9, cy);
        cairo_line_to(cr, cx + s * 0.9, cy);
        cairo_move_to(cr, cx, cy - s * 0.9);
        cairo_line_to(cr, cx, cy + s * 0.9);
        cairo_stroke(cr);
    } else if (name == "sequence_acceleration") {
        // The two triangles start at -0.45 s and 0.25 s and are each 0.5 s long, which leaves a
        // gap of 0.2 s between them. One fill paints both.
        for (double dx : {-0.45, 0.25}) {
            cairo_move_to(cr, cx + dx * s, cy - s * 0.6);
            cairo_line_to(cr, cx + (dx + 0.5) * s, cy);
            cairo_line_to(cr, cx + dx * s, cy + s * 0.6);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    } else if (name == "wild_ball") {
        // Six wedges of 60 degrees make a full disc in the first six ball colours. Moving to the
        // centre first makes the arc begin with a straight line, which gives a pie slice and not a
        // segment.
        for (int k = 0; k < 6; ++k) {
            cairo_move_to(cr, cx, cy);
            cairo_arc(cr, cx, cy, s * 0.8, k * M_PI / 3, (k + 1) * M_PI / 3);
            cairo_close_path(cr);
            set_color(cr, ball_color(k));
            cairo_fill(cr);
        }
    } else if (name == "coin") {
        centred_text(cr, cx, cy, s * 1.4, "Z", hex(0xFFF8E1));
    }
}

void badge(cairo_t* cr, const Rgb& color, double cx, double cy, int cel, double r) {
    // The sine repeats after 8 cels, so the strips of 8 that use a badge loop without a jump. The
    // factor is 1.04 at cel 2 and 0.96 at cel 6, and it touches only the glow; the ball itself
    // keeps its size.
    const double pulse = 1.0 + 0.04 * std::sin(cel * M_PI / 4);
    glow(cr, cx, cy, r * 1.05 * pulse, color.mixed({1, 1, 1}, 0.5), 0.5);
    sphere(cr, cx, cy, r * 0.85, color);
    cairo_arc(cr, cx, cy, r * 0.85, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void shadow(Output& out, const std::string& id) {
    // The shadow does not move, so one cel is enough. It is a black glow set 2 below the centre.
    strip(out, "bonuses", id, 32, 32, 1,
          [](cairo_t* cr, int, double cx, double cy) { glow(cr, cx, cy + 2, 14, {0, 0, 0}, 0.5); });
}

}  // namespace

void write_object_pictures(Output& out) {
    strip(out, "objects", "zarvok_head", 64, 64, kTurnCels,
          [](cairo_t* cr, int cel, double cx, double cy) { head(cr, cx, cy, cel * 2 * M_PI / kTurnCels); });
    // The tail uses the same angle step as the head, so the same cel number means the same
    // direction in both strips.
    strip(out, "objects", "zarvok_tail", 48, 48, kTurnCels,
          [](cairo_t* cr, int cel, double cx, double cy) { tail(cr, cx, cy, cel * 2 * M_PI / kTurnCels); });
    // The door over the lift shaft: open first, closed last.
    strip(out, "objects", "door", 60, 40, 6, [](cairo_t* cr, int cel, double cx, double cy) {
        cairo_arc(cr, cx, cy, 18, 0, 2 * M_PI);
        set_color(cr, hex(0x1B1B1B));
        cairo_fill(cr);
        // Dividing by 5, one less than the 6 cels, makes the last cel exactly 1. A change in the
        // number of cels needs this divisor changed as well.
        const double shut = cel / 5.0;
        for (int side : {-1, 1}) {
            // Each leaf has its own save and restore, because a clip can only be narrowed: without
            // the restore it would still bind the rim drawn later and cut off its outer half.
            cairo_save(cr);
            cairo_arc(cr, cx, cy, 18, 0, 2 * M_PI);
            cairo_clip(cr);
            // The edge moves from the rim to the middle: 18 from the centre at cel 0, 10.8 at cel
            // 2 and 0 at cel 5, where the leaves meet.
            const double edge = cx + side * 18 * (1 - shut);
            // Both leaves reach to 20 from the centre, beyond the circle, so their width is never
            // below 2. In the open cel that remainder lies outside the clip and does not show.
            cairo_rectangle(cr, side < 0 ? cx - 20 : edge, cy - 20, side < 0 ? edge - (cx - 20) : cx + 20 - edge, 40);
            cairo_pattern_t* p = cairo_pattern_create_linear(cx - 18, 0, cx + 18, 0);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.47, 0.5);
            cairo_pattern_add_color_stop_rgb(p, 0.5, 0.8, 0.82, 0.85);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.4, 0.42, 0.45);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            cairo_restore(cr);
        }
        // The rim comes last so that it covers the outer ends of the leaves.
        cairo_arc(cr, cx, cy, 18, 0, 2 * M_PI);
        set_color(cr, hex(0x8D6E63));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    strip(out, "objects", "lift", 50, 30, 1, [](cairo_t* cr, int, double cx, double cy) {
        panel(cr, cx - 22, cy - 6, 44, 14, 5, hex(0xCFD8DC), hex(0x78909C), hex(0x455A64), 1.5);
        for (int side : {-1, 1}) {
            // The posts end at 4 above the centre while the platform's top is at 6 above, so they
            // overlap it by 2 and no gap shows.
            cairo_rectangle(cr, cx + side * 18 - 2, cy - 14, 4, 10);
            set_color(cr, hex(0x607D8B));
            cairo_fill(cr);
        }
    });
}

void write_bonus_pictures(Output& out) {
    // Each name is used as the strip's id, the key for the colour and the key for the sign. A new
    // bonus therefore needs a line in bonus_color and a branch in sign; otherwise it comes out
    // amber and blank.
    const char* const names[] = {"wild_ball", "slowing", "go_back", "stop", "bomb", "lightning", "pull_in",
                                 "intensifier", "progress", "aiming_hit", "sequence_acceleration", "coin"};
    for (const char* n : names) {
        const std::string name = n;
        // The lambda takes its own copy of the name as a string, which the comparisons in
        // bonus_color and sign work on.
        strip(out, "bonuses", name, 32, 32, 8, [name](cairo_t* cr, int cel, double cx, double cy) {
            badge(cr, bonus_color(name), cx, cy, cel, 15);
            sign(cr, name, cx, cy, 8);
        });
        shadow(out, name + "_shadow");
    }
    for (int c = 0; c < 8; ++c) {
        strip(out, "bonuses", std::string("colorbomb-") + kBallColorNames[c], 32, 32, 8,
              [c](cairo_t* cr, int cel, double cx, double cy) {
                  badge(cr, ball_color(c), cx, cy, cel, 15);
                  sign(cr, "bomb", cx, cy, 8);
                  // The ball's symbol goes on last, to the lower left, so that it stays visible
                  // over the bomb and tells the balls apart by more than colour.
                  ball_symbol(cr, c, cx - 7, cy + 7, 7, 0);
              });
    }
    // The eight colour bombs have the same outline, so one shadow does for them all.
    shadow(out, "colorbomb_shadow");
    const std::uint32_t jewels[] = {0xE91E63, 0x00BCD4, 0x7C4DFF};
    for (int k = 0; k < 3; ++k) {
        const Rgb color = hex(jewels[k]);
        strip(out, "bonuses", "jewel" + std::to_string(k), 32, 32, 8, [color, k](cairo_t* cr, int cel, double cx, double cy) {
            // The jewels differ in shape as well as colour, with 5, 6 and 7 corners.
            const int sides = 5 + k;
            cairo_new_path(cr);
            for (int i = 0; i < sides; ++i) {
                // The quarter turn back puts the first corner at the top. The sine rocks the jewel
                // by 0.05 radians, about 3 degrees, to either side and is back at the start after
                // 8 cels.
                const double a = -M_PI / 2 + i * 2 * M_PI / sides + 0.05 * std::sin(cel * M_PI / 4);
                // After a new path the first line has no start point, and Cairo then treats it as
                // a move, so no separate move is needed.
                cairo_line_to(cr, cx + 13 * std::cos(a), cy + 13 * std::sin(a));
            }
            cairo_close_path(cr);
            cairo_pattern_t* p = cairo_pattern_create_linear(cx - 12, cy - 12, cx + 12, cy + 12);
            const Rgb light = color.mixed({1, 1, 1}, 0.6);
            cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
            cairo_pattern_add_color_stop_rgb(p, 1, color.r * 0.6, color.g * 0.6, color.b * 0.6);
            cairo_set_source(cr, p);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(p);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            // The sparkle grows from 4 to 7 over four cels and starts again, so it flashes twice
            // in each strip of 8.
            star_path(cr, cx - 4, cy - 5, 4 + (cel % 4), 1.2, 4);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
            cairo_fill(cr);
        });
        shadow(out, "jewel" + std::to_string(k) + "_shadow");
        // This strip holds only the halo, not the jewel. Its radius swings between 17 and 23,
        // which is why the cel is 48 wide and not 32.
        strip(out, "bonuses", "jewel" + std::to_string(k) + "_glowing", 48, 48, 8,
              [color](cairo_t* cr, int cel, double cx, double cy) {
                  glow(cr, cx, cy, 20 + 3 * std::sin(cel * M_PI / 4), color.mixed({1, 1, 1}, 0.4), 0.8);
              });
    }
    const std::string word = kBonusWord;
    // The ids go by position and not by letter, so a letter that occurs twice still gets two
    // pictures, and a longer word adds strips. Each char is drawn alone, so the word must consist
    // of single-byte characters.
    for (std::size_t i = 0; i < word.size(); ++i) {
        const std::string letter(1, word[i]);
        strip(out, "bonuses", "letter_" + std::to_string(i), 32, 32, 8, [letter](cairo_t* cr, int cel, double cx, double cy) {
            badge(cr, hex(0xFFB300), cx, cy, cel, 15);
            centred_text(cr, cx, cy, 17, letter, {1, 1, 1});
        });
        shadow(out, "letter_" + std::to_string(i) + "_shadow");
    }
}

}  // namespace zarvok_content
