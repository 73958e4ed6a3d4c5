// The playfields: one background per sub-level in its level's theme (meadow, lagoon, embers),
// with every way carved in as a groove that follows its points, a tunnel mouth where the chains
// come in, the creature's den where they end, the store track and the shooter's rail; and the
// frame pieces round the playfield.
#include <cmath>
#include <cstdint>

#include "canvas.hpp"
#include "level_plans.hpp"
#include "parts.hpp"
#include "pictures.hpp"

namespace zarvok_content {

namespace {

// A fixed sequence of numbers, so the decorations land in the same places on every run.
struct Dice {
    // The whole state is this one number, so equal seeds give equal sequences. A seed of 0 works
    // too, because the added constant moves the state on.
    std::uint32_t state;
    double next() {
        // The product is meant to overflow: unsigned arithmetic wraps at 32 bits, and that
        // wrapping is part of the generator.
        state = state * 1664525u + 1013904223u;
        // The low 8 bits, the least random ones in this kind of generator, are dropped. The
        // remaining 24 bits divided by 2 to the power 24 give a value from 0 up to but not
        // including 1.
        return (state >> 8) / 16777216.0;
    }
};

void path_of(cairo_t* cr, const Polyline& line) {
    // This only builds the path and leaves the stroke to the caller. Starting afresh keeps
    // leftovers of an earlier shape out, and an empty line simply gives an empty path.
    cairo_new_path(cr);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i == 0) cairo_move_to(cr, line[i].x, line[i].y);
        else cairo_line_to(cr, line[i].x, line[i].y);
    }
}

