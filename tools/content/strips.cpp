// Strips, single pictures and the ball colours with their symbols.
#include "strips.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zarvok_content {

// Paints pictures with cairo, saves them as PNG files and enters them in the output's image list.
// strip() hands its painter to paint_strip(), which calls it once per cel, while picture() calls
// its painter once for a whole canvas. Both build the path with file_name_of() and save the
// picture before adding its entry. The colour names, ball_color() and ball_symbol() share one
// numbering from 0 to 7, so a change of order has to be made in all three.
const char* const kBallColorNames[8] = {"red", "green", "blue", "yellow", "black", "grey", "purple", "white"};

// Only the low three bits of the index count, so 8 gives the red of 0 again and -1 gives the white
// of 7.
Rgb ball_color(int index) {
    static const std::uint32_t colors[8] = {0xE8312F, 0x3DB83F, 0x2C7BE5, 0xFFD21F,
                                            0x3A3F4A, 0x9AA3AD, 0x9B3FD1, 0xF4F1EA};
    return hex(colors[index & 7]);
}

// Ids that differ only in case, or in "/" against "-", share a file: "Menu/Ball" and "menu-ball"
// both give "menu-ball". Within one folder the ids must stay distinct after this change.
std::string file_name_of(const std::string& id) {
    std::string name = id;
    for (char& c : name) {
        // std::tolower is undefined for negative values other than EOF, and a plain char can be
        // negative for bytes above 127, hence the cast first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '/') c = '-';
    }
    return name;
}

std::unique_ptr<Canvas> paint_strip(int cel_width, int cel_height, int cels, const CelPainter& paint) {
    auto canvas = std::make_unique<Canvas>(cel_width * cels, cel_height);
    for (int i = 0; i < cels; ++i) {
        cairo_t* cr = canvas->cr();
        // A cairo clip can only shrink. Without this save and its restore, the second cel's clip
        // would be cut by the first one's and nothing more would show.
        cairo_save(cr);
        // Each cel keeps to its own cell, so a glow never bleeds into the next frame.
        cairo_rectangle(cr, i * cel_width, 0, cel_width, cel_height);
        cairo_clip(cr);
        // With cels of 60 by 40, cel 2 is centred at 2 * 60 + 30 = 150 across and 20 down.
        // Dividing by 2.0 keeps the half pixel of odd sizes.
        paint(cr, i, i * cel_width + cel_width / 2.0, cel_height / 2.0);
        cairo_restore(cr);
    }
    return canvas;
}

void strip(Output& out, const std::string& folder, const std::string& id, int cel_width, int cel_height, int cels,
           const CelPainter& paint, std::vector<std::pair<std::string, std::string>> extra) {
    const std::string path = "data/images/" + folder + "/" + file_name_of(id) + ".png";
    paint_strip(cel_width, cel_height, cels, paint)->save(out, path);
    out.add_image("Common", id, path, cels, std::move(extra));
}

void picture(Output& out, const std::string& group, const std::string& folder, const std::string& id, int width,
             int height, const std::function<void(cairo_t* cr, double w, double h)>& paint) {
    // The painter gets the canvas size and draws from the top left corner, not around a centre as
    // a strip's painter does.
    Canvas canvas(width, height);
    paint(canvas.cr(), width, height);
    const std::string path = "data/images/" + folder + "/" + file_name_of(id) + ".png";
    canvas.save(out, path);
    out.add_image(group, id, path);
}

// The shape is built around the origin after the move and turn, so the angle, in radians, turns it
// about (cx, cy). All lengths scale with s, half the size.
void ball_symbol(cairo_t* cr, int index, double cx, double cy, double size, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    const double s = size / 2;
    // Points left in the path by the caller would otherwise be filled along with the symbol.
    cairo_new_path(cr);
    switch (index & 7) {
    case 0:  // heart
        // y grows downward, so for s = 10 the heart's tip is at (0, 9) and its notch at (0, -3.5),
        // joined by two mirrored curves.
        cairo_move_to(cr, 0, s * 0.9);
        cairo_curve_to(cr, -s * 1.4, -s * 0.1, -s * 0.6, -s * 1.1, 0, -s * 0.35);
        cairo_curve_to(cr, s * 0.6, -s * 1.1, s * 1.4, -s * 0.1, 0, s * 0.9);
        break;
    case 1:  // diamond
        cairo_move_to(cr, 0, -s);
        cairo_line_to(cr, s * 0.75, 0);
        cairo_line_to(cr, 0, s);
        cairo_line_to(cr, -s * 0.75, 0);
        break;
    case 2:  // ring
        cairo_arc(cr, 0, 0, s * 0.85, 0, 2 * M_PI);
        // Starting a new sub-path stops cairo from drawing a line from the outer circle to the
        // inner one.
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 0, 0, s * 0.45, 2 * M_PI, 0);
        break;
    case 3:  // star
        star_path(cr, 0, 0, s, s * 0.45, 5);
        break;
    case 4:  // plus
        // The two bars overlap in the middle. The winding rule fills that square, where even-odd
        // would leave a hole.
        cairo_rectangle(cr, -s * 0.28, -s * 0.9, s * 0.56, s * 1.8);
        cairo_rectangle(cr, -s * 0.9, -s * 0.28, s * 1.8, s * 0.56);
        break;
    case 5:  // square
        cairo_rectangle(cr, -s * 0.7, -s * 0.7, s * 1.4, s * 1.4);
        break;
    case 6:  // triangle
        cairo_move_to(cr, 0, -s);
        cairo_line_to(cr, s * 0.9, s * 0.75);
        cairo_line_to(cr, -s * 0.9, s * 0.75);
        break;
    default:  // crescent
        cairo_arc(cr, 0, 0, s * 0.9, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, s * 0.4, -s * 0.2, s * 0.7, 2 * M_PI, 0);
        break;
    }
    cairo_close_path(cr);
    // Rings and crescents cut their holes; the plus is one shape of two bars.
    const int shape = index & 7;
    cairo_set_fill_rule(cr, shape == 2 || shape == 7 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // Light symbols on dark balls, dark symbols on light ones.
    const bool light_ball = index == 3 || index == 7 || index == 5;
    if (light_ball) cairo_set_source_rgba(cr, 0.1, 0.1, 0.15, 0.75);
    else cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace zarvok_content
