// Texel storage and the one conversion of each format into the sampler's A8R8G8B8 copy.
#include "platform/device3d_texture.hpp"

#include <algorithm>
#include <cstring>

namespace platform {

int bytes_per_texel(TextureFormat format) {
    switch (format) {
    case TextureFormat::A8R8G8B8: return 4;
    case TextureFormat::A4R4G4B4:
    case TextureFormat::R5G6B5: return 2;
    case TextureFormat::Palette8: return 1;
    }
    return 4;
}

std::uint32_t argb_from_4444(std::uint16_t texel) {
    const std::uint32_t a = (texel >> 12) & 0xF, r = (texel >> 8) & 0xF, g = (texel >> 4) & 0xF, b = texel & 0xF;
    return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
}

std::uint32_t argb_from_565(std::uint16_t texel) {
    const std::uint32_t r = (texel >> 11) & 0x1F, g = (texel >> 5) & 0x3F, b = texel & 0x1F;
    return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
}

Texture3D::Texture3D(int width, int height, TextureFormat format)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      format_(format),
      pitch_bytes_(width_ * bytes_per_texel(format)),
      texels_(static_cast<std::size_t>(pitch_bytes_) * height_, 0),
      expanded_(static_cast<std::size_t>(width_ + 2) * (height_ + 2) + kReadPastEnd, 0) {
    expand();
}

TextureLock Texture3D::lock() { return {texels_.data(), pitch_bytes_}; }

void Texture3D::unlock() { expand(); }

void Texture3D::set_palette(std::span<const std::uint32_t, 256> argb) {
    std::copy(argb.begin(), argb.end(), palette_);
    if (format_ == TextureFormat::Palette8) expand();
}

namespace {

// One loop per format, chosen once per texture rather than per texel.
// `out` is the first texel of the bordered copy's first row; rows lie width + 2 apart.
template <typename Convert>
void expand_rows(const std::uint8_t* texels, int pitch_bytes, int width, int height, std::uint32_t* out,
                 Convert convert) {
    for (int y = 0; y < height; ++y, out += width + 2) {
        const std::uint8_t* row = texels + static_cast<std::size_t>(y) * pitch_bytes;
        for (int x = 0; x < width; ++x) out[x] = convert(row, x);
    }
}

std::uint16_t texel16(const std::uint8_t* row, int x) {
    std::uint16_t texel;
    std::memcpy(&texel, row + 2 * x, 2);
    return texel;
}

}  // namespace

void Texture3D::expand() {
    const std::uint8_t* texels = texels_.data();
    std::uint32_t* out = expanded_.data() + bordered_stride() + 1;
    switch (format_) {
    case TextureFormat::A8R8G8B8:
        expand_rows(texels, pitch_bytes_, width_, height_, out, [](const std::uint8_t* row, int x) {
            std::uint32_t texel;
            std::memcpy(&texel, row + 4 * x, 4);
            return texel;
        });
        break;
    case TextureFormat::A4R4G4B4:
        expand_rows(texels, pitch_bytes_, width_, height_, out,
                    [](const std::uint8_t* row, int x) { return argb_from_4444(texel16(row, x)); });
        break;
    case TextureFormat::R5G6B5:
        expand_rows(texels, pitch_bytes_, width_, height_, out,
                    [](const std::uint8_t* row, int x) { return argb_from_565(texel16(row, x)); });
        break;
    case TextureFormat::Palette8:
        expand_rows(texels, pitch_bytes_, width_, height_, out,
                    [this](const std::uint8_t* row, int x) { return palette_[row[x]]; });
        break;
    }
    fill_border();
    note_clear_and_opaque_parts();
}

void Texture3D::fill_border() {
    const std::size_t stride = static_cast<std::size_t>(bordered_stride());
    for (int y = 0; y < height_; ++y) {
        std::uint32_t* row = expanded_.data() + (static_cast<std::size_t>(y) + 1) * stride;
        row[0] = row[1];
        row[width_ + 1] = row[width_];
    }
    std::copy_n(expanded_.data() + stride, stride, expanded_.data());
    std::copy_n(expanded_.data() + static_cast<std::size_t>(height_) * stride, stride,
                expanded_.data() + static_cast<std::size_t>(height_ + 1) * stride);
}

void Texture3D::note_clear_and_opaque_parts() {
    const int across = bordered_stride(), down = height_ + 2;
    opaque_rows_.assign(static_cast<std::size_t>(height_), 1);
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = bordered_row(y);
        for (int x = 0; x < width_; ++x) {
            if (row[x] >> 24 != 0xFF) {
                opaque_rows_[static_cast<std::size_t>(y)] = 0;
                break;
            }
        }
    }
    const auto blocks = [](int texels) { return static_cast<std::size_t>((texels + (1 << kClearBlockShift) - 1) >> kClearBlockShift); };
    const std::size_t blocks_down = blocks(down);
    blocks_seen_across_ = blocks(across) + 1;
    blocks_seen_.assign(blocks_seen_across_ * (blocks_down + 1), 0);
    // First each block's own mark (1 where a texel has alpha) at its bottom right corner, then the
    // sums over rows in place: a corner's row above is final before its own is summed.
    for (int y = 0; y < down; ++y) {
        const std::uint32_t* row = expanded_.data() + static_cast<std::size_t>(y) * across;
        const std::size_t corner_row = (static_cast<std::size_t>(y) >> kClearBlockShift) + 1;
        std::uint32_t* marks = blocks_seen_.data() + corner_row * blocks_seen_across_ + 1;
        for (int x = 0; x < across; ++x) {
            if (row[x] >> 24 != 0) marks[x >> kClearBlockShift] = 1;
        }
    }
    for (std::size_t by = 1; by <= blocks_down; ++by) {
        std::uint32_t in_row = 0;
        for (std::size_t bx = 1; bx < blocks_seen_across_; ++bx) {
            in_row += blocks_seen_[by * blocks_seen_across_ + bx];
            blocks_seen_[by * blocks_seen_across_ + bx] = blocks_seen_[(by - 1) * blocks_seen_across_ + bx] + in_row;
        }
    }
}