void decorate(cairo_t* cr, const Theme& theme, Dice& dice) {
    const double W = kFieldWidth, H = kFieldHeight;
    // Pattern 0 is the meadow and 1 the lagoon; other values end up as embers. The dice are shared
    // by the steps of a branch, so adding or removing one throw moves the decorations drawn after
    // it.
    if (theme.pattern == 0) {
        // Meadow: soft light patches, grass tufts and small flowers.
        for (int i = 0; i < 14; ++i) glow(cr, dice.next() * W, dice.next() * H, 60 + dice.next() * 90, hex(0xC5E17A), 0.25);
        for (int i = 0; i < 260; ++i) {
            const double x = dice.next() * W, y = dice.next() * H, h = 5 + dice.next() * 7;
            set_color(cr, theme.ground_bottom.scaled(0.8 + dice.next() * 0.4), 0.7);
            cairo_set_line_width(cr, 1.3);
            // A tuft is three blades from one foot, leaning left, standing straight and leaning
            // right. Their tips end 5 pixels aside and h above the foot, and one stroke draws the
            // three together.
            for (int b = -1; b <= 1; ++b) {
                cairo_move_to(cr, x, y);
                cairo_curve_to(cr, x + b * 2, y - h / 2, x + b * 4, y - h * 0.8, x + b * 5, y - h);
            }
            cairo_stroke(cr);
        }
        const Rgb petals[] = {hex(0xFFFFFF), hex(0xFFD54F), hex(0xF48FB1), hex(0xB39DDB)};
        for (int i = 0; i < 70; ++i) {
            const double x = dice.next() * W, y = dice.next() * H;
            // A throw stays below 1, so the product stays below 4 and the index is 0 to 3; 0.99,
            // for instance, gives 3. The remainder is only a second guard on the array's bounds.
            const Rgb c = petals[static_cast<int>(dice.next() * 4) % 4];
            // Five petals sit 72 degrees apart, 3 from the middle. With a radius of 2.4 they
            // overlap their neighbours, and the orange centre comes last to cover where they meet.
            for (int p = 0; p < 5; ++p) {
                const double a = p * 2 * M_PI / 5;
                cairo_arc(cr, x + 3 * std::cos(a), y + 3 * std::sin(a), 2.4, 0, 2 * M_PI);
                set_color(cr, c, 0.95);
                cairo_fill(cr);
            }
            cairo_arc(cr, x, y, 1.8, 0, 2 * M_PI);
            set_color(cr, hex(0xFFA000));
            cairo_fill(cr);
        }
    } else if (theme.pattern == 1) {
        // Lagoon: caustic light rings, ripples, pebbles and starfish.
        for (int i = 0; i < 40; ++i) {
            const double x = dice.next() * W, y = dice.next() * H, r = 20 + dice.next() * 60;
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            set_color(cr, hex(0xE0F7FA), 0.10 + dice.next() * 0.08);
            cairo_set_line_width(cr, 2 + dice.next() * 3);
            cairo_stroke(cr);
        }
        for (int i = 0; i < 60; ++i) {
            const double x = dice.next() * W, y = dice.next() * H;
            // Squashing the circle makes a flat pebble. Cairo transforms points as they are added,
            // so restoring the scale before the fill does not turn the ellipse back into a circle.
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, 1.0, 0.6);
            cairo_arc(cr, 0, 0, 3 + dice.next() * 5, 0, 2 * M_PI);
            cairo_restore(cr);
            set_color(cr, hex(0xD7CCC8).scaled(0.7 + dice.next() * 0.3), 0.6);
            cairo_fill(cr);
        }
        for (int i = 0; i < 9; ++i) {
            star_path(cr, dice.next() * W, dice.next() * H, 11, 4.5, 5, dice.next());
            set_color(cr, theme.accent, 0.85);
            cairo_fill(cr);
        }
    } else {
        // Embers: cracked rock with glowing seams and sparks.
        for (int i = 0; i < 30; ++i) glow(cr, dice.next() * W, dice.next() * H, 30 + dice.next() * 80, hex(0xFF6F00), 0.18);
        cairo_set_line_width(cr, 1.6);
        for (int i = 0; i < 45; ++i) {
            // The start point is also the walking position, so it is not constant. Each of the
            // five steps moves it by at most 20 along either axis, which keeps a seam within 100
            // of its start in x and in y.
            double x = dice.next() * W, y = dice.next() * H;
            cairo_move_to(cr, x, y);
            for (int s = 0; s < 5; ++s) {
                x += (dice.next() - 0.5) * 40;
                y += (dice.next() - 0.5) * 40;
                cairo_line_to(cr, x, y);
            }
            set_color(cr, hex(0xFF8F00), 0.55);
            cairo_stroke(cr);
        }
        for (int i = 0; i < 120; ++i) {
            cairo_arc(cr, dice.next() * W, dice.next() * H, 0.8 + dice.next() * 1.6, 0, 2 * M_PI);
            set_color(cr, hex(0xFFD180), 0.8);
            cairo_fill(cr);
        }
    }
}

