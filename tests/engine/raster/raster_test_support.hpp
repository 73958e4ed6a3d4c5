// Shared by the rasteriser tests: a small word picture with a known background, fixed-point
// vertices from whole pixels, and the filled filler table.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/raster/software_triangles.hpp"

namespace Lyra::raster_test {

struct Picture {
    int width;
    int height;
    std::vector<std::uint32_t> words;

    Picture(int w, int h, std::uint32_t background) : width(w), height(h), words(std::size_t(w) * h, background) {}
    std::uint32_t& at(int x, int y) { return words[std::size_t(y) * width + x]; }
    int pitch() const { return width * 4; }
};

inline SoftwareFixedVertex FixedAt(double x, double y) {
    SoftwareFixedVertex vertex{};
    vertex.x = static_cast<std::int32_t>(x * 65536.0);
    vertex.y = static_cast<std::int32_t>(y * 65536.0);
    return vertex;
}

inline void EnsureFillers() {
    if (gSoftwareTriangleFillers[kSoftwareFillerCount - 1] == nullptr) SoftwareInitTriangleFillers();
}

}  // namespace Lyra::raster_test
