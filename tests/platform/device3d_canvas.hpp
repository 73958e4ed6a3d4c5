// A small render target for the 3D device's tests: pixels with a guard band of known bytes around
// them (beyond the row's end and above and below the picture), so a write outside shows.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/device3d.hpp"

namespace device3d_test {

inline constexpr std::uint32_t kGuard = 0xDEADBEEF;
inline constexpr int kGuardPixels = 8;

class Canvas {
public:
    Canvas(int width, int height, std::uint32_t fill = 0xFF000000,
           platform::TargetFormat format = platform::TargetFormat::X8R8G8B8)
        : width_(width), height_(height), format_(format), stride_(width + kGuardPixels),
          store_(static_cast<std::size_t>(stride_) * (height + 2 * kGuardPixels), kGuard) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) set(x, y, fill);
    }

    platform::RenderTarget target() {
        return {store_.data() + static_cast<std::size_t>(stride_) * kGuardPixels, stride_ * 4, width_, height_,
                format_};
    }

    // 8888 pixels as stored; 565 pixels in the low 16 bits of their slot.
    std::uint32_t at(int x, int y) const {
        const std::uint32_t* row = store_.data() + static_cast<std::size_t>(stride_) * (kGuardPixels + y);
        if (format_ == platform::TargetFormat::X8R8G8B8) return row[x];
        std::uint16_t p;
        std::memcpy(&p, reinterpret_cast<const std::uint8_t*>(row) + 2 * x, 2);
        return p;
    }
    void set(int x, int y, std::uint32_t value) {
        std::uint32_t* row = store_.data() + static_cast<std::size_t>(stride_) * (kGuardPixels + y);
        if (format_ == platform::TargetFormat::X8R8G8B8) {
            row[x] = value;
        } else {
            const auto p = static_cast<std::uint16_t>(value);
            std::memcpy(reinterpret_cast<std::uint8_t*>(row) + 2 * x, &p, 2);
        }
    }

    // Whether every byte outside the picture still holds the guard.
    bool guard_is_intact() const {
        const int row_bytes = width_ * (format_ == platform::TargetFormat::X8R8G8B8 ? 4 : 2);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(store_.data());
        const std::uint32_t guard = kGuard;
        for (std::size_t i = 0; i < store_.size() * 4; ++i) {
            const std::size_t row = i / (stride_ * 4), column = i % (stride_ * 4);
            const bool inside = row >= kGuardPixels && row < static_cast<std::size_t>(kGuardPixels + height_) &&
                                column < static_cast<std::size_t>(row_bytes);
            if (!inside && bytes[i] != reinterpret_cast<const std::uint8_t*>(&guard)[i % 4]) return false;
        }
        return true;
    }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    platform::TargetFormat format_;
    int stride_;
    std::vector<std::uint32_t> store_;
};

inline platform::Vertex3D vertex(float x, float y, std::uint32_t diffuse = 0xFFFFFFFF, float u = 0, float v = 0) {
    platform::Vertex3D result;
    result.x = x;
    result.y = y;
    result.diffuse = diffuse;
    result.u = u;
    result.v = v;
    return result;
}

// The strip of a rectangle whose pixel centres run x .. x + width - 1 (edges half a pixel out),
// the texture spread over it from (0, 0) to (1, 1).
inline std::vector<platform::Vertex3D> pixel_quad(int x, int y, int width, int height,
                                                  std::uint32_t diffuse = 0xFFFFFFFF) {
    const float l = x - 0.5f, t = y - 0.5f, r = x + width - 0.5f, b = y + height - 0.5f;
    return {vertex(l, t, diffuse, 0, 0), vertex(l, b, diffuse, 0, 1), vertex(r, t, diffuse, 1, 0),
            vertex(r, b, diffuse, 1, 1)};
}

}  // namespace device3d_test