void groove(cairo_t* cr, const Polyline& line, const Theme& theme) {
    // Round joins and caps keep the wide strokes free of spikes at bends and give the way rounded
    // ends. The settings stay on the context after the groove is done.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Soft shadow of the carved edge, the dark bed, then a lit lower lip.
    path_of(cr, line);
    set_color(cr, {0, 0, 0}, 0.25);
    cairo_set_line_width(cr, 40);
    cairo_stroke(cr);
    cairo_save(cr);
    // Moving the light layer down by 2 makes the lip one-sided. On a level way it reaches 19 below
    // the line and 15 above, while the bed drawn over it reaches 15.5 both ways, so only the lower
    // 3.5 stay in sight.
    cairo_translate(cr, 0, 2);
    path_of(cr, line);
    set_color(cr, theme.groove.mixed({1, 1, 1}, 0.35), 0.9);
    cairo_set_line_width(cr, 34);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Each stroke clears the path, so it has to be built again for every layer. The layers also
    // depend on their order: a wider one drawn later would hide the narrower ones.
    path_of(cr, line);
    set_color(cr, theme.groove);
    cairo_set_line_width(cr, 31);
    cairo_stroke(cr);
    path_of(cr, line);
    set_color(cr, theme.groove.scaled(0.7));
    cairo_set_line_width(cr, 18);
    cairo_stroke(cr);
    // Two rails the balls run on.
    cairo_save(cr);
    // One faint stroke 24 wide does this. On a level way it spans from 13 above the line to 11
    // below, so it lightens the dark core and a narrow strip of bed on either side.
    cairo_translate(cr, 0, -1);
    path_of(cr, line);
    set_color(cr, {1, 1, 1}, 0.12);
    cairo_set_line_width(cr, 24);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void tunnel(cairo_t* cr, Pt at, const Theme& theme) {
    // The glow comes first so that the two discs cover its middle and only the light around the
    // mouth remains.
    glow(cr, at.x, at.y, 34, theme.accent, 0.5);
    cairo_arc(cr, at.x, at.y, 22, 0, 2 * M_PI);
    set_color(cr, theme.groove.scaled(0.5));
    cairo_fill(cr);
    cairo_arc(cr, at.x, at.y, 17, 0, 2 * M_PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(at.x, at.y, 2, at.x, at.y, 17);
    cairo_pattern_add_color_stop_rgb(p, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.2, 0.15, 0.1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // Cairo holds its own reference to the pattern while it is the source, so the local one has to
    // be given back here.
    cairo_pattern_destroy(p);
}

void den(cairo_t* cr, Pt at) {
    // The creature's den: a ring of stones round a glowing pit.
    glow(cr, at.x, at.y, 46, hex(0xFF3D00), 0.55);
    // Ten stones of radius 8 stand 36 degrees apart at 27 from the middle. Their centres are about
    // 16.7 apart, so they almost touch.
    for (int i = 0; i < 10; ++i) {
        const double a = i * 2 * M_PI / 10;
        sphere(cr, at.x + 27 * std::cos(a), at.y + 27 * std::sin(a), 8, hex(0x8D8D8D));
    }
    // The pit has radius 21 while the stones reach in to 19, so it must come after them to cut
    // their inner edges to a clean circle.
    cairo_arc(cr, at.x, at.y, 21, 0, 2 * M_PI);
    fill_gradient(cr, cairo_pattern_create_radial(at.x, at.y, 0, at.x, at.y, 21),
                  {{0, {1.0, 0.55, 0.1}}, {0.5, {0.55, 0.05, 0.0}}, {1, {0.1, 0.0, 0.0}}});
}

void frame_piece(Output& out, const std::string& id, int w, int h) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 0, 0, w, h);
    // The gradient runs across the short side, so the light band follows the length of the piece.
    // An 800 by 10 piece shades from top to bottom, a 14 by 580 piece from left to right.
    fill_gradient(cr, w > h ? cairo_pattern_create_linear(0, 0, 0, h) : cairo_pattern_create_linear(0, 0, w, 0),
                  {{0, {0.55, 0.38, 0.22}}, {0.5, {0.78, 0.58, 0.34}}, {1, {0.36, 0.24, 0.13}}});
    c.save(out, "data/gui/sprites/" + id + ".png");
}

}  // namespace

