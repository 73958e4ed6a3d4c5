// A texture of the 3D device: texels in one of four formats, written through lock/unlock. The
// sampler reads an expanded A8R8G8B8 copy made at unlock (and when the palette changes), so drawing
// never converts formats per pixel while the texels stay readable exactly as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Bit values, so that several combine into a mask of offered formats.
enum class TextureFormat : unsigned {
    A8R8G8B8 = 1,
    A4R4G4B4 = 2,
    R5G6B5 = 4,
    Palette8 = 8,  // one byte per texel indexing 256 ARGB entries, alpha included
};

int bytes_per_texel(TextureFormat format);

// The ARGB colour a texel stands for. Narrow channels repeat their top bits into the low ones, so
// a full channel is 255 and an empty one 0; R5G6B5 is opaque.
std::uint32_t argb_from_4444(std::uint16_t texel);
std::uint32_t argb_from_565(std::uint16_t texel);

struct TextureLock {
    void* bits = nullptr;
    int pitch_bytes = 0;
};

class Texture3D {
public:
    // Any positive size works; sizes below 1 are taken as 1. Texels start zeroed (transparent
    // black; palette entry 0 for Palette8, whose entries start transparent black too).
    Texture3D(int width, int height, TextureFormat format);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }

    // Writing (or reading) the texels between lock and unlock; unlock makes them what draws sample.
    TextureLock lock();
    void unlock();
    // Read-only view of the texels as written.
    std::span<const std::uint8_t> texels() const { return texels_; }
    int pitch_bytes() const { return pitch_bytes_; }

    void set_palette(std::span<const std::uint32_t, 256> argb);
    std::span<const std::uint32_t, 256> palette() const { return std::span<const std::uint32_t, 256>(palette_); }

    // The colour the sampler sees at (x, y) as of the last unlock; x and y must be inside.
    std::uint32_t sampled_argb(int x, int y) const { return expanded_row(y)[x]; }
    const std::uint32_t* expanded_row(int y) const { return bordered_row(y); }
    // The sampler's copy has a border of one texel all round repeating the edge, as clamping reads
    // it, so that a filter reaching half a texel past the edge needs no addressing: bordered_row
    // takes y from -1 to height and its result x from -1 to width. Rows lie bordered_stride()
    // texels apart, and a few texels past the last row's border may be read (and ignored) by
    // loads of several texels at once.
    const std::uint32_t* bordered_row(int y) const {
        return expanded_.data() + static_cast<std::ptrdiff_t>(y + 1) * bordered_stride() + 1;
    }
    int bordered_stride() const { return width_ + 2; }
    static constexpr int kReadPastEnd = 4;

    // Whether every texel of the sampler's copy from (x0, y0) to (x1, y1), corners included and
    // in bordered_row's range, is wholly clear (alpha 0). Answered from blocks of 4 x 4 texels
    // noted at unlock, so that a filter can pass over the clear parts of a turned picture (the
    // corners of a glow, the space between its rays) without reading them; a box reaching into a
    // block that is not wholly clear answers false.
    bool clear_between(int x0, int y0, int x1, int y1) const {
        const std::size_t left = static_cast<std::size_t>((x0 + 1) >> kClearBlockShift);
        const std::size_t right = static_cast<std::size_t>(((x1 + 1) >> kClearBlockShift) + 1);
        const std::size_t top = static_cast<std::size_t>((y0 + 1) >> kClearBlockShift) * blocks_seen_across_;
        const std::size_t bottom = static_cast<std::size_t>(((y1 + 1) >> kClearBlockShift) + 1) * blocks_seen_across_;
        // Blocks with alpha in the box, as sums over the blocks above and left of its corners (the
        // sums wrap alike, so the difference is exact).
        return blocks_seen_[bottom + right] - blocks_seen_[top + right] - blocks_seen_[bottom + left] +
                   blocks_seen_[top + left] ==
               0;
    }

    // Loads the sampler's copy from (x0, y0) to (x1, y1) (clamped to bordered_row's range) and the
    // clear blocks over it into the caches, ahead of a draw that reads them: one read a cache line,
    // nothing changed.
    void prefetch_between(int x0, int y0, int x1, int y1) const;

    // Whether every texel of row y (0 to height - 1) is opaque (alpha 255), as a backdrop's are:
    // its texels then go over a target as they stand.
    bool opaque_row(int y) const { return opaque_rows_[static_cast<std::size_t>(y)] != 0; }

private:
    static constexpr int kClearBlockShift = 2;

    void expand();
    void fill_border();
    void note_clear_and_opaque_parts();

    int width_;
    int height_;
    TextureFormat format_;
    int pitch_bytes_;
    std::vector<std::uint8_t> texels_;
    std::uint32_t palette_[256] = {};
    std::vector<std::uint32_t> expanded_;
    // For each corner between blocks of the bordered copy (rows of blocks_seen_across_, one more
    // than the blocks across), how many of the blocks above and left of it hold a texel with
    // alpha: any box of blocks is then asked in four reads, however large.
    std::vector<std::uint32_t> blocks_seen_;
    std::size_t blocks_seen_across_ = 0;
    std::vector<std::uint8_t> opaque_rows_;
};

}  // namespace platform
