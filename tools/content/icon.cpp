// The program's window icon: the zarvok's green head with a short chain of balls rolling at it,
// on a clear background so that the desktop's colours show round it.
#include <cmath>

#include "parts.hpp"
#include "strips.hpp"

namespace zarvok_content {

void write_icon(Output& out) {
    Canvas c(kIconSize, kIconSize);
    cairo_t* cr = c.cr();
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
    c.save(out, kIconFile);
}

}  // namespace zarvok_content