void Texture3D::prefetch_between(int x0, int y0, int x1, int y1) const {
    x0 = std::clamp(x0, -1, width_), x1 = std::clamp(x1, -1, width_);
    y0 = std::clamp(y0, -1, height_), y1 = std::clamp(y1, -1, height_);
    if (x1 < x0 || y1 < y0 || expanded_.empty() || blocks_seen_.empty()) return;
    // Loads, not prefetch hints. A frame drawn after the loop's wait finds the texels in memory
    // again, and a processor with many misses under way may drop hints, leaving the draw to meet
    // those lines one miss at a time; a load is never dropped. With loads the main menu's frame
    // after a wait took about a tenth less than with hints for the same lines.
    constexpr std::ptrdiff_t kLine = 64;
    unsigned int seen = 0;
    const auto load = [&seen](const void* first, const void* last) {
        const auto* at = static_cast<const unsigned char*>(first);
        const std::ptrdiff_t bytes = static_cast<const unsigned char*>(last) - at;
        for (std::ptrdiff_t i = 0; i < bytes; i += kLine) seen |= at[i];
        seen |= at[bytes];
    };
    for (int y = y0; y <= y1; ++y) load(bordered_row(y) + x0, bordered_row(y) + x1);
    const std::size_t left = static_cast<std::size_t>((x0 + 1) >> kClearBlockShift);
    const std::size_t right = static_cast<std::size_t>(((x1 + 1) >> kClearBlockShift) + 1);
    const std::size_t top = static_cast<std::size_t>((y0 + 1) >> kClearBlockShift);
    const std::size_t bottom = static_cast<std::size_t>(((y1 + 1) >> kClearBlockShift) + 1);
    for (std::size_t by = top; by <= bottom; ++by)
        load(&blocks_seen_[by * blocks_seen_across_ + left], &blocks_seen_[by * blocks_seen_across_ + right]);
    // What was loaded is used, so that the loads stay.
#if defined(__GNUC__) || defined(__clang__)
    asm volatile("" : : "r"(seen));
#else
    static volatile unsigned int kept;
    kept = seen;
#endif
}

}  // namespace platform
