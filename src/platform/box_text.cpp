// Breaking a message box's lines to a width, and shortening the text to a number of lines.
#include "platform/box_text.hpp"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The ends of the characters of `text`, in order: a line is only ever cut at one of them, so that
// no character is split between two lines.
std::vector<std::size_t> character_ends(std::string_view text) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i == text.size() || !is_continuation_byte(text[i])) ends.push_back(i);
    }
    return ends;
}

std::string_view trimmed_right(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// One line of the text (no '\n' in it) broken to the width, each piece appended to `lines`.
void wrap_line(std::string_view rest, int max_width, const TextWidth& width_of, std::vector<std::string>& lines) {
    while (width_of(rest) > max_width) {
        const std::vector<std::size_t> ends = character_ends(rest);
        // The longest start that fits, found by halving: a wider start never fits where a narrower
        // one does not. The first character stays even when it alone is too wide.
        std::size_t fitting = 0;
        std::size_t low = 1, high = ends.size() - 1;  // the whole rest does not fit
        while (low <= high) {
            const std::size_t middle = (low + high) / 2;
            if (width_of(rest.substr(0, ends[middle - 1])) <= max_width) {
                fitting = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        const std::size_t room = ends[std::max<std::size_t>(fitting, 1) - 1];
        if (room == rest.size()) break;  // a single character, too wide alone
        const std::string_view start = rest.substr(0, room);

        std::size_t cut = room;  // between two characters, when nothing better lies within the room
        std::size_t next = room;
        // A space just past the room, or the last one in it after some words, ends the line there.
        std::size_t space = rest[room] == ' ' ? room : start.find_last_of(' ');
        if (space != std::string_view::npos && !trimmed_right(start.substr(0, space)).empty()) {
            cut = trimmed_right(start.substr(0, space)).size();
            next = rest.find_first_not_of(' ', space);
        } else if (const std::size_t separator = start.find_last_of("/\\");
                   separator != std::string_view::npos && separator > 0) {
            cut = separator + 1;
            next = cut;
        }
        lines.emplace_back(rest.substr(0, cut));
        if (next == std::string_view::npos) return;  // nothing but spaces after the break
        rest.remove_prefix(next);
    }
    lines.emplace_back(rest);
}

}  // namespace

std::string wrap_box_text(std::string_view text, int max_width, const TextWidth& width_of, int max_lines) {
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        wrap_line(text.substr(0, end), max_width, width_of, lines);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    if (max_lines > 0 && lines.size() > static_cast<std::size_t>(max_lines)) {
        const auto tail = static_cast<std::size_t>(max_lines - 1) / 2;
        const auto head = static_cast<std::size_t>(max_lines - 1) - tail;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(head), lines.end() - static_cast<std::ptrdiff_t>(tail));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(head), "...");
    }
    std::string wrapped;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) wrapped += '\n';
        wrapped += lines[i];
    }
    return wrapped;
}

}  // namespace platform
