// links: zarvok_engine_graphics zarvok_font_maker PkgConfig::PIXMAN
// What drawing a line of 60 characters with an image font costs per frame, with the font at 1x,
// 2x and 4x its glyphs' point size (the glyphs rescaled once into a strip, then blitted), beside
// pixman compositing the same glyph rectangles from the same strip to the same places. Both lay
// the line out at every draw: pixman's side advances its pen by the font's kerned widths, with the
// glyphs' offsets from the pen looked up once, as a glyph cache would keep them. Both draw once
// before timing and their lines are compared (max_diff, mean_diff). The font is made from DejaVu
// Sans by the font maker. Items are characters. Ours runs at each kernel width the program can
// choose (the last argument, see vector_widths.hpp).
#include <benchmark/benchmark.h>

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image_font.hpp"

#include "compare.hpp"
#include "text_line.hpp"
#include "vector_widths.hpp"

namespace {

using text_line::Destination;
using text_line::kBasePixels;
using text_line::kLine;
using text_line::PixmanLine;

text_line::Fixture& TheFixture() {
    static text_line::Fixture fixture(nullptr);
    return fixture;
}

// Args scale, kernel width.
void BM_ImageFontLine(benchmark::State& state) {
    const vector_widths::Cap cap(state.range(1));
    Lyra::ImageFont& font = *TheFixture().font;
    font.SetPointSize(kBasePixels * static_cast<int>(state.range(0)));
    font.Prepare();
    {
        auto ours = Destination(font);
        Lyra::Graphics graphics(ours.get());
        font.DrawString(&graphics, 4, font.GetAscent() + 4, kLine, Lyra::Color(255, 255, 255, 255), graphics.mClipRect);
        auto theirs = Destination(font);
        PixmanLine line(font, PIXMAN_a8r8g8b8, theirs->GetBits(), theirs->GetWidth() * 4);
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
    PixmanLine line(font, PIXMAN_a8r8g8b8, destination->GetBits(), destination->GetWidth() * 4);
    for (auto _ : state) {
        line.Draw();
        benchmark::DoNotOptimize(destination->mBits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLine.size()));
}

BENCHMARK(BM_ImageFontLine)->Apply([](benchmark::internal::Benchmark* b) {
    vector_widths::EachWidth(b, {{1}, {2}, {4}}, {"scale"});
});
BENCHMARK(BM_PixmanGlyphs)->Arg(1)->Arg(2)->Arg(4)->ArgName("scale");

}  // namespace
