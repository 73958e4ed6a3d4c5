// Painters for the menus' pictures.
#include "gui_pictures.hpp"

#include <cmath>
#include <vector>

#include "strips.hpp"

namespace zarvok_content {

// Draws the menus' pictures as vector shapes on a cairo context handed in by the caller, from
// button faces to medals and the logo. A painter takes the size or centre to fill, draws back to
// front (shadow or glow, then face, then marks or text) and keeps nothing between calls, so equal
// arguments give equal pictures. Bigger pictures reuse smaller painters: the arrow button is a
// button with no label plus a triangle, and a screen adds the title banner. Colours, line widths,
// caps and fonts set here stay set on the context afterwards, because nothing in these painters
// saves or restores it.
const char* state_name(ButtonState state) {
    switch (state) {
    case ButtonState::normal: return "normal";
    case ButtonState::active: return "active";
    case ButtonState::selected: return "selected";
    default: return "disabled";
    }
}

// The state only changes the face colour, the vertical shift and the text colour; the drawing
// steps are shared. Pressing moves shadow, face and label down together by 1.5, and the shadow
// then ends at h - 0.5, still inside the picture.
void paint_button(cairo_t* cr, double w, double h, const Rgb& base, ButtonState state, const std::string& label) {
    Rgb c = base;
    double dy = 0;
    if (state == ButtonState::active) {
        c = base.mixed({1, 1, 1}, 0.25);
        // The glow has to be painted before the shadow and face, so that it shows only around
        // them.
        glow(cr, w / 2, h / 2, w / 2, base.mixed({1, 1, 0.8}, 0.5), 0.35);
    } else if (state == ButtonState::selected) {
        c = base.scaled(0.8);
        dy = 1.5;
    } else if (state == ButtonState::disabled) {
        // Averaging the channels drops the hue: a base of 0.9, 0.6, 0.3 averages 0.6 and is
        // darkened to 0.48 in all three.
        const double grey = (base.r + base.g + base.b) / 3;
        c = Rgb{grey, grey, grey}.scaled(0.8);
    }
    // Small buttons get nearly round ends and larger ones stop at 16: a height of 30 gives 13, a
    // height of 40 gives 16. The height must be above 4 for a positive radius.
    const double r = std::min(h / 2 - 2, 16.0);
    // A dark drop under the face, the face, then the label.
    rounded_rect(cr, 3, 4 + dy, w - 6, h - 6, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    panel(cr, 2, 1 + dy, w - 4, h - 5, r, c.mixed({1, 1, 1}, 0.2), c.scaled(0.72), c.scaled(0.45), 2);
    if (!label.empty()) {
        const Rgb text = state == ButtonState::disabled ? Rgb{0.85, 0.85, 0.85} : Rgb{1, 1, 0.96};
        // The rounded ends hold no letters: a long label is set smaller to fit between them.
        const double size = fitted_text_size(cr, std::min(h * 0.42, 24.0), w - 4 - 2 * r, label);
        centred_text(cr, w / 2, h / 2 - 1 + dy, size, label, text);
    }
}

// The box is a square of the shorter side, placed at the top left rather than centred, so a wider
// picture stays empty on its right. The pressed state looks the same as the normal one.
void paint_check(cairo_t* cr, double w, double h, bool checked, ButtonState state) {
    const double s = std::min(w, h);
    Rgb face = hex(0xFFF3E0);
    if (state == ButtonState::active) face = hex(0xFFFFFF);
    if (state == ButtonState::disabled) face = hex(0xBDBDBD);
    panel(cr, 1, 1, s - 2, s - 2, 6, face, face.scaled(0.85), hex(0x6D4C41), 2);
    if (checked) {
        cairo_move_to(cr, s * 0.22, s * 0.52);
        cairo_line_to(cr, s * 0.42, s * 0.74);
        cairo_line_to(cr, s * 0.8, s * 0.24);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, s * 0.14);
        set_color(cr, state == ButtonState::disabled ? hex(0x757575) : hex(0x2E7D32));
        cairo_stroke(cr);
    }
}

// The groove is 10 pixels high whatever the picture's height, so the picture needs at least that
// much. Its gradient runs over the groove alone, dark at the top, which makes it look sunk.
void paint_slider_track(cairo_t* cr, double w, double h) {
    rounded_rect(cr, 2, h / 2 - 5, w - 4, 10, 5);
    fill_gradient(cr, cairo_pattern_create_linear(0, h / 2 - 5, 0, h / 2 + 5), {{0, {0.25, 0.16, 0.1}}, {1, {0.55, 0.4, 0.28}}});
}

void paint_slider_thumb(cairo_t* cr, double w, double h) { sphere(cr, w / 2, h / 2, std::min(w, h) / 2 - 1, hex(0xFFB300)); }

void paint_inset(cairo_t* cr, double w, double h) {
    rounded_rect(cr, 1, 1, w - 2, h - 2, 8);
    // The border below strokes this same outline, so the fill is asked with the final true to
    // leave the path in place.
    fill_gradient(cr, cairo_pattern_create_linear(0, 0, 0, h), {{0, {0.93, 0.88, 0.78}}, {1, {1.0, 0.98, 0.92}}}, true);
    set_color(cr, hex(0x6D4C41));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// Cairo's y grows downwards, so an upward arrow has its base at cy + s / 2 and its tip at cy - s /
// 2. In a 20 by 20 picture s is 4.4 and cy is 9: the base lies at 11.2 and the tip at 6.8.
void paint_arrow_button(cairo_t* cr, double w, double h, bool up, ButtonState state) {
    paint_button(cr, w, h, hex(0x8D6E63), state, "");
    const double cx = w / 2, cy = h / 2 - 1;
    const double s = std::min(w, h) * 0.22;
    cairo_move_to(cr, cx - s, cy + (up ? s / 2 : -s / 2));
    cairo_line_to(cr, cx + s, cy + (up ? s / 2 : -s / 2));
    cairo_line_to(cr, cx, cy + (up ? -s / 2 : s / 2));
    cairo_close_path(cr);
    set_color(cr, {1, 1, 1});
    cairo_fill(cr);
}

void paint_tooltip_frame(cairo_t* cr, double w, double h) {
    panel(cr, 1, 1, w - 2, h - 2, 8, hex(0xFFF8E1), hex(0xFFE0B2), hex(0x8D6E63), 2);
}

void paint_screen(cairo_t* cr, double w, double h, const Rgb& top, const Rgb& bottom, const std::string& title) {
    cairo_rectangle(cr, 0, 0, w, h);
    fill_gradient(cr, cairo_pattern_create_linear(0, 0, 0, h), {{0, top}, {1, bottom}});
    // Soft rounds of light, placed the same on every run.
    std::uint32_t seed = 12345;
    // The seed steps by unsigned arithmetic that wraps at 32 bits, so the places depend only on
    // the picture's size. Both sides must be at least 1, since they are divisors here. Radii run
    // from 30 to 99.
    for (int i = 0; i < 26; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double x = (seed >> 8) % static_cast<unsigned>(w);
        seed = seed * 1664525u + 1013904223u;
        const double y = (seed >> 8) % static_cast<unsigned>(h);
        glow(cr, x, y, 30 + (seed >> 4) % 70, top.mixed({1, 1, 1}, 0.5), 0.18);
    }
    for (int i = 0; i < 18; ++i) {
        // Eighteen balls leave 17 gaps, so the first sits at 30 and the last at w - 30; at a width
        // of 800 they are about 43.5 apart.
        const double x = 30 + i * (w - 60) / 17;
        sphere(cr, x, h - 14, 9, ball_color(i % 8));
    }
    if (!title.empty()) paint_title_banner(cr, w, title);
}

// The banner has a fixed width of 380 centred on the screen, and the text's 49 is the middle of
// its 18 to 80 span. An empty title still paints the banner here, whereas paint_screen leaves it
// out altogether.
void paint_title_banner(cairo_t* cr, double w, const std::string& title) {
    panel(cr, w / 2 - 190, 18, 380, 62, 24, hex(0xFFCA28), hex(0xF57C00), hex(0x8D4A00), 3);
    if (!title.empty()) centred_text(cr, w / 2, 49, 32, title, {1, 1, 0.95});
}

// The shadow reaches 2 pixels further right and 4 further down than the panel, and only that edge
// stays visible. The title bar is painted without words.
void paint_dialog(cairo_t* cr, double w, double h, const Rgb& tint) {
    rounded_rect(cr, 6, 8, w - 10, h - 10, 22);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    panel(cr, 2, 2, w - 8, h - 8, 22, tint.mixed({1, 1, 1}, 0.55), tint.mixed({1, 1, 1}, 0.15), tint.scaled(0.45), 4);
    panel(cr, 24, 14, w - 52, 44, 16, hex(0xFFCA28), hex(0xF57C00), hex(0x8D4A00), 2);
}

// The kind must be 0 to 23, as it indexes the sign table, and the level must not be negative.
void paint_medal(cairo_t* cr, double cx, double cy, double r, int kind, int level) {
    static const std::uint32_t metals[3] = {0xCD7F32, 0xC0C0C0, 0xFFD700};
    // Each medal its own ribbon colours and sign, each grade its own metal and stars.
    static const std::uint32_t ribbons[8][2] = {{0xC62828, 0x1565C0}, {0x2E7D32, 0xF9A825}, {0x6A1B9A, 0x00838F},
                                                {0xEF6C00, 0x283593}, {0xAD1457, 0x558B2F}, {0x4E342E, 0x0277BD},
                                                {0x00695C, 0xC62828}, {0x37474F, 0xFF8F00}};
    // The best results' places count down: the game calls first place level 0, yet it is the
    // hardest to win, so it wears gold and third place bronze, as every other medal's top and foot.
    const int grade = kind == 23 ? 2 - level % 3 : level % 3;
    const Rgb metal = hex(metals[grade]);
    // The two ribbons mirror each other through side and take one colour each. They come before
    // the disc, which then hides their lower ends.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, cx + side * r * 0.15, cy - r * 0.2);
        cairo_line_to(cr, cx + side * r * 0.75, cy - r * 1.0);
        cairo_line_to(cr, cx + side * r * 0.3, cy - r * 1.0);
        cairo_line_to(cr, cx - side * r * 0.1, cy - r * 0.4);
        cairo_close_path(cr);
        set_color(cr, hex(ribbons[kind % 8][side < 0 ? 0 : 1]));
        cairo_fill(cr);
    }
    sphere(cr, cx, cy + r * 0.15, r * 0.75, metal);
    cairo_arc(cr, cx, cy + r * 0.15, r * 0.6, 0, 2 * M_PI);
    set_color(cr, metal.scaled(0.6));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const double sx = cx, sy = cy + r * 0.15, s = r * 0.55;
    const Rgb ink = metal.scaled(0.35);
    // The balls of the colour medals: red, grey, white in the ball table.
    const int ball_of[10] = {0, 5, 7, 0, 0, 5, 7, 5, 0, 7};
    if (kind < 3 || (kind >= 4 && kind < 10)) {
        if (kind >= 4 && kind < 7) {
            // A knock: rays round the ball.
            star_path(cr, sx, sy, s * 1.05, s * 0.55, 8, 0.2);
            set_color(cr, ink);
            cairo_fill(cr);
        }
        // The ball covers the middle of the rays drawn before it, while the cross hairs must
        // follow it to stay visible.
        sphere(cr, sx, sy, s * 0.55, ball_color(ball_of[kind]));
        if (kind >= 7) {
            // A sniper's cross hairs over the ball.
            cairo_set_line_width(cr, 1.4);
            cairo_arc(cr, sx, sy, s * 0.75, 0, 2 * M_PI);
            for (int q = 0; q < 4; ++q) {
                const double a = q * M_PI / 2;
                cairo_move_to(cr, sx + s * 0.45 * std::cos(a), sy + s * 0.45 * std::sin(a));
                cairo_line_to(cr, sx + s * 1.0 * std::cos(a), sy + s * 1.0 * std::sin(a));
            }
            set_color(cr, ink);
            cairo_stroke(cr);
        }
    } else if (kind == 3) {
        // A chain: three linked rings.
        cairo_set_line_width(cr, 1.8);
        for (int k = -1; k <= 1; ++k) {
            // Each ring is stroked by itself, because cairo_arc would otherwise join it to the
            // previous ring with a line. Centres 0.45 s apart with radii of 0.3 s make neighbours
            // overlap.
            cairo_arc(cr, sx + k * s * 0.45, sy, s * 0.3, 0, 2 * M_PI);
            set_color(cr, ink);
            cairo_stroke(cr);
        }
    } else if (kind == 16) {
        // A clock.
        cairo_set_line_width(cr, 1.6);
        cairo_arc(cr, sx, sy, s * 0.7, 0, 2 * M_PI);
        // Moving to the centre before each hand starts a new subpath, so no line joins the hands
        // to the rim.
        cairo_move_to(cr, sx, sy);
        cairo_line_to(cr, sx, sy - s * 0.5);
        cairo_move_to(cr, sx, sy);
        cairo_line_to(cr, sx + s * 0.35, sy + s * 0.1);
        set_color(cr, ink);
        cairo_stroke(cr);
    } else {
        static const char* const signs[24] = {"", "", "", "", "", "", "", "", "", "",
                                              "\u2197", "\u00D7", "\u2666", "Z", "ZZ", "\u2302", "", "\u2713",
                                              "\u2605", "\u00BB", "\u265B", "\u221E", "\u2665", "#"};
        // Kind 23 shows the place itself, counted from 1, so level 0 reads "1" on gold.
        const std::string sign = kind == 23 ? std::to_string(level + 1) : signs[kind];
        centred_text(cr, sx, sy, s * (sign == "ZZ" ? 0.8 : 1.15), sign, ink);
    }
    for (int k = 0; k <= grade; ++k) {
        // Subtracting half the grade centres the row: bronze has one star in the middle, silver
        // two at 0.15 r either side, gold three at -0.3 r, 0 and 0.3 r.
        star_path(cr, cx + (k - grade / 2.0) * r * 0.3, cy + r * 0.8, r * 0.12, r * 0.05, 5);
        set_color(cr, {1, 1, 1});
        cairo_fill(cr);
    }
}

void paint_logo(cairo_t* cr, double cx, double cy, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "ZARVOK", &e);
    // Centres the inked letters rather than the text origin, so the font must be set before
    // measuring. With a width of 200, a bearing of 4 and cx at 400, x is 296 and the ink spans 300
    // to 500.
    const double x = cx - e.width / 2 - e.x_bearing, y = cy - e.height / 2 - e.y_bearing;
    cairo_move_to(cr, x + size * 0.04, y + size * 0.05);
    cairo_text_path(cr, "ZARVOK");
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    // Filling the shadow used up its path, so the name is laid out again at its true place.
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, "ZARVOK");
    fill_gradient(cr, cairo_pattern_create_linear(0, cy - size / 2, 0, cy + size / 2),
                  {{0, {1.0, 0.95, 0.5}}, {0.5, {1.0, 0.7, 0.1}}, {1, {0.85, 0.3, 0.05}}}, true);
    cairo_set_source_rgb(cr, 0.4, 0.15, 0.0);
    cairo_set_line_width(cr, size / 22);
    cairo_stroke(cr);
    // A chain of balls rolls under the name.
    for (int i = 0; i < 9; ++i) {
        // Nine balls run from 1.6 sizes left of the centre to 1.6 right. The wave's height stays 6
        // pixels at any logo size.
        const double bx = cx - size * 1.6 + i * size * 0.4;
        sphere(cr, bx, cy + size * 0.75 + 6 * std::sin(i * 0.9), size * 0.17, ball_color(i % 8));
        ball_symbol(cr, i % 8, bx, cy + size * 0.75 + 6 * std::sin(i * 0.9), size * 0.16, 0);
    }
}

// Here y is the baseline of the first line, so its letters rise above y. Baselines are 1.45 sizes
// apart, 20.3 pixels at size 14; an empty string leaves a blank line, and long lines are not
// wrapped.
void paint_text_lines(cairo_t* cr, double x, double y, double size, const std::vector<std::string>& lines,
                      const Rgb& color) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        cairo_move_to(cr, x, y + i * size * 1.45);
        set_color(cr, color);
        cairo_show_text(cr, lines[i].c_str());
    }
}

}  // namespace zarvok_content
