// links: zarvok_engine_graphics zarvok_engine_raster zarvok_engine_resources zarvok_font_maker PkgConfig::PIXMAN PkgConfig::SDL2
// The draws the game makes every frame, on the road it makes them: pictures loaded as surface
// images of the display driver (as the application loads them), drawn through Graphics onto the
// screen's surface image (8888 or 5-6-5) — beside the same draws on the memory road (memory images
// onto a memory image), each against its peer in the same run:
//   - filtered stretch by 1.5 of a sprite and of a soft picture, against pixman's bilinear OVER at
//     the same sample points;
//   - a line of image-font text at 16 and 32 pixels, white or in a colour, against pixman
//     compositing the same glyphs, laid out at every draw or once (hoisted), against pixman's glyph
//     cache drawing the line in one call, and against a composite per glyph of the colour through
//     the strip's coverage; and the same glyphs drawn one by one as tinted pictures from the strip,
//     white or in a colour, against a composite per glyph rect; and those glyphs drawn tinted onto
//     the screen from a strip held as a plain memory image (loaded with no display driver, or
//     made in code), against the same composites;
//   - the copy of a keyed picture (kept in a keyed surface, as the resources may ask for pictures
//     without partial alpha, or held in memory, as the game's resource list holds them), against
//     pixman's SRC of its prepared opaque runs, run by run or in one composite clipped to the
//     region of those runs;
//   - a translucent textured quad through the software rasteriser, against SDL2's software renderer.
// Both sides draw once before timing and their outputs are compared (max_diff, mean_diff). Items are
// pixels drawn (characters for the text). Arguments: road 0 is memory, 1 the screen; ours run at
// each kernel width the program can choose (the last argument, see vector_widths.hpp), the peers
// once.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image_font.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_triangles.hpp"
#include "engine/raster/textured_span_wide.hpp"

#include "compare.hpp"
#include "game_fonts.hpp"
#include "glyph_cache_line.hpp"
#include "pictures.hpp"
#include "pixman_blits.hpp"
#include "screen_target.hpp"
#include "sdl_quads.hpp"
#include "text_line.hpp"
#include "vector_widths.hpp"

namespace {

constexpr int kMemory = 0;
constexpr int kScreen = 1;
const Lyra::Color kWhite(255, 255, 255, 255);

// A memory image of the size, every pixel the opaque first colour.
std::unique_ptr<Lyra::MemoryImage> MemoryCanvas(int width, int height, std::uint32_t background = 0xFF204060u) {
    auto image = std::make_unique<Lyra::MemoryImage>(nullptr);
    const std::vector<std::uint32_t> fill(static_cast<std::size_t>(width) * height, background);
    image->SetBits(fill.data(), width, height, true);
    return image;
}

std::unique_ptr<Lyra::MemoryImage> MemoryPicture(const std::vector<std::uint32_t>& words, int width, int height) {
    auto image = std::make_unique<Lyra::MemoryImage>(nullptr);
    image->SetBits(words.data(), width, height, true);
    return image;
}

std::vector<std::uint32_t> WordsOf(Lyra::MemoryImage& image) {
    return std::vector<std::uint32_t>(image.GetBits(), image.GetBits() + image.PixelCount());
}

// One side of a case on either road: the destination and the source picture, and the draw.
// Args of every case start with the road and the screen's layout (8888 or 565; the memory road
// is always 8888).
struct Scene {
    Scene(int road, int layout, int width, int height, std::uint32_t background8888 = 0xFF204060u,
          std::uint32_t background565 = 0x220Cu) {
        if (road == kScreen) {
            const platform::PixelLayout l = screen::LayoutOf(layout);
            target = std::make_unique<screen::Target>(
                l, width, height, l == platform::PixelLayout::rgb565 ? background565 : background8888 & 0xFFFFFFu);
            graphics = std::make_unique<Lyra::Graphics>(target->image.get());
        } else {
            memory = MemoryCanvas(width, height, background8888);
            graphics = std::make_unique<Lyra::Graphics>(memory.get());
        }
    }
    // A picture loaded for this road.
    std::unique_ptr<Lyra::MemoryImage> Load(const std::vector<std::uint32_t>& words, int width, int height,
                                            bool inSurface = false) {
        if (target == nullptr) return MemoryPicture(words, width, height);
        return screen::Loaded(target->driver, words, width, height, inSurface);
    }
    std::vector<std::uint32_t> Pixels() { return target != nullptr ? target->Pixels() : WordsOf(*memory); }
    bool Sixteen() const { return target != nullptr && target->Sixteen(); }
    const void* Written() { return target != nullptr ? static_cast<const void*>(target->surface->row(0)) : memory->mBits; }

