// The text of a message box fitted to the room the screen leaves it: a box is as wide as its
// widest line and as tall as its lines, and the system's boxes neither wrap nor scroll, so a long
// message (a file's path among it) would run past the screen's edge, its end unreadable.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The width in pixels a run of UTF-8 text takes in the box's font.
using TextWidth = std::function<int(std::string_view text)>;

// The text with its lines broken so that none is wider than `max_width`: at a space where there is
// one (the spaces at the break go), else after a path separator ('/' or '\'), else between two
// characters; a line always keeps its first character. When more than `max_lines` lines result
// (0: no limit), lines from the middle give way to one line "...", so that the start, which says
// what happened, and the end, which often says what to answer, both stay.
std::string wrap_box_text(std::string_view text, int max_width, const TextWidth& width_of, int max_lines = 0);

}  // namespace platform
