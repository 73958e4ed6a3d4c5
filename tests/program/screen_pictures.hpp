// The pictures a tour of the program compares its screenshots with, all from the program's own
// generated data (its skin resources and logos), and the screenshots kept as PNG files in the
// test output folder.
#pragma once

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
// screenshot shows in nearly the same colour.
double likeness(const Picture& shot, const Picture& expected, int left, int top);

bool write_png(const Picture& picture, const std::filesystem::path& path);

}  // namespace program_test