    std::unique_ptr<screen::Target> target;
    std::unique_ptr<Lyra::MemoryImage> memory;
    std::unique_ptr<Lyra::Graphics> graphics;
};

void Report(benchmark::State& state, Scene& ours, const std::vector<std::uint32_t>& peer) {
    compare::Report(state, compare::Pictures(ours.Pixels(), peer, ours.Sixteen()));
}

// The case's kernel width (its argument `index`) for the graphics library's kernels and the
// rasteriser's spans, whose sixteen-at-a-time form is the 512-bit one.
class KernelWidth {
public:
    KernelWidth(benchmark::State& state, std::size_t index)
        : cap_(state.range(index)),
          formerSpans_(Lyra::raster_pixels::AllowTexturedSpansSixteenAtATime(state.range(index) >= 512)) {}
    ~KernelWidth() { Lyra::raster_pixels::AllowTexturedSpansSixteenAtATime(formerSpans_); }
    KernelWidth(const KernelWidth&) = delete;
    KernelWidth& operator=(const KernelWidth&) = delete;

private:
    vector_widths::Cap cap_;
    bool formerSpans_;
};

template <typename Draw>
void Time(benchmark::State& state, Scene& scene, Draw&& draw, std::int64_t items) {
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(scene.Written());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// ---- filtered stretch: args road, layout, side, picture ----

constexpr double kStretch = 1.5;

int StretchedSide(int side) {
    return static_cast<int>(side * kStretch);
}

// pixman's picture sits inside a one-pixel border of its edge pixels (see SampleAsOurStretch).
constexpr int kStretchBorder = 1;

std::vector<std::uint32_t> PixmanStretchOnce(int side, pictures::Kind picture, bool sixteen) {
    pixman_blits::PixmanScene scene(side, picture, sixteen, StretchedSide(side), kStretchBorder);
    pixman_blits::SampleAsOurStretch(scene.src, side, StretchedSide(side), kStretchBorder);
    const int out = StretchedSide(side);
    pixman_image_composite32(PIXMAN_OP_OVER, scene.src, nullptr, scene.dst, 0, 0, 0, 0, 0, 0, out, out);
    return scene.Pixels();
}

void OursStretch(benchmark::State& state) {
    const KernelWidth kernels(state, 4);
    const int road = static_cast<int>(state.range(0)), layout = static_cast<int>(state.range(1));
    const int side = static_cast<int>(state.range(2)), out = StretchedSide(side);
    const auto picture = static_cast<pictures::Kind>(state.range(3));
    auto draw = [&](Scene& scene, Lyra::MemoryImage* source) {
        scene.graphics->SetCoarseStretch(false);
        scene.graphics->DrawImage(source, Lyra::Rect(0, 0, out, out), Lyra::Rect(0, 0, side, side));
    };
    {
        Scene once(road, layout, out, out);
        auto source = once.Load(pictures::Make(side, picture), side, side);
        draw(once, source.get());
        Report(state, once, PixmanStretchOnce(side, picture, once.Sixteen()));
    }
    Scene scene(road, layout, out, out);
    auto source = scene.Load(pictures::Make(side, picture), side, side);
    Time(state, scene, [&] { draw(scene, source.get()); }, static_cast<std::int64_t>(out) * out);
}

void PixmanStretch(benchmark::State& state) {
    const int side = static_cast<int>(state.range(2)), out = StretchedSide(side);
    pixman_blits::PixmanScene scene(side, static_cast<pictures::Kind>(state.range(3)),
                                    state.range(0) == kScreen && state.range(1) == 565, out, kStretchBorder);
    pixman_blits::SampleAsOurStretch(scene.src, side, out, kStretchBorder);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, scene.src, nullptr, scene.dst, 0, 0, 0, 0, 0, 0, out, out);
        benchmark::DoNotOptimize(scene.canvas.words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * out * out);
}

// ---- image-font text: args road, layout, scale ----

// The fonts by the cases' font argument: the line's own font made at 16 pixels, or the game's
// text font (17 pixels) loaded through its resource list.
constexpr int kMadeFont = 0;
constexpr int kGameFont = 1;

// One font per road and layout: its glyph strip is a surface image of that screen's driver.
Lyra::ImageFont& FontFor(int road, int layout, int which) {
    static text_line::Fixture* made[3] = {};
    static game_fonts::Fixture* game[3] = {};
    const int index = road == kMemory ? 0 : layout == 565 ? 2 : 1;
    Lyra::DDInterface* driver = road == kMemory ? nullptr : &screen::Driver(screen::LayoutOf(layout));
    if (which == kGameFont) {
        if (game[index] == nullptr) game[index] = new game_fonts::Fixture(driver, "font/text");
        return *game[index]->font;
    }
    if (made[index] == nullptr) made[index] = new text_line::Fixture(driver);
    return *made[index]->font;
}

// The font at the case's scale (its third argument) of its own size.
Lyra::ImageFont& PreparedFont(benchmark::State& state, int which = kMadeFont) {
    Lyra::ImageFont& font = FontFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), which);
    font.SetPointSize(font.GetDefaultPointSize() * static_cast<int>(state.range(2)));
    font.Prepare();
    return font;
}

