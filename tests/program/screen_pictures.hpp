// The pictures a tour of the program compares its screenshots with, all from the program's own
// generated data (its skin resources and logos), and the screenshots kept as PNG files in the
// test output folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "x_session.hpp"

namespace program_test {

// The folder the program runs from, with its data beside it.
std::filesystem::path program_folder();
// $ZARVOK_TEST_OUTPUT, else test-output/ in the folder the tests started in.
std::filesystem::path output_folder();

// A picture of the data folder by its path from the program folder ("data/gui/logo/splash2.png");
// empty when it cannot be read.
Picture data_picture_file(const std::string& path);
// The picture of an image resource of the data's manifest, by its id ("menu/main/background").
Picture data_picture(const std::string& resource_id);

// The share of the opaque pixels of `expected`, placed with its top-left at (left, top), that the
// screenshot shows in nearly the same colour. With a border width, only the pixels that near the
// picture's edges count: a dialog's frame, where its controls do not cover its background.
double likeness(const Picture& shot, const Picture& expected, int left, int top, int border = 0);

bool write_png(const Picture& picture, const std::filesystem::path& path);

// The share of the pixels that showed something in `before` and show black in `after`: what a
// window that comes back without its picture shows. 1 when there is no picture after.
double BlackenedShare(const Picture& before, const Picture& after);
// The share of the picture's pixels that are exactly the colour (0xRRGGBB).
double ColourShare(const Picture& picture, std::uint32_t rgb);

// The background of a dialog node's dialog type ("confirm-close-game" is a "small" dialog).
Picture data_dialog_picture(const std::string& node);

// A rectangle of the 800 x 600 playfield.
struct PlayfieldRect {
    int left = 0, top = 0, width = 0, height = 0;
    int centre_x() const { return left + width / 2; }
    int centre_y() const { return top + height / 2; }
};

// Where the data's skin puts a screen ("main", "options", a dialog such as "select-gamemode"): its
// own position, else centred by its size or by its dialog type's size.
PlayfieldRect skin_screen(const std::string& screen);
// Where a control of a screen shows ("options", "custom-cursors"): the screen's place plus the
// control's position, with its own size or that of its button style. Empty when the skin lacks it.
PlayfieldRect skin_control(const std::string& screen, const std::string& control);

}  // namespace program_test
