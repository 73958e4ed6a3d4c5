// The dispatcher's slot arithmetic, and one small triangle drawn through every slot of the 16-bit
// half of the table and the textured 888 slots 55 to 63, each checked against a pixel worked by
// hand: untextured, point and smooth sampling, blended, tinted and vertex-coloured.
#include <array>
#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "engine/raster/filler_pixels.hpp"
#include "engine/raster/fillers16.hpp"
#include "engine/raster/fillers888.hpp"
#include "engine/raster/software_triangles.hpp"
#include "filler_canvas.hpp"

namespace {

using filler_canvas::Canvas;
using filler_canvas::Channels;
using filler_canvas::Fields555;
using filler_canvas::Fields565;
using filler_canvas::Rgb;
using filler_canvas::Texture;
using filler_canvas::Vertex;
using Lyra::SoftwareColor;
using Lyra::SoftwareFixedVertex;
using Lyra::SoftwareTextureInfo;

constexpr int kSmooth = Lyra::kSoftwareOptionSmooth;
constexpr int kTint = Lyra::kSoftwareOptionTint;
constexpr int kVertex = Lyra::kSoftwareOptionVertexColors;
constexpr int kBlend = Lyra::kSoftwareOptionBlend;
constexpr int kTextured = Lyra::kSoftwareOptionTextured;

int gLastSlot = -1;

template <int N>
void RecordSlot(const SoftwareFixedVertex*, void*, int, const SoftwareTextureInfo*, const SoftwareColor*) {
    gLastSlot = N;
}

template <std::size_t... N>
std::array<Lyra::SoftwareTriangleFiller, sizeof...(N)> Recorders(std::index_sequence<N...>) {
    return {RecordSlot<static_cast<int>(N)>...};
}

void Dispatch(int options, int format, const SoftwareFixedVertex* vertices, void* destination, int pitch,
              const SoftwareTextureInfo* texture, const SoftwareColor* colour) {
    Lyra::SoftwareDispatchTriangle((options & kTextured) != 0, (options & kBlend) != 0, (options & kVertex) != 0,
                                   (options & kTint) != 0, vertices, destination, pitch, texture, colour, format,
                                   (options & kSmooth) != 0);
}

TEST(SoftwareDispatch, FormsTheSlotFromTheFlagsAndTheFormatBlock) {
    auto saved = std::to_array(Lyra::gSoftwareTriangleFillers);
    const auto recorders = Recorders(std::make_index_sequence<Lyra::kSoftwareFillerCount>());
    std::copy(recorders.begin(), recorders.end(), Lyra::gSoftwareTriangleFillers);

    const std::pair<int, int> formats[] = {{0x8888, 0}, {0x888, 32}, {0x565, 64}, {0x555, 96}, {0, 0}, {1, 0}, {0x5650, 0}};
    for (auto [format, base] : formats) {
        for (int options = 0; options < 32; ++options) {
            gLastSlot = -1;
            Dispatch(options, format, nullptr, nullptr, 0, nullptr, nullptr);
            EXPECT_EQ(gLastSlot, base + options) << "format " << format << " options " << options;
        }
    }
    // A null slot draws nothing and does not fail.
    Lyra::gSoftwareTriangleFillers[95] = nullptr;
    gLastSlot = -1;
    Dispatch(31, 0x565, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(gLastSlot, -1);

    std::copy(saved.begin(), saved.end(), Lyra::gSoftwareTriangleFillers);
}

TEST(SoftwareDispatch, TheTableHoldsTheSixteenBitAndTextured888Members) {
    Lyra::SoftwareInitTriangleFillers();
    const Lyra::SoftwareTriangleFiller* table = Lyra::gSoftwareTriangleFillers;
    EXPECT_EQ(table[55], &Lyra::SoftwareFill888_TVCS);
    EXPECT_EQ(table[56], &Lyra::SoftwareFill888_TB);
    EXPECT_EQ(table[63], &Lyra::SoftwareFill888_TBVCS);
    for (int offset : {0, 1, 2, 3, 8, 9, 10, 11}) {
        EXPECT_EQ(table[64 + offset], &Lyra::SoftwareFill16Flat);
        EXPECT_EQ(table[96 + offset], &Lyra::SoftwareFill16Flat);
    }
    EXPECT_EQ(table[68], &Lyra::SoftwareFill565_V);
    EXPECT_EQ(table[110], &Lyra::SoftwareFill555_VC);
    EXPECT_EQ(table[80], &Lyra::SoftwareFill565_T);
    EXPECT_EQ(table[89], &Lyra::SoftwareFill565_TBS);
    EXPECT_EQ(table[95], &Lyra::SoftwareFill565_TBVCS);
    EXPECT_EQ(table[127], &Lyra::SoftwareFill555_TBVCS);
    for (int slot = 0; slot < Lyra::kSoftwareFillerCount; ++slot) EXPECT_NE(table[slot], nullptr) << slot;
}

// The standard triangle: (0, 0), (16, 0), (0, 16), rows r holding columns 0 to 15 - r (136
// pixels), every pixel sampling its texel's centre, so a uniform texture gives one value.
struct Triangle {
    std::array<SoftwareFixedVertex, 3> vertices;
    explicit Triangle(std::uint32_t argb)
        : vertices{Vertex(0, 0, 0.5, 0.5, argb), Vertex(16, 0, 16.5, 0.5, argb), Vertex(0, 16, 0.5, 16.5, argb)} {}
};
constexpr int kCovered = 136;

struct SlotCase {
    int options;
    std::uint32_t texel;  // every texel of a 16 x 16 texture
    std::uint32_t vertexArgb;
    SoftwareColor colour;  // alpha, red, green, blue
    bool whiteDestination;
    Rgb expected565;
    Rgb expected555;
};

constexpr std::uint32_t kWhite = 0xffffffff;
constexpr SoftwareColor kNoColour{255, 255, 255, 255};
constexpr SoftwareColor kHalfAlpha{128, 255, 255, 255};

// Worked by hand. Factors divide by 256; the 16-bit destination keeps (255 - A) >> 3 32nds.
const SlotCase kSixteenBitCases[] = {
    // Untextured: red 255, green 128 opaque packs to 0xfc00 / 0x7e00; the smooth and blend bits change nothing.
    {kVertex, 0, 0xffff8000, kNoColour, false, {31, 32, 0}, {31, 16, 0}},
    {kVertex | kSmooth | kBlend, 0, 0xffff8000, kNoColour, false, {31, 32, 0}, {31, 16, 0}},
    // Colour alpha 128 scales the vertex alpha to 127.5: A = 127; red 200 -> 199.2, green 99.6, blue 49.8;
    // times 127/256: 98, 49, 24.
    {kVertex | kTint, 0, 0xffc86432, kHalfAlpha, false, {12, 12, 3}, {12, 6, 3}},
    {kVertex | kTint | kBlend, 0, 0xffc86432, kHalfAlpha, false, {12, 12, 3}, {12, 6, 3}},
    // Point: grey 128 packs to 0x8410 / 0x4210.
    {kTextured, 0xff808080, 0, kNoColour, false, {16, 32, 16}, {16, 16, 16}},
    // Colour (255, 128, 255, 0) on (128, 64, 32): S = 64, 63, 0 at A = 254.
    {kTextured | kTint, 0xff804020, 0, {255, 128, 255, 0}, false, {8, 15, 0}, {8, 7, 0}},
    // Vertex alpha 128: A = 127, white tinted to 254 and weighted to 126.
    {kTextured | kVertex, kWhite, 0x80ffffff, kNoColour, false, {15, 31, 15}, {15, 15, 15}},
    // The colour acts once: factors 127 (alpha) and 254, A = 126, 252 weighted to 124.
    {kTextured | kVertex | kTint, kWhite, kWhite, kHalfAlpha, false, {15, 31, 15}, {15, 15, 15}},
    // Blend: white of alpha 128 over black.
    {kTextured | kBlend, 0x80ffffff, 0, kNoColour, false, {15, 31, 15}, {15, 15, 15}},
    // Colour alpha 240 on an opaque texel: A = 239, 237 plus 2/32 of white.
    {kTextured | kBlend | kTint, kWhite, 0, {240, 255, 255, 255}, true, {30, 62, 30}, {30, 30, 30}},
    {kTextured | kBlend | kVertex, kWhite, kWhite, kNoColour, false, {31, 63, 31}, {31, 31, 31}},
    {kTextured | kBlend | kVertex | kTint, kWhite, kWhite, kHalfAlpha, false, {15, 31, 15}, {15, 15, 15}},
    // Smooth at a texel centre: alpha 254, channels 253.
    {kTextured | kSmooth, kWhite, 0, kNoColour, false, {31, 63, 31}, {31, 31, 31}},
    // A = 127, 253 tinted to 252 and weighted to 126.
    {kTextured | kSmooth | kTint, kWhite, 0, kHalfAlpha, false, {15, 31, 15}, {15, 15, 15}},
    // Vertex alpha 241: A = 240, written opaque; 252 weighted by 241 is 237.
    {kTextured | kSmooth | kVertex, kWhite, 0xf1ffffff, kNoColour, false, {29, 59, 29}, {29, 29, 29}},
    // Factors 127 and 254: A = 126; 253 tinted to 251, weighted to 124.
    {kTextured | kSmooth | kVertex | kTint, kWhite, kWhite, kHalfAlpha, false, {15, 31, 15}, {15, 15, 15}},
    // Red of alpha 128 at its centre: alpha 127, red 126, blended over white with f = 16.
    {kTextured | kSmooth | kBlend, 0x80ff0000, 0, kNoColour, true, {30, 31, 15}, {30, 15, 15}},
    // Opaque white colour: A = 253, 252 weighted to 251.
    {kTextured | kSmooth | kBlend | kTint, kWhite, 0, kNoColour, false, {31, 62, 31}, {31, 31, 31}},
    {kTextured | kSmooth | kBlend | kVertex, kWhite, kWhite, kNoColour, false, {31, 62, 31}, {31, 31, 31}},
    {kTextured | kSmooth | kBlend | kVertex | kTint, kWhite, kWhite, kHalfAlpha, false, {15, 31, 15}, {15, 15, 15}},
};

TEST(SoftwareFillers16, EveryTexturedAndVertexColouredSlotDrawsItsWorkedPixel) {
    Lyra::SoftwareInitTriangleFillers();
    for (const SlotCase& c : kSixteenBitCases) {
        const std::vector<std::uint32_t> uniform(256, c.texel);
        const SoftwareTextureInfo texture = Texture(uniform, 16);
        for (bool is565 : {true, false}) {
            const std::uint16_t start = c.whiteDestination ? (is565 ? 0xffff : 0x7fff) : 0;
            Canvas<std::uint16_t> canvas(20, 20, start);
            Triangle triangle(c.vertexArgb);
            Dispatch(c.options, is565 ? 0x565 : 0x555, triangle.vertices.data(), canvas.Data(), canvas.pitch, &texture,
                     &c.colour);
            const Rgb got = is565 ? Fields565(canvas.At(3, 2)) : Fields555(canvas.At(3, 2));
            const Rgb& want = is565 ? c.expected565 : c.expected555;
            EXPECT_EQ(got, want) << "options " << c.options << (is565 ? " 565: " : " 555: ") << got.r << ","
                                 << got.g << "," << got.b;
            EXPECT_EQ(canvas.CountNot(start), kCovered) << "options " << c.options;
            EXPECT_EQ(canvas.At(15, 1), start);
        }
    }
}

TEST(SoftwareFillers16, UntexturedWithoutVertexColoursChangesNothing) {
    Lyra::SoftwareInitTriangleFillers();
    Triangle triangle(kWhite);
    const SoftwareColor red{255, 255, 0, 0};
    for (int format : {0x565, 0x555}) {
        for (int options : {0, kSmooth, kTint, kBlend | kTint}) {
            Canvas<std::uint16_t> canvas(20, 20, 0x1234);
            Dispatch(options, format, triangle.vertices.data(), canvas.Data(), canvas.pitch, nullptr, &red);
            EXPECT_EQ(canvas.CountNot(0x1234), 0);
        }
    }
}

struct Case888 {
    int options;
    std::uint32_t texel;
    std::uint32_t vertexArgb;
    SoftwareColor colour;
    std::uint32_t destination;
    Rgb expected;
};

const Case888 k888Cases[] = {
    // Smooth, vertex colours and colour without blending: A = (255 x 127) >> 8 = 126, colour 124.
    {kTextured | kSmooth | kVertex | kTint, kWhite, kWhite, kHalfAlpha, 0x00000000, {124, 124, 124}},
    // Alpha 128 of (255, 128, 64) over (52, 86, 120): 127 + 25, 64 + 42, 32 + 59.
    {kTextured | kBlend, 0x80ff8040, 0, kNoColour, 0x00345678, {152, 106, 91}},
    {kTextured | kBlend | kSmooth, kWhite, 0, kNoColour, 0x12345678, {253, 253, 253}},
    // Colour alpha 0: nothing of the texel, and white keeps 255/256 of itself.
    {kTextured | kBlend | kTint, kWhite, 0, {0, 255, 255, 255}, 0x00ffffff, {254, 254, 254}},
    // A = (254 x 128) >> 8 = 127; 253 tinted to 252, weighted to 126.
    {kTextured | kBlend | kSmooth | kTint, kWhite, 0, kHalfAlpha, 0, {126, 126, 126}},
    // Vertex alpha 128: A = 127; 254 weighted to 126.
    {kTextured | kBlend | kVertex, kWhite, 0x80ffffff, kNoColour, 0, {126, 126, 126}},
    {kTextured | kBlend | kSmooth | kVertex, kWhite, kWhite, kNoColour, 0, {251, 251, 251}},
    // Colour (255, 128, 255, 255) over white vertices: factors 254, 127, 254, 254; A = 127;
    // S = 126, 127, 63, weighted by 127/256 to 62, 63, 31.
    {kTextured | kBlend | kVertex | kTint, 0x80ff8040, kWhite, {255, 128, 255, 255}, 0, {62, 63, 31}},
    {kTextured | kBlend | kSmooth | kVertex | kTint, kWhite, kWhite, kHalfAlpha, 0, {124, 124, 124}},
};

TEST(SoftwareFillers888, EveryTexturedSlotFrom55To63DrawsItsWorkedPixel) {
    Lyra::SoftwareInitTriangleFillers();
    for (const Case888& c : k888Cases) {
        const std::vector<std::uint32_t> uniform(256, c.texel);
        const SoftwareTextureInfo texture = Texture(uniform, 16);
        Canvas<std::uint32_t> canvas(20, 20, c.destination);
        Triangle triangle(c.vertexArgb);
        Dispatch(c.options, 0x888, triangle.vertices.data(), canvas.Data(), canvas.pitch, &texture, &c.colour);
        const std::uint32_t got = canvas.At(3, 2);
        EXPECT_EQ(Channels(got), c.expected) << "options " << c.options << ": " << std::hex << got;
        EXPECT_EQ(got >> 24, 0xffu) << "options " << c.options;
        EXPECT_EQ(canvas.CountNot(c.destination), kCovered) << "options " << c.options;
    }
}

// A 4 x 4 texture of opaque red at 9, half-transparent white at 10, opaque blue at 13 and a
// transparent texel at 14, sampled at u = 2, v = 3 where the four meet: alpha weights 63, 31,
// 63, 0, so S = (157; 93, 30, 93).
TEST(SoftwareFillers888, FilteredPixelWhereFourTexelsMeet) {
    std::vector<std::uint32_t> texels(16, 0);
    texels[9] = 0xffff0000;
    texels[10] = 0x80ffffff;
    texels[13] = 0xff0000ff;
    const SoftwareTextureInfo texture = Texture(texels, 4);
    const std::array<SoftwareFixedVertex, 3> triangle{Vertex(0, 0, 0, 0, kWhite), Vertex(8, 0, 8, 0, kWhite),
                                                      Vertex(0, 8, 0, 8, kWhite)};
    {
        Canvas<std::uint32_t> canvas(8, 8, 0x00204060);
        Lyra::SoftwareFill888_TBS(triangle.data(), canvas.Data(), canvas.pitch, &texture, nullptr);
        // k = 255 - 157 = 98: destination (12, 24, 36) plus S's colour.
        EXPECT_EQ(Channels(canvas.At(2, 3)), (Rgb{105, 54, 129}));
    }
    {
        // Colour (200, 255, 160, 96) acting once on white vertices: factors 199, 254, 159, 95;
        // A = 122; tint 92, 18, 34; weighted by 199: 71, 13, 26; destination times 133/256: 16, 33, 49.
        Canvas<std::uint32_t> canvas(8, 8, 0xff204060);
        const SoftwareColor colour{200, 255, 160, 96};
        Lyra::SoftwareFill888_TBVCS(triangle.data(), canvas.Data(), canvas.pitch, &texture, &colour);
        EXPECT_EQ(Channels(canvas.At(2, 3)), (Rgb{87, 46, 75}));
    }
}

// One pixel of the smooth, blended member with vertex colours and the colour on 565 and 555, with
// u and v stepping half a texel per pixel and per row. Texture 4 x 4: opaque red at 1, white of
// alpha 128 at 2, green of alpha 0 at 5, blue of alpha 192 at 6. Pixel (3, 2) samples at u = 1.75,
// v = 1.125: S = (113; 82, 11, 41). Vertex colour (200, 255, 128, 64) under the colour
// (192, 255, 255, 128), acting once: factors 150, 254, 127, 32; A = 66; tint 81, 5, 5; weighted
// by 150: 47, 2, 2; the destination keeps (255 - 66) >> 3 = 23 32nds.
TEST(SoftwareFillers16, SmoothVertexColouredPixelWorkedThrough) {
    std::vector<std::uint32_t> texels(16, 0);
    texels[1] = 0xffff0000;
    texels[2] = 0x80ffffff;
    texels[5] = 0x0000ff00;
    texels[6] = 0xc00000ff;
    const SoftwareTextureInfo texture = Texture(texels, 4);
    const SoftwareColor colour{192, 255, 255, 128};
    const std::uint32_t argb = 0xc8ff8040;
    const std::array<SoftwareFixedVertex, 3> triangle{Vertex(0, 0, 0.25, 0.125, argb), Vertex(8, 0, 4.25, 0.125, argb),
                                                      Vertex(0, 8, 0.25, 4.125, argb)};
    Canvas<std::uint16_t> a(8, 8, filler_canvas::Make565(16, 32, 16));
    Lyra::SoftwareFill565_TBVCS(triangle.data(), a.Data(), a.pitch, &texture, &colour);
    EXPECT_EQ(Fields565(a.At(3, 2)), (Rgb{16, 23, 11}));
    Canvas<std::uint16_t> b(8, 8, filler_canvas::Make555(16, 16, 16));
    Lyra::SoftwareFill555_TBVCS(triangle.data(), b.Data(), b.pitch, &texture, &colour);
    EXPECT_EQ(Fields555(b.At(3, 2)), (Rgb{16, 11, 11}));
}

// The filter on a 4 x 3 opaque texture, positions in texels. At a texel centre the texel alone
// counts, at 254; between centres the weights share out; indices left of or above the texels are
// never read, the right neighbour of a row's last texel is the next row's first, and the row
// below the last lies past the texels.
TEST(SoftwareSmoothSample, AlphaWeightsInsideAndAtTheBorders) {
    std::vector<std::uint32_t> texels(12, 0xff000000);
    texels[0] = 0xff00ff00;   // (0, 0) green
    texels[3] = 0xffff0000;   // (3, 0) red
    texels[4] = 0xff0000ff;   // (0, 1) blue
    texels[5] = 0xffffffff;   // (1, 1) white
    texels[11] = 0xffffffff;  // (3, 2) white
    const SoftwareTextureInfo info = Texture(texels, 4);
    const Lyra::raster_pixels::Texels texture(&info);
    struct Case {
        double u, v;
        std::uint32_t sample;
    };
    const Case cases[] = {
        {1.5, 1.5, 0xfefdfdfd},    // (1, 1) alone: alpha 254, 255 -> 253
        {2.0, 1.5, 0xfe7e7e7e},    // (1, 1) and (2, 1) at 127 each
        {2.0, 2.0, 0xfc3e3e3e},    // four texels at 63
        {0.5, 1.5, 0xfe0000fd},    // the centre of the first column is (0, 1) itself
        {0.0, 1.5, 0xfe7e007e},    // (3, 0) and (0, 1) at 127 each
        {0.25, 1.5, 0xfe3e00be},   // (3, 0) at 63, (0, 1) at 191
        {1.5, 0.25, 0xbf000000},   // only row 0 counts: 191
        {1.5, 0.0, 0x7f000000},    // 127
        {0.0, 0.0, 0x3f003e00},    // only (0, 0): 63
        {3.75, 0.25, 0xcd8e0e2e},  // (3, 0) 143, index 0 as the right neighbour 15, (0, 1) 47
        {3.75, 1.5, 0xfe000000},   // (3, 1) 191 and (0, 2) 63
        {4.0, 2.5, 0x7f7e7e7e},    // (3, 2) 127; index 12 lies past the texels
        {1.5, 2.75, 0xbf000000},   // the row below the last is not there
        {1.5, 3.0, 0x7f000000},
    };
    for (const Case& c : cases) {
        const std::uint32_t got = Lyra::SoftwareSmoothSample(texture, static_cast<std::uint32_t>(filler_canvas::Fixed(c.u)),
                                                             static_cast<std::uint32_t>(filler_canvas::Fixed(c.v)));
        EXPECT_EQ(got, c.sample) << c.u << "," << c.v << ": " << std::hex << got;
    }
    // The rarest weights an opaque texture meets: wx = 771, wy = 21845 give 167 + 1 + 83 + 0 = 251.
    const std::uint32_t u = 0x18000 + 770, v = 0x18000 + 21844;
    EXPECT_EQ(Lyra::SoftwareSmoothSample(texture, u, v) >> 24, 251u);
}

}  // namespace