// The text's colour by the case's colour argument: 0 white, 1 the gold of the game's figures.
const Lyra::Color kTextColours[2] = {kWhite, Lyra::Color(255, 200, 40, 255)};

const Lyra::Color& TextColour(std::int64_t argument) {
    return kTextColours[argument != 0 ? 1 : 0];
}

void DrawLine(Lyra::ImageFont& font, Scene& scene, const Lyra::Color& colour = kWhite) {
    font.DrawString(scene.graphics.get(), 4, font.GetAscent() + 4, text_line::kPlayLine, colour, scene.graphics->mClipRect);
}

// The glyph cache's line in the colour over a destination of the line's size.
struct GlyphCachePeer {
    GlyphCachePeer(Lyra::ImageFont& font, bool sixteen, const Lyra::Color& colour)
        : canvas(text_line::DestinationWidth(font, text_line::kPlayLine), text_line::DestinationHeight(font), sixteen,
                 0x203040u, 0x2188u),
          line(font, text_line::kPlayLine, 4, font.GetAscent() + 4, colour, sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8,
               canvas.words.data(), canvas.stride, canvas.width, canvas.height) {}
    pixman_blits::Canvas canvas;
    glyph_cache_line::Line line;
};

// Args road, layout, scale, colour, font. White lines are compared with pixman's composites of
// the strip's glyphs, coloured ones with the glyph cache's line in the colour.
void OursText(benchmark::State& state) {
    const KernelWidth kernels(state, 5);
    const int road = static_cast<int>(state.range(0)), layout = static_cast<int>(state.range(1));
    const Lyra::Color& colour = TextColour(state.range(3));
    Lyra::ImageFont& font = PreparedFont(state, static_cast<int>(state.range(4)));
    const int width = text_line::DestinationWidth(font, text_line::kPlayLine), height = text_line::DestinationHeight(font);
    {
        Scene once(road, layout, width, height, 0xFF203040u, 0x2188u);
        DrawLine(font, once, colour);
        if (colour == kWhite) {
            pixman_blits::Canvas canvas(width, height, once.Sixteen(), 0x203040u, 0x2188u);
            text_line::PixmanLine line(font, once.Sixteen() ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, canvas.words.data(),
                                       canvas.stride, text_line::kPlayLine);
            line.Draw();
            Report(state, once, canvas.Pixels());
        } else {
            GlyphCachePeer peer(font, once.Sixteen(), colour);
            peer.line.Draw(false);
            Report(state, once, peer.canvas.Pixels());
        }
    }
    Scene scene(road, layout, width, height, 0xFF203040u, 0x2188u);
    Time(state, scene, [&] { DrawLine(font, scene, colour); }, static_cast<std::int64_t>(text_line::kPlayLine.size()));
}

// The line's glyphs drawn one by one as tinted pictures from the font's strip, each at the place
// the font gives it, as buttons and dialogs draw tinted pictures: white (colour 0), as every shown
// button and dialog is tinted, or in a colour. Args road, layout, scale, colour, font.

// The places the font gives the line's glyphs, and each glyph's rect of the strip.
struct TintedGlyphPlaces {
    TintedGlyphPlaces(Lyra::ImageFont& font, int road, int layout, int width, int height) {
        Scene layoutScene(road, layout, width, height, 0xFF203040u, 0x2188u);
        font.DrawStringEx(layoutScene.graphics.get(), 4, font.GetAscent() + 4, text_line::kPlayLine, kWhite,
                          layoutScene.graphics->mClipRect, &areas, nullptr);
        const Lyra::ActiveFontLayer& layer = font.mActiveLayers.front();
        strip = layer.mImage;
        for (const wchar_t ch : text_line::kPlayLine) rects.push_back((*layer.mRectPages[0])[static_cast<unsigned>(ch) & 0xFF]);
    }
    void DrawTinted(Lyra::Graphics& graphics, const Lyra::Color& colour) const {
        graphics.SetTintImages(true);
        graphics.SetColor(colour);
        for (std::size_t i = 0; i < rects.size(); ++i) graphics.DrawImage(strip, areas[i].mX, areas[i].mY, rects[i]);
    }
    Lyra::MemoryImage* strip;
    std::vector<Lyra::Rect> areas;
    std::vector<Lyra::Rect> rects;
};

