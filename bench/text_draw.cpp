// links: zarvok_engine_graphics zarvok_font_maker PkgConfig::PIXMAN
// What drawing a line of 60 characters with an image font costs per frame, with the font at 1x,
// 2x and 4x its glyphs' point size (the glyphs rescaled once into a strip, then blitted), beside
// pixman compositing the same glyph rectangles from the same strip to the same places. Both lay
// the line out at every draw: pixman's side advances its pen by the font's kerned widths, with the
// glyphs' offsets from the pen looked up once, as a glyph cache would keep them. Both draw once
// before timing and their lines are compared (max_diff, mean_diff). The font is made from DejaVu
// Sans by the font maker. Items are characters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <pixman.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/support/paths.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image_font.hpp"
#include "font_maker/font_maker.hpp"
#include "platform/font_face.hpp"

#include "compare.hpp"

namespace {

constexpr int kBasePixels = 16;
const std::wstring kLine = L"The quick brown fox jumps over the lazy dog, then 0123456789!";

// Serves the made glyph picture as the descriptor's image file.
class BenchApp : public Lyra::LyraAppBase {
public:
    ~BenchApp() override { Shutdown(); }
    Lyra::DDImage* LoadImageFile(const std::string& path, bool commitBits) override {
        (void)path;
        (void)commitBits;
        auto* image = new Lyra::DDImage(nullptr);
        image->SetBits(mFont.argb.data(), mFont.width, mFont.height, true);
        return image;
    }
    zarvok_font_maker::MadeFont mFont;
};

struct Fixture {
    Fixture() {
        platform::FontFaceRequest request;
        request.name = "DejaVu Sans";
        request.pixel_height = kBasePixels;
        auto face = platform::FontFace::open(request, nullptr);
        app.mFont = zarvok_font_maker::MakeImageFont(*face, zarvok_font_maker::AsciiCharacters(), "Main", "font.png");
        zarvok_font_maker::FontSpec spec;
        spec.default_point_size = kBasePixels;
        spec.layers.push_back(app.mFont.layer);
        folder = std::filesystem::temp_directory_path() / ("zarvok-text-draw-" + std::to_string(getpid()));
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

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// A destination the line fits in at the scale, cleared to an opaque colour.
std::unique_ptr<Lyra::MemoryImage> Destination(Lyra::ImageFont& font) {
    auto image = std::make_unique<Lyra::MemoryImage>(nullptr);
    const int width = font.StringWidth(kLine) + 8;
    const int height = font.GetHeight() + 8;
    const std::vector<std::uint32_t> fill(static_cast<std::size_t>(width) * height, 0xFF203040u);
    image->SetBits(fill.data(), width, height, true);
    return image;
}

// pixman's side of one line: the strip premultiplied, the glyph rectangles, and each glyph's place
// relative to the pen, found once from our own layout.
struct PixmanLine {
    explicit PixmanLine(Lyra::ImageFont& font, Lyra::MemoryImage& destination) : font(font) {
        std::vector<Lyra::Rect> areas;
        Lyra::Graphics graphics(&destination);
        Lyra::MemoryImage scratch(nullptr);
        {
            // The places ours draws at, from a draw into a scratch copy.
            const std::uint32_t* bits = destination.GetBits();
            scratch.SetBits(bits, destination.GetWidth(), destination.GetHeight(), true);
            Lyra::Graphics scratchGraphics(&scratch);
            font.DrawStringEx(&scratchGraphics, 4, font.GetAscent() + 4, kLine, Lyra::Color(255, 255, 255, 255),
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
        target = pixman_image_create_bits(PIXMAN_a8r8g8b8, destination.GetWidth(), destination.GetHeight(),
                                          destination.GetBits(), destination.GetWidth() * 4);
        int pen = 4;
        wchar_t previous = 0;
        for (std::size_t i = 0; i < kLine.size(); ++i) {
            const wchar_t ch = kLine[i];
            sources.push_back((*layer.mRectPages[0])[ch & 0xFF]);
            offsets.push_back({areas[i].mX - pen, areas[i].mY});
            pen += i + 1 < kLine.size() ? font.CharWidthKern(kLine[i + 1], ch) : 0;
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
        for (std::size_t i = 0; i < kLine.size(); ++i) {
            const Lyra::Rect& r = sources[i];
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, r.mX, r.mY, 0, 0, pen + offsets[i].first,
                                     offsets[i].second, r.mWidth, r.mHeight);
            if (i + 1 < kLine.size()) pen += font.CharWidthKern(kLine[i + 1], kLine[i]);
        }
    }
    Lyra::ImageFont& font;
    std::vector<std::uint32_t> premultiplied;
    pixman_image_t* source = nullptr;
    pixman_image_t* target = nullptr;
    std::vector<Lyra::Rect> sources;
    std::vector<std::pair<int, int>> offsets;
};

void BM_ImageFontLine(benchmark::State& state) {
    Lyra::ImageFont& font = *TheFixture().font;
    font.SetPointSize(kBasePixels * static_cast<int>(state.range(0)));
    font.Prepare();
    {
        auto ours = Destination(font);
        Lyra::Graphics graphics(ours.get());
        font.DrawString(&graphics, 4, font.GetAscent() + 4, kLine, Lyra::Color(255, 255, 255, 255), graphics.mClipRect);
        auto theirs = Destination(font);
        PixmanLine line(font, *theirs);
        line.Draw();
        compare::Report(state, compare::Words(ours->GetBits(), theirs->GetBits(), static_cast<std::size_t>(ours->PixelCount())));
    }
    auto destination = Destination(font);
    Lyra::Graphics graphics(destination.get());
    const Lyra::Color white(255, 255, 255, 255);
    for (auto _ : state) {
        font.DrawString(&graphics, 4, font.GetAscent() + 4, kLine, white, graphics.mClipRect);
        benchmark::DoNotOptimize(destination->mBits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLine.size()));
    state.counters["glyph_px"] = static_cast<double>(font.GetHeight()) * font.StringWidth(kLine);
}

// The same glyph rectangles from the same strip, laid out at every draw and composited by pixman
// with OVER.
void BM_PixmanGlyphs(benchmark::State& state) {
    Lyra::ImageFont& font = *TheFixture().font;
    font.SetPointSize(kBasePixels * static_cast<int>(state.range(0)));
    font.Prepare();
    auto destination = Destination(font);
    PixmanLine line(font, *destination);
    for (auto _ : state) {
        line.Draw();
        benchmark::DoNotOptimize(destination->mBits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLine.size()));
}

BENCHMARK(BM_ImageFontLine)->Arg(1)->Arg(2)->Arg(4);
BENCHMARK(BM_PixmanGlyphs)->Arg(1)->Arg(2)->Arg(4);

}  // namespace
