// Small helpers of the framework: splitting file paths, fitting a size into an area, and reading
// short lists of numbers from attribute texts ("12;34", "0.5; 1; 2").
#pragma once

#include <string>
#include <string_view>

#include "base/values/point2.hpp"

namespace tolva::lyra {

// Both "\" and "/" separate; the extension is the file name's tail from its last ".".
// The path up to and including its last separator; empty without one.
std::string path_folder(std::string_view path);
// Everything after the last separator (the whole path without one).
std::string path_file_name(std::string_view path);
// The file name without its extension; empty for a name that starts with its only ".".
std::string path_stem(std::string_view path);

// Scales size to fit the area keeping its proportions, and sets offset to centre it there.
void fit_size(const math::Dimensions2<int>& area, math::Dimensions2<int>& size, math::Point2<int>& offset);

// Reads up to count numbers, each followed by one separator character: after every number the
// next non-blank character is consumed whatever it is (the separator argument is not compared),
// so "12;34" reads 12 and 34 but "12 34" reads 12 and 4. Returns how many were stored; the rest
// of the array keeps what it held.
int parse_ints(std::string_view text, int* values, int count, char separator = ';');
int parse_floats(std::string_view text, float* values, int count, char separator = ';');

}  // namespace tolva::lyra