// pixman's composite per glyph rect: white from the premultiplied strip (form 0) or as the solid
// colour through the strip's coverage (form 1, the only form for a colour), onto pixels of the
// line's size.
struct TintedGlyphPeer {
    TintedGlyphPeer(Lyra::ImageFont& font, bool sixteen, const Lyra::Color& colour, int form)
        : canvas(text_line::DestinationWidth(font, text_line::kPlayLine), text_line::DestinationHeight(font), sixteen,
                 0x203040u, 0x2188u) {
        if (form == 0)
            strip = std::make_unique<text_line::PixmanLine>(font, sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8,
                                                            canvas.words.data(), canvas.stride, text_line::kPlayLine);
        else
            coverage = std::make_unique<glyph_cache_line::Line>(
                font, text_line::kPlayLine, 4, font.GetAscent() + 4, colour, sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8,
                canvas.words.data(), canvas.stride, canvas.width, canvas.height);
    }
    void Draw() {
        if (strip != nullptr)
            strip->DrawHoisted();
        else
            coverage->DrawOneByOne();
    }
    // Times the line's draw, one item a glyph.
    void Time(benchmark::State& state) {
        for (auto _ : state) {
            Draw();
            benchmark::DoNotOptimize(canvas.words.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text_line::kPlayLine.size()));
    }
    pixman_blits::Canvas canvas;
    std::unique_ptr<text_line::PixmanLine> strip;
    std::unique_ptr<glyph_cache_line::Line> coverage;
};

// Ours is compared with the peer's first form for its colour.
void OursTintedGlyphs(benchmark::State& state) {
    const KernelWidth kernels(state, 5);
    const int road = static_cast<int>(state.range(0)), layout = static_cast<int>(state.range(1));
    const Lyra::Color& colour = TextColour(state.range(3));
    Lyra::ImageFont& font = PreparedFont(state, static_cast<int>(state.range(4)));
    const int width = text_line::DestinationWidth(font, text_line::kPlayLine), height = text_line::DestinationHeight(font);
    const TintedGlyphPlaces glyphs(font, road, layout, width, height);
    auto draw = [&](Scene& scene) { glyphs.DrawTinted(*scene.graphics, colour); };
    {
        Scene once(road, layout, width, height, 0xFF203040u, 0x2188u);
        draw(once);
        TintedGlyphPeer peer(font, once.Sixteen(), colour, colour == kWhite ? 0 : 1);
        peer.Draw();
        Report(state, once, peer.canvas.Pixels());
    }
    Scene scene(road, layout, width, height, 0xFF203040u, 0x2188u);
    Time(state, scene, [&] { draw(scene); }, static_cast<std::int64_t>(text_line::kPlayLine.size()));
}

// Args road, layout, scale, colour, font, form; compared with ours before timing.
void PixmanTintedGlyphs(benchmark::State& state) {
    const int road = static_cast<int>(state.range(0)), layout = static_cast<int>(state.range(1));
    const Lyra::Color& colour = TextColour(state.range(3));
    Lyra::ImageFont& font = PreparedFont(state, static_cast<int>(state.range(4)));
    TintedGlyphPeer peer(font, road == kScreen && layout == 565, colour, static_cast<int>(state.range(5)));
    {
        Scene ours(road, layout, peer.canvas.width, peer.canvas.height, 0xFF203040u, 0x2188u);
        TintedGlyphPlaces(font, road, layout, peer.canvas.width, peer.canvas.height).DrawTinted(*ours.graphics, colour);
        peer.Draw();
        Report(state, ours, peer.canvas.Pixels());
    }
    peer.Time(state);
}

// ---- a plain picture drawn tinted onto the screen: args layout, scale, colour, font, source ----

// The glyph strip as a plain memory image, never in the screen's layout: the strip of a font
// loaded with no display driver, as the font keeps it (source 0: palettised as loaded, and at twice
// the font's size the strip the font rescales and palettises in code), or its words copied into a
// picture made in code (source 1). Both hold the same pixels as the screen road's strip, so
// pixman's peer is that road's. A font per layout: a picture's screen words are made for the
// first screen that draws it.
constexpr int kStripAsLoaded = 0;
constexpr int kStripMadeInCode = 1;

Lyra::ImageFont& PlainFont(int layout, int which) {
    static text_line::Fixture* made[2] = {};
    static game_fonts::Fixture* game[2] = {};
    const int index = layout == 565 ? 1 : 0;
    if (which == kGameFont) {
        if (game[index] == nullptr) game[index] = new game_fonts::Fixture(nullptr, "font/text");
        return *game[index]->font;
    }
    if (made[index] == nullptr) made[index] = new text_line::Fixture(nullptr);
    return *made[index]->font;
}

