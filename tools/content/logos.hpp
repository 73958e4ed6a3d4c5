// The start-up logo pictures, and the publisher's and developer's marks the main menu shows.
#pragma once

#include "canvas.hpp"

namespace zarvok_content {

void write_logos(Output& out);
// Flat marks of the publisher and the developer, filling a w x h picture with a clear rim.
void paint_publisher_mark(cairo_t* cr, double w, double h);
void paint_developer_mark(cairo_t* cr, double w, double h);

}  // namespace zarvok_content