// The picture is built from the ground up and each layer hides what lies below, so the order of
// the steps matters. Every way must have at least one point, because its first and last are read
// for the tunnel and the den.
void draw_playfield(Canvas& canvas, const Theme& theme, const std::vector<Polyline>& ways, std::uint32_t seed) {
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, 0, 0, kFieldWidth, kFieldHeight);
    fill_gradient(cr, cairo_pattern_create_linear(0, 0, 0, kFieldHeight), {{0, theme.ground_top}, {1, theme.ground_bottom}});
    // The dice start anew for each picture, so its decorations depend on the seed and not on what
    // was drawn before.
    Dice dice{seed};
    decorate(cr, theme, dice);
    // Light falls from the upper left; the corners sink into shade.
    cairo_pattern_t* vignette = cairo_pattern_create_radial(kFieldWidth * 0.4, kFieldHeight * 0.35, 120,
                                                            kFieldWidth / 2, kFieldHeight / 2, 560);
    // A weak warm light of 10 percent at the inner circle turns into 45 percent black at the outer
    // one. Since this is laid on before the ways, it shades the ground but not the grooves.
    cairo_pattern_add_color_stop_rgba(vignette, 0, 1, 1, 0.9, 0.10);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0, 0, 0, 0.45);
    cairo_rectangle(cr, 0, 0, kFieldWidth, kFieldHeight);
    cairo_set_source(cr, vignette);
    cairo_fill(cr);
    cairo_pattern_destroy(vignette);
    // The HUD's shelf along the top, where no way runs.
    cairo_rectangle(cr, 0, 0, kFieldWidth, 36);
    fill_gradient(cr, cairo_pattern_create_linear(0, 0, 0, 36), {{0, theme.groove.scaled(0.55)}, {1, theme.groove.scaled(0.8)}});
    cairo_rectangle(cr, 0, 35, kFieldWidth, 2);
    set_color(cr, theme.accent, 0.7);
    cairo_fill(cr);
    for (const Polyline& way : ways) groove(cr, way, theme);
    // The store track and the shooter's rail.
    Theme track = theme;
    // Only the groove colour changes, and only in this copy; the tunnels drawn later still need
    // the level's own theme.
    track.groove = hex(0x5D4037);
    // The track is two grooves whose ends are 24 apart. The round caps close that gap: the 31 wide
    // beds overlap by 7 in the middle, while the dark cores stop about 6 short of each other.
    groove(cr, {{kFieldWidth / 2 - 12, kContourY}, {24, kContourY}}, track);
    groove(cr, {{kFieldWidth / 2 + 12, kContourY}, {kFieldWidth - 24, kContourY}}, track);
    // The rail runs from wall to wall: at either end of its travel the shooter reaches the frame.
    cairo_rectangle(cr, 0, kPlatformY - 3, kFieldWidth, 6);
    set_color(cr, hex(0xB0BEC5));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, kPlatformY - 3, kFieldWidth, 2);
    set_color(cr, {1, 1, 1}, 0.7);
    cairo_fill(cr);
    // Mouths and dens wait for a second pass. In the first loop a later way crossing this spot
    // would have run its groove over them.
    for (const Polyline& way : ways) {
        tunnel(cr, way.front(), theme);
        den(cr, way.back());
    }
}

void write_level_pictures(Output& out) {
    const std::vector<LevelPlan> levels = campaign();
    for (const LevelPlan& level : levels) {
        for (std::size_t s = 0; s < level.sub_levels.size(); ++s) {
            Canvas canvas(static_cast<int>(kFieldWidth), static_cast<int>(kFieldHeight));
            // The seed comes from the pattern and the sub-level: pattern 1 with s at 2 gives 97 +
            // 26 + 7 = 130. Sub-levels of one level therefore differ, while two levels with the
            // same pattern repeat the same layout of decorations.
            draw_playfield(canvas, level.theme, level.sub_levels[s].ways,
                           static_cast<std::uint32_t>(level.theme.pattern * 97 + s * 13 + 7));
            // File numbers start at 1, so index 0 is saved with the ending _1.
            canvas.save(out, "data/gui/backgrounds/" + level.folder + "_" + std::to_string(s + 1) + ".png");
        }
    }
    // The sides are 580 high, which together with the 10 of the top and the 10 of the bottom makes
    // 600.
    frame_piece(out, "frame_top", 800, 10);
    frame_piece(out, "frame_bottom", 800, 10);
    frame_piece(out, "frame_left", 14, 580);
    frame_piece(out, "frame_right", 14, 580);
}

}  // namespace zarvok_content