struct PlainStrip {
    PlainStrip(benchmark::State& state, int which, int source)
        : font(PlainFont(static_cast<int>(state.range(0)), which)) {
        font.SetPointSize(font.GetDefaultPointSize() * static_cast<int>(state.range(1)));
        font.Prepare();
        width = text_line::DestinationWidth(font, text_line::kPlayLine);
        height = text_line::DestinationHeight(font);
        places = std::make_unique<TintedGlyphPlaces>(font, kScreen, static_cast<int>(state.range(0)), width, height);
        palettised = places->strip->mPalette != nullptr;
        if (source == kStripMadeInCode) {
            made = std::make_unique<Lyra::MemoryImage>(nullptr);
            made->SetBits(places->strip->GetBits(), places->strip->GetWidth(), places->strip->GetHeight(), true);
            places->strip = made.get();
        }
    }
    // pixman's peer reads the strip's words, which takes a palettised strip out of that form; the
    // font's own strip is put back in it.
    void AsHeld() {
        if (palettised && made == nullptr) places->strip->Palletize();
    }
    Lyra::ImageFont& font;
    int width = 0, height = 0;
    std::unique_ptr<TintedGlyphPlaces> places;
    std::unique_ptr<Lyra::MemoryImage> made;
    bool palettised = false;
};

// Compared with pixman's composite per glyph rect in the form that wins for the colour (white from
// the premultiplied strip, a colour through the coverage).
void OursPlainTinted(benchmark::State& state) {
    const KernelWidth kernels(state, 5);
    const int layout = static_cast<int>(state.range(0));
    const Lyra::Color& colour = TextColour(state.range(2));
    PlainStrip strip(state, static_cast<int>(state.range(3)), static_cast<int>(state.range(4)));
    auto draw = [&](Scene& scene) { strip.places->DrawTinted(*scene.graphics, colour); };
    {
        TintedGlyphPeer peer(strip.font, layout == 565, colour, colour == kWhite ? 0 : 1);
        strip.AsHeld();
        Scene once(kScreen, layout, strip.width, strip.height, 0xFF203040u, 0x2188u);
        draw(once);
        peer.Draw();
        Report(state, once, peer.canvas.Pixels());
    }
    // Whether the timed draws read the strip in its palettised form.
    state.counters["palettised"] = strip.places->strip->mPalette != nullptr;
    Scene scene(kScreen, layout, strip.width, strip.height, 0xFF203040u, 0x2188u);
    Time(state, scene, [&] { draw(scene); }, static_cast<std::int64_t>(text_line::kPlayLine.size()));
}

// pixman's composite per glyph rect in either form (white only in form 0), compared with ours
// drawn from the strip as loaded: args layout, scale, colour, font, form.
void PixmanPlainTinted(benchmark::State& state) {
    const int layout = static_cast<int>(state.range(0));
    const Lyra::Color& colour = TextColour(state.range(2));
    PlainStrip strip(state, static_cast<int>(state.range(3)), kStripAsLoaded);
    TintedGlyphPeer peer(strip.font, layout == 565, colour, static_cast<int>(state.range(4)));
    strip.AsHeld();
    {
        Scene ours(kScreen, layout, strip.width, strip.height, 0xFF203040u, 0x2188u);
        strip.places->DrawTinted(*ours.graphics, colour);
        peer.Draw();
        Report(state, ours, peer.canvas.Pixels());
    }
    peer.Time(state);
}

// Coloured text that keeps the strip's road, for what it costs beside the cells: drawn additive
// (kind 0), or through a context that scales the plain image draws by 1.5 (kind 1). Nothing to
// compare with: args road, layout, kind.
void OursTextGeneralRoad(benchmark::State& state) {
    const KernelWidth kernels(state, 3);
    const int road = static_cast<int>(state.range(0)), layout = static_cast<int>(state.range(1));
    const bool scaled = state.range(2) != 0;
    Lyra::ImageFont& font = FontFor(road, layout, kMadeFont);
    font.SetPointSize(font.GetDefaultPointSize());
    font.Prepare();
    const float factor = scaled ? 1.5f : 1.0f;
    const int width = static_cast<int>(text_line::DestinationWidth(font, text_line::kPlayLine) * factor) + 1;
    const int height = static_cast<int>(text_line::DestinationHeight(font) * factor) + 1;
    Scene scene(road, layout, width, height, 0xFF203040u, 0x2188u);
    if (scaled) {
        scene.graphics->mScaleX = scene.graphics->mScaleY = factor;
    } else {
        scene.graphics->SetDrawMode(1);
    }
    Time(state, scene, [&] { DrawLine(font, scene, TextColour(1)); }, static_cast<std::int64_t>(text_line::kPlayLine.size()));
}

