// The line of text the font benchmarks draw: an image font made from DejaVu Sans by the font
// maker at 16 pixels, a destination the line fits in, and pixman's side of the same line (the
// glyph rectangles of the same strip composited by OVER to the places ours draws at).
#pragma once

#include <unistd.h>

#include <pixman.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image_font.hpp"
#include "font_maker/font_maker.hpp"
#include "platform/font_face.hpp"

namespace text_line {

constexpr int kBasePixels = 16;
const std::wstring kLine = L"The quick brown fox jumps over the lazy dog, then 0123456789!";
// A line as the game shows one in play: digits, punctuation and a run of full stops.
const std::wstring kPlayLine = L"Stage 12: score 0004250, combo x3! Chains left 4 - Go, go...";

// Serves the made glyph picture as the descriptor's image file, a surface image of the driver
// (none for the memory road).
class BenchApp : public Lyra::LyraAppBase {
public:
    explicit BenchApp(Lyra::DDInterface* driver) : mDriver(driver) {}
    ~BenchApp() override { Shutdown(); }
    Lyra::DDImage* LoadImageFile(const std::string& path, bool commitBits) override {
        (void)path;
        auto* image = new Lyra::DDImage(mDriver);
        image->SetBits(mFont.argb.data(), mFont.width, mFont.height, commitBits || mDriver == nullptr);
        return image;
    }
    Lyra::DDInterface* mDriver;
    zarvok_font_maker::MadeFont mFont;
};

// The font, made once; its pictures are surface images of the driver.
struct Fixture {
    explicit Fixture(Lyra::DDInterface* driver) : app(driver) {
        platform::FontFaceRequest request;
        request.name = "DejaVu Sans";
        request.pixel_height = kBasePixels;
        auto face = platform::FontFace::open(request, nullptr);
        app.mFont = zarvok_font_maker::MakeImageFont(*face, zarvok_font_maker::AsciiCharacters(), "Main", "font.png");
        zarvok_font_maker::FontSpec spec;
        spec.default_point_size = kBasePixels;
        spec.layers.push_back(app.mFont.layer);
        folder = std::filesystem::temp_directory_path() / ("zarvok-text-draw-" + std::to_string(getpid()) + (driver != nullptr ? "-screen" : ""));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "font.txt", std::ios::binary) << zarvok_font_maker::DescriptorBytes(spec);
        font = std::make_unique<Lyra::ImageFont>(&app, (folder / "font.txt").string());
    }
    ~Fixture() {
        font.reset();
        app.CleanSharedImages();
        std::filesystem::remove_all(folder);
    }
    BenchApp app;
    std::filesystem::path folder;
    std::unique_ptr<Lyra::ImageFont> font;
};

// The size of a destination the line fits in at the font's scale, drawn at (4, ascent + 4).
inline int DestinationWidth(Lyra::ImageFont& font, const std::wstring& line = kLine) {
    return font.StringWidth(line) + 8;
}
inline int DestinationHeight(Lyra::ImageFont& font) {
    return font.GetHeight() + 8;
}

// A destination the line fits in at the scale, cleared to an opaque colour.
inline std::unique_ptr<Lyra::MemoryImage> Destination(Lyra::ImageFont& font) {
    auto image = std::make_unique<Lyra::MemoryImage>(nullptr);
    const int width = DestinationWidth(font);
    const int height = DestinationHeight(font);
    const std::vector<std::uint32_t> fill(static_cast<std::size_t>(width) * height, 0xFF203040u);
    image->SetBits(fill.data(), width, height, true);
    return image;
}

// pixman's side of one line: the strip premultiplied, the glyph rectangles, and each glyph's place
// relative to the pen, found once from our own layout.
struct PixmanLine {
    // Onto pixels of pixman's format, rows stride bytes apart, of the destination's size.
    PixmanLine(Lyra::ImageFont& font, pixman_format_code_t format, void* pixels, int stride,
               const std::wstring& line = kLine)
        : font(font), line(line) {
        const int width = DestinationWidth(font, line), height = DestinationHeight(font);
        std::vector<Lyra::Rect> areas;
        {
            // The places ours draws at, from a draw into a scratch picture.
            Lyra::MemoryImage scratch(nullptr);
            const std::vector<std::uint32_t> fill(static_cast<std::size_t>(width) * height, 0xFF203040u);
            scratch.SetBits(fill.data(), width, height, true);
            Lyra::Graphics scratchGraphics(&scratch);
            font.DrawStringEx(&scratchGraphics, 4, font.GetAscent() + 4, line, Lyra::Color(255, 255, 255, 255),
                              scratchGraphics.mClipRect, &areas, nullptr);
        }
        const Lyra::ActiveFontLayer& layer = font.mActiveLayers.front();
        Lyra::MemoryImage& strip = *layer.mImage;
        premultiplied.assign(strip.GetBits(), strip.GetBits() + strip.PixelCount());
        for (std::uint32_t& p : premultiplied) {
            const std::uint32_t a = p >> 24;
            p = a << 24 | (((p >> 16) & 0xFF) * a / 255) << 16 | (((p >> 8) & 0xFF) * a / 255) << 8 | (p & 0xFF) * a / 255;
        }
        source = pixman_image_create_bits(PIXMAN_a8r8g8b8, strip.GetWidth(), strip.GetHeight(), premultiplied.data(),
                                          strip.GetWidth() * 4);
        target = pixman_image_create_bits(format, width, height, static_cast<std::uint32_t*>(pixels), stride);
        int pen = 4;
        wchar_t previous = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const wchar_t ch = line[i];
            sources.push_back((*layer.mRectPages[0])[ch & 0xFF]);
            offsets.push_back({areas[i].mX - pen, areas[i].mY});
            places.push_back({areas[i].mX, areas[i].mY});
            pen += i + 1 < line.size() ? font.CharWidthKern(line[i + 1], ch) : 0;
            previous = ch;
        }
        (void)previous;
    }
    ~PixmanLine() {
        pixman_image_unref(target);
        pixman_image_unref(source);
    }
    // Lays the line out (the pen moved by kerned widths) and composites each glyph.
    void Draw() {
        int pen = 4;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Lyra::Rect& r = sources[i];
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, r.mX, r.mY, 0, 0, pen + offsets[i].first,
                                     offsets[i].second, r.mWidth, r.mHeight);
            if (i + 1 < line.size()) pen += font.CharWidthKern(line[i + 1], line[i]);
        }
    }
    // The same glyphs at the places found once, as a caller that keeps its laid-out line draws.
    void DrawHoisted() {
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Lyra::Rect& r = sources[i];
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, r.mX, r.mY, 0, 0, places[i].first,
                                     places[i].second, r.mWidth, r.mHeight);
        }
    }
    Lyra::ImageFont& font;
    std::wstring line;
    std::vector<std::uint32_t> premultiplied;
    pixman_image_t* source = nullptr;
    pixman_image_t* target = nullptr;
    std::vector<Lyra::Rect> sources;
    std::vector<std::pair<int, int>> offsets;
    std::vector<std::pair<int, int>> places;
};

}  // namespace text_line
