// The program's icon: the zarvok's green head with a short chain of balls rolling at it, on a
// clear background so that the desktop's colours show round it. The window takes it at 48 pixels;
// the desktop's menu takes the same drawing at each size of its icon theme.
#include <cmath>
#include <string>

#include "parts.hpp"
#include "strips.hpp"

namespace zarvok_content {

namespace {

// The drawing on a canvas of any size, laid out on 48 pixels a side.
void draw_icon(const Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_scale(cr, c.width() / 48.0, c.height() / 48.0);
    // The chain comes in along the bottom left, nearest ball largest.
    const double balls[][3] = {{7, 41, 5}, {15.5, 38.5, 5.5}, {24.5, 37, 6}};
    for (int k = 0; k < 3; ++k) sphere(cr, balls[k][0], balls[k][1], balls[k][2], ball_color(k));
    // The head, facing the chain, with two bright eyes.
    cairo_save(cr);
    cairo_translate(cr, 29, 20);
    cairo_scale(cr, 1.1, 1.0);
    sphere(cr, 0, 0, 15, hex(0x7CB342));
    cairo_restore(cr);
    for (int side : {-1, 1}) {
        const double ex = 29 + side * 6, ey = 24;
        cairo_arc(cr, ex, ey, 4.5, 0, 2 * M_PI);
        set_color(cr, {1, 1, 1});
        cairo_fill(cr);
        cairo_arc(cr, ex - 1.5, ey + 1, 2.4, 0, 2 * M_PI);
        set_color(cr, hex(0x1A1A1A));
        cairo_fill(cr);
    }
    // Mandibles reaching down for the nearest ball.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 29 + side * 9, 31);
        cairo_curve_to(cr, 29 + side * 11, 36, 29 + side * 6, 39, 29 + side * 3, 37);
        cairo_set_line_width(cr, 2.5);
        set_color(cr, hex(0x3E2723));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace

void write_icon(Output& out) {
    Canvas c(kIconSize, kIconSize);
    draw_icon(c);
    c.save(out, kIconFile);
}

void write_desktop_icons(Output& out, const std::string& id) {
    for (const int size : kDesktopIconSizes) {
        const std::string side = std::to_string(size);
        Canvas c(size, size);
        draw_icon(c);
        c.save(out, "hicolor/" + side + "x" + side + "/apps/" + id + ".png");
    }
}

}  // namespace zarvok_content
