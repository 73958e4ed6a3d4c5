// links: zarvok_engine_graphics zarvok_font_maker PkgConfig::PIXMAN
// What drawing a line of 60 characters with an image font costs per frame, with the font at 1x,
// 2x and 4x its glyphs' point size (the glyphs rescaled once into a strip, then blitted), beside
// pixman compositing the same glyph rectangles from the same strip to the same places. The font
// is made from DejaVu Sans by the font maker. Items are characters.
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

void BM_ImageFontLine(benchmark::State& state) {
    Lyra::ImageFont& font = *TheFixture().font;
    font.SetPointSize(kBasePixels * static_cast<int>(state.range(0)));
    font.Prepare();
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

// The same glyph rectangles from the same strip, composited by pixman with OVER.
void BM_PixmanGlyphs(benchmark::State& state) {
    Lyra::ImageFont& font = *TheFixture().font;
    font.SetPointSize(kBasePixels * static_cast<int>(state.range(0)));
    font.Prepare();
    auto destination = Destination(font);
    std::vector<Lyra::Rect> areas;
    Lyra::Graphics graphics(destination.get());
    font.DrawStringEx(&graphics, 4, font.GetAscent() + 4, kLine, Lyra::Color(255, 255, 255, 255), graphics.mClipRect,
                      &areas, nullptr);
    const Lyra::ActiveFontLayer& layer = font.mActiveLayers.front();
    Lyra::MemoryImage& strip = *layer.mImage;
    // pixman's pixels are premultiplied.
    std::vector<std::uint32_t> premultiplied(strip.GetBits(), strip.GetBits() + strip.PixelCount());
    for (std::uint32_t& p : premultiplied) {
        const std::uint32_t a = p >> 24;
        p = a << 24 | (((p >> 16) & 0xFF) * a / 255) << 16 | (((p >> 8) & 0xFF) * a / 255) << 8 | (p & 0xFF) * a / 255;
    }
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, strip.GetWidth(), strip.GetHeight(),
                                                      premultiplied.data(), strip.GetWidth() * 4);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, destination->GetWidth(),
                                                      destination->GetHeight(), destination->GetBits(),
                                                      destination->GetWidth() * 4);
    std::vector<Lyra::Rect> sources;
    for (const wchar_t ch : kLine) sources.push_back((*layer.mRectPages[0])[ch & 0xFF]);
    for (auto _ : state) {
        for (std::size_t i = 0; i < areas.size(); ++i) {
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, sources[i].mX, sources[i].mY, 0, 0,
                                     areas[i].mX, areas[i].mY, sources[i].mWidth, sources[i].mHeight);
        }
        benchmark::DoNotOptimize(destination->mBits);
    }
    pixman_image_unref(target);
    pixman_image_unref(source);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLine.size()));
}

BENCHMARK(BM_ImageFontLine)->Arg(1)->Arg(2)->Arg(4);
BENCHMARK(BM_PixmanGlyphs)->Arg(1)->Arg(2)->Arg(4);

}  // namespace