// Layout at every draw (hoisted 0) or once (1): args road, layout, scale, hoisted.
void PixmanText(benchmark::State& state) {
    Lyra::ImageFont& font = PreparedFont(state);
    pixman_blits::Canvas canvas(text_line::DestinationWidth(font, text_line::kPlayLine),
                                text_line::DestinationHeight(font), state.range(0) == kScreen && state.range(1) == 565,
                                0x203040u, 0x2188u);
    text_line::PixmanLine line(font, canvas.sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, canvas.words.data(),
                               canvas.stride, text_line::kPlayLine);
    const bool hoisted = state.range(3) != 0;
    for (auto _ : state) {
        if (hoisted)
            line.DrawHoisted();
        else
            line.Draw();
        benchmark::DoNotOptimize(canvas.words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text_line::kPlayLine.size()));
}

// The glyph cache's line, drawn once and compared with ours before timing: args road, layout,
// scale, masked (2: no cache, a composite per glyph), colour, font.
void PixmanGlyphText(benchmark::State& state) {
    const int road = static_cast<int>(state.range(0)), layout = static_cast<int>(state.range(1));
    const Lyra::Color& colour = TextColour(state.range(4));
    Lyra::ImageFont& font = PreparedFont(state, static_cast<int>(state.range(5)));
    GlyphCachePeer peer(font, road == kScreen && layout == 565, colour);
    const int masked = static_cast<int>(state.range(3));
    const auto draw = [&] {
        if (masked == 2)
            peer.line.DrawOneByOne();
        else
            peer.line.Draw(masked != 0);
    };
    {
        Scene ours(road, layout, peer.canvas.width, peer.canvas.height, 0xFF203040u, 0x2188u);
        DrawLine(font, ours, colour);
        draw();
        Report(state, ours, peer.canvas.Pixels());
    }
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(peer.canvas.words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text_line::kPlayLine.size()));
}

// ---- keyed copy: args road, layout, side ----

// The picture kept in a keyed surface (the resources' `ddsurface`), or held in memory as every
// keyed picture of the game's resource list is: its words kept, the palettisation the list asks for
// by default tried (these pictures have too many colours for it).
void KeyedCopy(benchmark::State& state, bool inSurface) {
    const KernelWidth kernels(state, 3);
    const int road = static_cast<int>(state.range(0)), layout = static_cast<int>(state.range(1));
    const int side = static_cast<int>(state.range(2));
    const std::vector<std::uint32_t> words = pictures::Make(side, pictures::kKeyed);
    auto load = [&](Scene& scene) {
        auto source = scene.Load(words, side, side, inSurface);
        if (!inSurface) source->Palletize();
        return source;
    };
    {
        Scene once(road, layout, side, side);
        auto source = load(once);
        once.graphics->DrawImage(source.get(), 0, 0);
        pixman_blits::PixmanKeyedScene peer(side, once.Sixteen());
        peer.Draw();
        Report(state, once, peer.base.Pixels());
    }
    Scene scene(road, layout, side, side);
    auto source = load(scene);
    // The first draw builds what the source keeps for the next ones.
    scene.graphics->DrawImage(source.get(), 0, 0);
    Time(state, scene, [&] { scene.graphics->DrawImage(source.get(), 0, 0); }, static_cast<std::int64_t>(side) * side);
}

void OursKeyed(benchmark::State& state) {
    KeyedCopy(state, true);
}

void OursKeyedInMemory(benchmark::State& state) {
    KeyedCopy(state, false);
}

