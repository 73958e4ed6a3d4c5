// pixman's strongest road for a line of text in one colour: each glyph's coverage (the alpha of
// the font's strip) put once into pixman's glyph cache as an a8 image, and the whole line drawn by
// one glyph composite of a solid source, each glyph where our own layout places it: through a mask
// of the line's extents, or each glyph straight onto the destination (which is the faster depends
// on the size and the layout); or each glyph by a composite of its own, the solid source through
// the glyph's rect of the strip's coverage. The places and the extents are found once, as a caller
// that keeps its laid-out line would.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image_font.hpp"
#include "engine/graphics/memory_image.hpp"

namespace glyph_cache_line {

struct Line {
    // Onto pixels of pixman's format, rows stride bytes apart, width x height; the text drawn at
    // (x, baseline) in the colour.
    Line(Lyra::ImageFont& font, const std::wstring& text, int x, int baseline, const Lyra::Color& colour,
         pixman_format_code_t format, void* pixels, int stride, int width, int height)
        : cache(pixman_glyph_cache_create()) {
        std::vector<Lyra::Rect> areas;
        {
            // The places ours draws at, from a draw into a scratch picture.
            Lyra::MemoryImage scratch(nullptr);
            const std::vector<std::uint32_t> fill(static_cast<std::size_t>(width) * height, 0xFF000000u);
            scratch.SetBits(fill.data(), width, height, true);
            Lyra::Graphics graphics(&scratch);
            font.DrawStringEx(&graphics, x, baseline, text, colour, graphics.mClipRect, &areas, nullptr);
        }
        const Lyra::ActiveFontLayer& layer = font.mActiveLayers.front();
        Lyra::MemoryImage& strip = *layer.mImage;
        const std::uint32_t* bits = strip.GetBits();
        // The cache takes glyphs only while frozen.
        pixman_glyph_cache_freeze(cache);
        for (std::size_t i = 0; i < text.size() && i < areas.size(); ++i) {
            const unsigned code = static_cast<unsigned>(text[i]) & 0xFF;
            void* key = reinterpret_cast<void*>(static_cast<std::uintptr_t>(code) + 1);
            const void* glyph = pixman_glyph_cache_lookup(cache, this, key);
            if (glyph == nullptr) {
                const Lyra::Rect r = (*layer.mRectPages[0])[code];
                if (r.mWidth <= 0 || r.mHeight <= 0) continue;
                // The coverage is the strip's alpha, rows padded to whole words as pixman asks.
                const int rowBytes = (r.mWidth + 3) & ~3;
                std::vector<std::uint32_t> coverage(static_cast<std::size_t>(rowBytes / 4) * r.mHeight);
                auto* bytes = reinterpret_cast<std::uint8_t*>(coverage.data());
                for (int row = 0; row < r.mHeight; ++row)
                    for (int col = 0; col < r.mWidth; ++col)
                        bytes[row * rowBytes + col] = static_cast<std::uint8_t>(
                            bits[static_cast<std::size_t>(r.mY + row) * strip.GetWidth() + r.mX + col] >> 24);
                pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8, r.mWidth, r.mHeight, coverage.data(), rowBytes);
                // The cache keeps its own copy of the glyph.
                glyph = pixman_glyph_cache_insert(cache, this, key, 0, 0, image);
                pixman_image_unref(image);
            }
            glyphs.push_back({areas[i].mX, areas[i].mY, glyph});
        }
        pixman_glyph_cache_thaw(cache);
        // The strip's whole coverage as one a8 picture, and each glyph's rect of it with its place,
        // for drawing the glyphs one composite each.
        const int coverageStride = (strip.GetWidth() + 3) & ~3;
        stripCoverage.assign(static_cast<std::size_t>(coverageStride / 4) * strip.GetHeight(), 0u);
        auto* coverageBytes = reinterpret_cast<std::uint8_t*>(stripCoverage.data());
        for (int row = 0; row < strip.GetHeight(); ++row)
            for (int col = 0; col < strip.GetWidth(); ++col)
                coverageBytes[row * coverageStride + col] =
                    static_cast<std::uint8_t>(bits[static_cast<std::size_t>(row) * strip.GetWidth() + col] >> 24);
        coverageImage = pixman_image_create_bits(PIXMAN_a8, strip.GetWidth(), strip.GetHeight(), stripCoverage.data(),
                                                 coverageStride);
        for (std::size_t i = 0; i < text.size() && i < areas.size(); ++i) {
            const Lyra::Rect r = (*layer.mRectPages[0])[static_cast<unsigned>(text[i]) & 0xFF];
            if (r.mWidth > 0 && r.mHeight > 0) pieces.push_back({r, areas[i].mX, areas[i].mY});
        }
        pixman_glyph_get_extents(cache, static_cast<int>(glyphs.size()), glyphs.data(), &extents);
        maskFormat = pixman_glyph_get_mask_format(cache, static_cast<int>(glyphs.size()), glyphs.data());
        const auto wide = [](int channel) { return static_cast<std::uint16_t>(channel * 257); };
        const pixman_color_t solid = {wide(colour.mRed), wide(colour.mGreen), wide(colour.mBlue), wide(colour.mAlpha)};
        source = pixman_image_create_solid_fill(&solid);
        target = pixman_image_create_bits(format, width, height, static_cast<std::uint32_t*>(pixels), stride);
    }
    ~Line() {
        pixman_image_unref(coverageImage);
        pixman_image_unref(target);
        pixman_image_unref(source);
        pixman_glyph_cache_destroy(cache);
    }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    void Draw(bool masked) {
        if (!masked) {
            pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, source, target, 0, 0, 0, 0, cache,
                                            static_cast<int>(glyphs.size()), glyphs.data());
            return;
        }
        pixman_composite_glyphs(PIXMAN_OP_OVER, source, target, maskFormat, 0, 0, extents.x1, extents.y1, extents.x1,
                                extents.y1, extents.x2 - extents.x1, extents.y2 - extents.y1, cache,
                                static_cast<int>(glyphs.size()), glyphs.data());
    }

    // Each glyph by a composite of its own: the solid colour through the glyph's rect of the
    // strip's coverage.
    void DrawOneByOne() {
        for (const Piece& piece : pieces)
            pixman_image_composite32(PIXMAN_OP_OVER, source, coverageImage, target, 0, 0, piece.rect.mX, piece.rect.mY,
                                     piece.x, piece.y, piece.rect.mWidth, piece.rect.mHeight);
    }

    struct Piece {
        Lyra::Rect rect;
        int x, y;
    };
    pixman_glyph_cache_t* cache;
    std::vector<std::uint32_t> stripCoverage;
    pixman_image_t* coverageImage = nullptr;
    std::vector<Piece> pieces;
    std::vector<pixman_glyph_t> glyphs;
    pixman_box32_t extents{};
    pixman_format_code_t maskFormat = PIXMAN_a8;
    pixman_image_t* source = nullptr;
    pixman_image_t* target = nullptr;
};

}  // namespace glyph_cache_line
