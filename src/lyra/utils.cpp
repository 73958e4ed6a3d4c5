// Path splitting, size fitting and the number-list readers of attribute texts.
#include "lyra/utils.hpp"

#include <locale>
#include <sstream>

namespace tolva::lyra {
namespace {

// Cuts paths at their last separator, scales a size into an area, and reads number lists from
// text. The path functions share this search, and path_stem builds on path_file_name. Both list
// readers run the same template, which differs only in the number type.
std::size_t last_separator(std::string_view path) { return path.find_last_of("\\/"); }

template <class T>
int parse_numbers(std::string_view text, T* values, int count) {
    std::istringstream in{std::string(text)};
    // Keeps "." as the decimal point whatever the global locale is.
    in.imbue(std::locale::classic());
    for (int i = 0; i < count; ++i) {
        // Read into a local first, because a failed extraction can overwrite its target and the
        // caller's slot must keep its value.
        T value{};
        if (!(in >> value)) return i;
        values[i] = value;
        char separator;
        in >> separator;  // whatever non-blank character follows; the end of the text is fine too
        // At the end of the text the separator read fails; the number before it still counts. The
        // end-of-file bit stays set, so the next number read fails: "12;34" with count 3 returns
        // 2.
        in.clear(in.rdstate() & ~std::ios::failbit);
    }
    return count;
}

}  // namespace

std::string path_folder(std::string_view path) {
    const std::size_t at = last_separator(path);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string path_file_name(std::string_view path) {
    const std::size_t at = last_separator(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string path_stem(std::string_view path) {
    std::string name = path_file_name(path);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes: "a.b/c.tar.gz" gives "c.tar".
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

void fit_size(const math::Dimensions2<int>& area, math::Dimensions2<int>& size, math::Point2<int>& offset) {
    // An empty size has no proportions to keep: it stays as it is, centred.
    if (size.width <= 0 || size.height <= 0) {
        offset = {(area.width - size.width) / 2, (area.height - size.height) / 2};
        return;
    }
    const float kx = static_cast<float>(static_cast<double>(area.width) / size.width);
    const float ky = static_cast<float>(static_cast<double>(area.height) / size.height);
    // The smaller factor makes both sides fit: 40x40 in 100x50 has factors 2.5 and 1.25, giving
    // 50x50 at offset (25, 0).
    const float k = ky < kx ? ky : kx;
    const int width = static_cast<int>(k * static_cast<float>(size.width) + 0.5f);
    const int height = static_cast<int>(k * static_cast<float>(size.height) + 0.5f);
    size = {width, height};
    offset = {(area.width - width) / 2, (area.height - height) / 2};
}

int parse_ints(std::string_view text, int* values, int count, char) { return parse_numbers(text, values, count); }

int parse_floats(std::string_view text, float* values, int count, char) { return parse_numbers(text, values, count); }

}  // namespace tolva::lyra