void PixmanKeyed(benchmark::State& state) {
    const int side = static_cast<int>(state.range(2));
    pixman_blits::PixmanKeyedScene scene(side, state.range(1) == 565);
    for (auto _ : state) {
        scene.Draw();
        benchmark::DoNotOptimize(scene.base.canvas.words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// One SRC composite per draw through the region of the picture's visible runs; its output is
// compared with ours, drawn as OursKeyed draws it.
void PixmanKeyedRegion(benchmark::State& state) {
    const int road = static_cast<int>(state.range(0)), layout = static_cast<int>(state.range(1));
    const int side = static_cast<int>(state.range(2));
    pixman_blits::PixmanKeyedScene scene(side, road == kScreen && layout == 565);
    scene.DrawThroughRegion();
    {
        Scene ours(road, layout, side, side);
        auto source = ours.Load(pictures::Make(side, pictures::kKeyed), side, side, true);
        ours.graphics->DrawImage(source.get(), 0, 0);
        Report(state, ours, scene.base.Pixels());
    }
    for (auto _ : state) {
        scene.DrawThroughRegion();
        benchmark::DoNotOptimize(scene.base.canvas.words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// ---- textured quad: args road, layout, side ----

void DrawQuad(Scene& scene, Lyra::MemoryImage* texture, int side) {
    // The quad's corners at pixel centres' edges, as the triangle benchmark places them.
    const float l = quads::kOffset - 0.5f, t = quads::kOffset - 0.5f, r = l + side, b = t + side;
    // Colour 0: the vertices carry no colour.
    const Lyra::TriVertex corners[4] = {{l, t, 0, 0, 0}, {r, t, 1, 0, 0}, {l, b, 0, 1, 0}, {r, b, 1, 1, 0}};
    const Lyra::TriVertex triangles[2][3] = {{corners[0], corners[1], corners[2]}, {corners[1], corners[2], corners[3]}};
    scene.graphics->DrawTrianglesTex(texture, triangles, 2);
}

void OursQuad(benchmark::State& state) {
    const KernelWidth kernels(state, 3);
    // The application fills the rasteriser's table once at start.
    static const bool filled = (Lyra::SoftwareInitTriangleFillers(), true);
    (void)filled;
    const int road = static_cast<int>(state.range(0)), layout = static_cast<int>(state.range(1));
    const int side = static_cast<int>(state.range(2));
    const std::vector<std::uint32_t> texels = quads::TranslucentTexture();
    auto scene = [&] {
        return std::make_unique<Scene>(road, layout, quads::kTargetSide, quads::kTargetSide, quads::kBackground8888,
                                       quads::kBackground565);
    };
    {
        auto once = scene();
        auto texture = once->Load(texels, quads::kTextureSide, quads::kTextureSide);
        DrawQuad(*once, texture.get(), side);
        Report(state, *once,
               quads::Sdl2Picture(side, once->Sixteen(), nullptr, quads::Diagonal::kTopLeftToBottomRight));
    }
    auto timed = scene();
    auto texture = timed->Load(texels, quads::kTextureSide, quads::kTextureSide);
    Time(state, *timed, [&] { DrawQuad(*timed, texture.get(), side); }, static_cast<std::int64_t>(side) * side);
}

// SDL's runs take both diagonals; its faster one is the peer. Args road, layout, side, diagonal.
void Sdl2Quad(benchmark::State& state) {
    quads::DrawWithSdl2(state, static_cast<int>(state.range(2)), state.range(1) == 565, nullptr,
                        static_cast<quads::Diagonal>(state.range(3)));
}

// ---- arguments ----

// Every road and layout (the memory road has 8888 only), with the case's own arguments after;
// ours once per kernel width.
enum class Side { kPeer, kOurs };

void Roads(benchmark::internal::Benchmark* b, const std::vector<std::vector<std::int64_t>>& rest,
           std::vector<std::string> names, Side side = Side::kPeer) {
    std::vector<std::vector<std::int64_t>> rows;
    for (int road : {kMemory, kScreen})
        for (int layout : {8888, 565}) {
            if (road == kMemory && layout == 565) continue;
            for (const auto& tail : rest) {
                std::vector<std::int64_t> args = {road, layout};
                args.insert(args.end(), tail.begin(), tail.end());
                rows.push_back(args);
            }
        }
    names.insert(names.begin(), {"road", "layout"});
    if (side == Side::kOurs) {
        vector_widths::EachWidth(b, rows, names);
        return;
    }
    for (const auto& args : rows) b->Args(args);
    b->ArgNames(names);
}

// Ours with each kernel width of the peer's arguments.
template <void (*kArgs)(benchmark::internal::Benchmark*, Side)>
void Ours(benchmark::internal::Benchmark* b) {
    kArgs(b, Side::kOurs);
}

template <void (*kArgs)(benchmark::internal::Benchmark*, Side)>
void Peer(benchmark::internal::Benchmark* b) {
    kArgs(b, Side::kPeer);
}

void StretchArgs(benchmark::internal::Benchmark* b, Side side) {
    std::vector<std::vector<std::int64_t>> rest;
    for (int picture : {pictures::kSprite, pictures::kSoft})
        for (int length : {64, 128, 256}) rest.push_back({length, picture});
    Roads(b, rest, {"side", "picture"}, side);
}

// White text in the line's own font; coloured text in that font and in the game's.
void TextArgs(benchmark::internal::Benchmark* b) {
    Roads(b, {{1, 0, kMadeFont}, {2, 0, kMadeFont}, {1, 1, kMadeFont}, {2, 1, kMadeFont}, {1, 1, kGameFont}, {2, 1, kGameFont}},
          {"scale", "colour", "font"}, Side::kOurs);
}

void GeneralRoadTextArgs(benchmark::internal::Benchmark* b) {
    Roads(b, {{0}, {1}}, {"kind"}, Side::kOurs);
}

std::vector<std::vector<std::int64_t>> TintedGlyphCases() {
    std::vector<std::vector<std::int64_t>> cases;
    for (int colour : {0, 1})
        for (int font : {kMadeFont, kGameFont})
            for (int scale : {1, 2}) cases.push_back({scale, colour, font});
    return cases;
}

void TintedGlyphArgs(benchmark::internal::Benchmark* b) {
    Roads(b, TintedGlyphCases(), {"scale", "colour", "font"}, Side::kOurs);
}

// White is drawn by pixman in both forms, a colour through the coverage only.
void PixmanTintedGlyphArgs(benchmark::internal::Benchmark* b) {
    std::vector<std::vector<std::int64_t>> rest;
    for (std::vector<std::int64_t> tail : TintedGlyphCases())
        for (int form : {0, 1}) {
            if (tail[1] != 0 && form == 0) continue;
            tail.push_back(form);
            rest.push_back(tail);
            tail.pop_back();
        }
    Roads(b, rest, {"scale", "colour", "font", "form"});
}

// The screen's layouts, with the tinted glyphs' cases after: the strip as loaded or made in code
// for ours, pixman's form for its peer.
void PlainTintedArgs(benchmark::internal::Benchmark* b, bool pixman) {
    std::vector<std::vector<std::int64_t>> rows;
    for (int layout : {8888, 565})
        for (const std::vector<std::int64_t>& tail : TintedGlyphCases())
            for (int last : {0, 1}) {
                if (pixman && tail[1] != 0 && last == 0) continue;
                std::vector<std::int64_t> args = {layout};
                args.insert(args.end(), tail.begin(), tail.end());
                args.push_back(last);
                rows.push_back(args);
            }
    if (!pixman) {
        vector_widths::EachWidth(b, rows, {"layout", "scale", "colour", "font", "source"});
        return;
    }
    for (const auto& args : rows) b->Args(args);
    b->ArgNames({"layout", "scale", "colour", "font", "form"});
}

void OursPlainTintedArgs(benchmark::internal::Benchmark* b) {
    PlainTintedArgs(b, false);
}

void PixmanPlainTintedArgs(benchmark::internal::Benchmark* b) {
    PlainTintedArgs(b, true);
}

void PixmanTextArgs(benchmark::internal::Benchmark* b) {
    Roads(b, {{1, 0}, {1, 1}, {2, 0}, {2, 1}}, {"scale", "hoisted"});
}

void GlyphTextArgs(benchmark::internal::Benchmark* b) {
    std::vector<std::vector<std::int64_t>> rest;
    for (int colour : {0, 1})
        for (int font : {kMadeFont, kGameFont}) {
            if (colour == 0 && font == kGameFont) continue;
            for (int scale : {1, 2})
                for (int masked : {1, 0, 2}) rest.push_back({scale, masked, colour, font});
        }
    Roads(b, rest, {"scale", "masked", "colour", "font"});
}

void KeyedArgs(benchmark::internal::Benchmark* b, Side side) {
    Roads(b, {{64}, {256}, {512}}, {"side"}, side);
}

void QuadArgs(benchmark::internal::Benchmark* b) {
    Roads(b, {{16}, {64}, {256}}, {"side"}, Side::kOurs);
}

void Sdl2QuadArgs(benchmark::internal::Benchmark* b) {
    std::vector<std::vector<std::int64_t>> rest;
    for (int side : {16, 64, 256})
        for (int diagonal : {0, 1}) rest.push_back({side, diagonal});
    Roads(b, rest, {"side", "diagonal"});
}

}  // namespace

BENCHMARK(OursStretch)->Apply(Ours<StretchArgs>);
BENCHMARK(PixmanStretch)->Apply(Peer<StretchArgs>);
BENCHMARK(OursText)->Apply(TextArgs);
BENCHMARK(PixmanText)->Apply(PixmanTextArgs);
BENCHMARK(PixmanGlyphText)->Apply(GlyphTextArgs);
BENCHMARK(OursTintedGlyphs)->Apply(TintedGlyphArgs);
BENCHMARK(PixmanTintedGlyphs)->Apply(PixmanTintedGlyphArgs);
BENCHMARK(OursPlainTinted)->Apply(OursPlainTintedArgs);
BENCHMARK(PixmanPlainTinted)->Apply(PixmanPlainTintedArgs);
BENCHMARK(OursTextGeneralRoad)->Apply(GeneralRoadTextArgs);
BENCHMARK(OursKeyed)->Apply(Ours<KeyedArgs>);
BENCHMARK(OursKeyedInMemory)->Apply(Ours<KeyedArgs>);
BENCHMARK(PixmanKeyed)->Apply(Peer<KeyedArgs>);
BENCHMARK(PixmanKeyedRegion)->Apply(Peer<KeyedArgs>);
BENCHMARK(OursQuad)->Apply(QuadArgs);
BENCHMARK(Sdl2Quad)->Apply(Sdl2QuadArgs);
