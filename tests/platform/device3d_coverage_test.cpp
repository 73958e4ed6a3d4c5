// Which pixels primitives cover: the top-left rule against a slow per-pixel oracle, triangles that
// share an edge covering it once, clipping to the viewport and the target, hostile coordinates,
// strips, fans and line strips. Coverage is counted by drawing additively with a colour of 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "device3d_canvas.hpp"
#include "device3d_oracle.hpp"
#include "platform/crt_random.hpp"
#include "platform/device3d.hpp"

namespace {

using namespace platform;
using device3d_test::Canvas;
using device3d_test::pixel_quad;
using device3d_test::vertex;
using device3d_test::Fixed;
using device3d_test::edge;
using device3d_test::oracle_covers;

// On a canvas that starts black, each colour channel then reads as the number of covers, exact up
// to 255.
constexpr std::uint32_t kOne = 0xFF010101;  // additive: each cover adds 1 to each channel

// The low byte is enough, as the three colour channels hold the same count.
int count_at(const Canvas& canvas, int x, int y) { return static_cast<int>(canvas.at(x, y) & 0xFF); }

// Returns a point in sixteenths of a pixel, each coordinate from margin_px before the span to just
// under margin_px after it. A span of 24 with a margin of 6 gives -96 to 479, which is -6 to
// 29.9375 pixels.
Fixed random_point(CrtRandom& random, int span_px, int margin_px) {
    // Multiples of 1/16 pixel; every fourth point on a half or whole pixel to force ties.
    auto coordinate = [&] {
        const int sixteenths = random.next() % ((span_px + 2 * margin_px) * 16) - margin_px * 16;
        // Integer division cuts towards zero to a multiple of 8, half a pixel: 45 becomes 40 (2.5
        // pixels) and -13 becomes -8.
        return random.next() % 4 == 0 ? sixteenths / 8 * 8 : sixteenths;
    };
    // Drawn before y in a statement of its own, so a given seed gives the same points on each run.
    const std::int64_t x = coordinate();
    return {x, coordinate()};
}

// Cuts towards zero to a multiple of 16: 37 becomes 32 and -20 becomes -16.
Fixed whole_pixel(Fixed p) { return {p.x / 16 * 16, p.y / 16 * 16}; }

// Sixteenths of this size are exact in a float, so the device gets the very points the oracle
// computes with.
Vertex3D vertex_at(Fixed p, std::uint32_t colour = kOne) {
    return vertex(static_cast<float>(p.x) / 16.0f, static_cast<float>(p.y) / 16.0f, colour);
}

TEST(Device3DCoverage, MatchesThePixelByPixelRuleInsideARandomViewport) {
    // A fixed seed, so a round that fails can be run again.
    CrtRandom random(20261212);
    for (int round = 0; round < 400; ++round) {
        // A new canvas and device for each round keep counts and device state from carrying over.
        Canvas canvas(24, 20, 0xFF000000);
        auto device = create_reference_device3d();
        device->set_render_target(canvas.target());
        device->set_blend_mode(BlendMode::Additive);
        // The position is 0 to 7 each way, the width 4 to 23 and the height 4 to 19, so the
        // viewport can also reach past the 24 by 20 canvas.
        const Rect3D viewport{random.next() % 8, random.next() % 8, 4 + random.next() % 20, 4 + random.next() % 16};
        device->set_viewport(viewport);
        const Fixed a = random_point(random, 24, 6), b = random_point(random, 24, 6), c = random_point(random, 24, 6);
        const Vertex3D triangle[] = {vertex_at(a), vertex_at(b), vertex_at(c)};
        ASSERT_TRUE(device->draw(PrimitiveKind::TriangleList, triangle));
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                // Tests against the viewport as requested; the part beyond the canvas needs no
                // clipping here because the loops stay inside the canvas.
                const bool in_viewport = x >= viewport.x && x < viewport.x + viewport.width && y >= viewport.y &&
                                         y < viewport.y + viewport.height;
                const int expected = in_viewport && oracle_covers(a, b, c, x, y) ? 1 : 0;
                ASSERT_EQ(count_at(canvas, x, y), expected) << "round " << round << " pixel " << x << ", " << y;
            }
        }
        ASSERT_TRUE(canvas.guard_is_intact());
    }
}

TEST(Device3DCoverage, TrianglesSharingAnEdgeCoverTheirUnionOnce) {
    CrtRandom random(4242);
    int pairs = 0, shared_edge_pixels = 0;
    while (pairs < 500) {
        // The shared edge runs between pixel centres so that it passes through others.
        const Fixed a = whole_pixel(random_point(random, 20, 2)), b = whole_pixel(random_point(random, 20, 2));
        const Fixed c = random_point(random, 20, 2), d = random_point(random, 20, 2);
        // The far corners must lie on opposite sides of the shared edge, or the two overlap.
        const std::int64_t side_c = edge(a, b, c), side_d = edge(a, b, d);
        // Zero means a triangle without area, which also covers a equal to b. Such pairs are
        // skipped before the count, so 500 usable ones are drawn.
        if (side_c == 0 || side_d == 0 || (side_c > 0) == (side_d > 0)) continue;
        ++pairs;
        Canvas canvas(20, 20, 0xFF000000);
        auto device = create_reference_device3d();
        device->set_render_target(canvas.target());
        device->set_blend_mode(BlendMode::Additive);
        // Opposite orders, as a strip or a mesh would list them.
        const Vertex3D triangles[] = {vertex_at(a), vertex_at(b), vertex_at(c), vertex_at(b), vertex_at(a), vertex_at(d)};
        ASSERT_TRUE(device->draw(PrimitiveKind::TriangleList, triangles));
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const Fixed p{x * 16, y * 16};
                // A zero for the shared edge puts the pixel centre on the line through a and b;
                // the other two edges having the sign of the triangle's area puts it strictly
                // between them. For an edge from pixel 0 to pixel 4 of a row, centres 1 to 3
                // qualify. The end points are left out because the rule may leave a corner to
                // neither triangle.
                const bool on_shared_edge = edge(a, b, p) == 0 && edge(b, c, p) * edge(c, a, p) > 0 &&
                                            edge(b, d, p) * edge(d, a, p) > 0 &&
                                            (edge(b, c, p) > 0) == (side_c > 0) && (edge(b, d, p) > 0) == (side_d > 0);
                // The corners go to the oracle in the order the device got them, b before a for
                // the second triangle.
                const int expected = oracle_covers(a, b, c, x, y) + oracle_covers(b, a, d, x, y);
                const int covered = count_at(canvas, x, y);
                ASSERT_EQ(covered, expected) << "pair " << pairs << " pixel " << x << ", " << y;
                // Does not lean on the oracle: if it counted a pixel for both triangles, the
                // comparison above would pass and this would not.
                ASSERT_LE(covered, 1) << "pair " << pairs << " pixel " << x << ", " << y;
                if (on_shared_edge) {
                    ++shared_edge_pixels;
                    // Between the ends of the shared edge a pixel must belong to exactly one
                    // triangle; 0 here would be a crack.
                    ASSERT_EQ(covered, 1) << "pair " << pairs << " pixel " << x << ", " << y;
                }
            }
        }
    }
    // The ties on the shared edge were really met.
    EXPECT_GT(shared_edge_pixels, 100);
}

TEST(Device3DCoverage, NothingIsDrawnOutsideTheViewport) {
    Canvas canvas(10, 10, 0xFF000000);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    device->set_viewport({2, 3, 4, 5});
    // The triangle holds the whole canvas, its long side running along x + y = 2000, so the
    // viewport alone limits what is drawn.
    const Vertex3D huge[] = {vertex(-1000, -1000, 0xFFFFFFFF), vertex(3000, -1000, 0xFFFFFFFF),
                             vertex(-1000, 3000, 0xFFFFFFFF)};
    ASSERT_TRUE(device->draw(PrimitiveKind::TriangleList, huge));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Starting at 2, 3 with size 4 by 5, the viewport spans columns 2 to 5 and rows 3 to
            // 7.
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            EXPECT_EQ(canvas.at(x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << x << ", " << y;
        }
    EXPECT_TRUE(canvas.guard_is_intact());
}

TEST(Device3DCoverage, AViewportBeyondTheTargetIsClippedToIt) {
    Canvas canvas(6, 4, 0xFF000000);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    device->set_viewport({-5, -5, 100, 100});
    // The requested range of -5 to 95 is cut to the target's own 0 to 6 across and 0 to 4 down,
    // and the getter reports the cut rectangle.
    EXPECT_EQ(device->viewport().x, 0);
    EXPECT_EQ(device->viewport().width, 6);
    EXPECT_EQ(device->viewport().height, 4);
    ASSERT_TRUE(device->draw(PrimitiveKind::TriangleStrip, pixel_quad(-50, -50, 200, 200)));
    // The same corners taken as lines run outside the target, so a stray write just past the
    // picture would show in the guard.
    ASSERT_TRUE(device->draw(PrimitiveKind::LineStrip, pixel_quad(-50, -50, 200, 200)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(canvas.at(x, y), 0xFFFFFFFFu);
    EXPECT_TRUE(canvas.guard_is_intact());
}

TEST(Device3DCoverage, HostileCoordinatesDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The last two are finite but far out of range, and their primitives are dropped whole, unlike
    // the corners at 3000 in the viewport test, which are clipped.
    const float far_values[] = {nan, inf, -inf, 1.0e30f, -1.0e7f};
    for (float bad : far_values) {
        // Picks one coordinate of one corner: half of it is the corner, even means x and odd means
        // y, so 3 spoils the y of corner 1.
        for (int which = 0; which < 6; ++which) {
            Canvas canvas(8, 8, 0xFF000000);
            auto device = create_reference_device3d();
            device->set_render_target(canvas.target());
            Vertex3D triangle[] = {vertex(0, 0), vertex(7, 0), vertex(0, 7)};
            (which % 2 == 0 ? triangle[which / 2].x : triangle[which / 2].y) = bad;
            // The call itself succeeds; a bad corner drops its triangle without counting as an
            // error.
            ASSERT_TRUE(device->draw(PrimitiveKind::TriangleList, triangle));
            // From the spoiled corner to the next one, wrapping from corner 2 to corner 0, so the
            // line has a bad end in each round.
            const Vertex3D line[] = {triangle[which / 2], triangle[(which / 2 + 1) % 3]};
            ASSERT_TRUE(device->draw(PrimitiveKind::LineStrip, line));
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) ASSERT_EQ(canvas.at(x, y), 0xFF000000u) << bad << " at " << which;
            ASSERT_TRUE(canvas.guard_is_intact());
        }
    }
}

TEST(Device3DCoverage, NaNTextureCoordinatesDrawNothing) {
    Canvas canvas(4, 4, 0xFF000000);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    auto texture = device->create_texture(4, 4, TextureFormat::A8R8G8B8);
    device->set_texture(texture.get());
    auto quad = pixel_quad(0, 0, 4, 4);
    // The position stays valid, so the texture coordinate is the only reason to drop anything.
    quad[1].u = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(device->draw(PrimitiveKind::TriangleStrip, quad));
    // Both triangles of the strip use the vertex.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.at(x, y), 0xFF000000u);
}

TEST(Device3DCoverage, DegenerateTrianglesDrawNothingAndShortListsAreRefused) {
    Canvas canvas(8, 8, 0xFF000000);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    // Three corners on one line, then a triangle with two equal corners: neither has an area, and
    // the draw still succeeds.
    const Vertex3D degenerate[] = {vertex(0, 0), vertex(3, 3), vertex(6, 6), vertex(2, 2), vertex(2, 2), vertex(5, 1)};
    ASSERT_TRUE(device->draw(PrimitiveKind::TriangleList, degenerate));
    const Vertex3D two[] = {vertex(0, 0), vertex(5, 5)};
    EXPECT_FALSE(device->draw(PrimitiveKind::TriangleList, two));
    EXPECT_FALSE(device->draw(PrimitiveKind::TriangleStrip, two));
    EXPECT_FALSE(device->draw(PrimitiveKind::TriangleFan, two));
    // Four vertices are one triangle and one left over; the list is refused as a whole. The check
    // of the canvas below covers these refused calls too.
    EXPECT_FALSE(device->draw(PrimitiveKind::TriangleList, std::span(degenerate, 4)));
    EXPECT_FALSE(device->draw(PrimitiveKind::LineStrip, std::span(two, 1)));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.at(x, y), 0xFF000000u);
}

// Both windings of a strip's first triangle, and fans around a centre, cover a square once.
TEST(Device3DCoverage, StripsAndFansCoverEachPixelOnceInEitherWinding) {
    struct Case {
        PrimitiveKind kind;
        std::vector<Vertex3D> vertices;
    };
    // The outer edges lie halfway between pixel centres, so no centre ties on them, and the square
    // holds columns 1 to 6 and rows 2 to 5.
    const float l = 0.5f, t = 1.5f, r = 6.5f, b = 5.5f, mx = 3.25f, my = 3.75f;
    // The fans around mx, my repeat their first rim corner at the end, which closes the ring; the
    // last fan starts at a corner of the square and needs no closing.
    const Case cases[] = {
        {PrimitiveKind::TriangleStrip, {vertex(l, t, kOne), vertex(l, b, kOne), vertex(r, t, kOne), vertex(r, b, kOne)}},
        {PrimitiveKind::TriangleStrip, {vertex(l, t, kOne), vertex(r, t, kOne), vertex(l, b, kOne), vertex(r, b, kOne)}},
        // A longer strip, two squares side by side.
        {PrimitiveKind::TriangleStrip,
         {vertex(l, t, kOne), vertex(l, b, kOne), vertex(mx, t, kOne), vertex(mx, b, kOne), vertex(r, t, kOne),
          vertex(r, b, kOne)}},
        {PrimitiveKind::TriangleFan,
         {vertex(mx, my, kOne), vertex(l, t, kOne), vertex(r, t, kOne), vertex(r, b, kOne), vertex(l, b, kOne),
          vertex(l, t, kOne)}},
        {PrimitiveKind::TriangleFan,
         {vertex(mx, my, kOne), vertex(l, t, kOne), vertex(l, b, kOne), vertex(r, b, kOne), vertex(r, t, kOne),
          vertex(l, t, kOne)}},
        {PrimitiveKind::TriangleFan, {vertex(l, t, kOne), vertex(r, t, kOne), vertex(r, b, kOne), vertex(l, b, kOne)}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Canvas canvas(8, 8, 0xFF000000);
        auto device = create_reference_device3d();
        device->set_render_target(canvas.target());
        device->set_blend_mode(BlendMode::Additive);
        ASSERT_TRUE(device->draw(cases[i].kind, cases[i].vertices));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 1 && x <= 6 && y >= 2 && y <= 5;
                // A gap along an inner edge would read 0 and an overlap 2.
                EXPECT_EQ(count_at(canvas, x, y), inside ? 1 : 0) << "case " << i << " pixel " << x << ", " << y;
            }
    }
}

TEST(Device3DCoverage, LineStripsDrawOnePixelPerStepWithoutRepeatingJoints) {
    struct Case {
        std::vector<Vertex3D> points;
        std::vector<std::pair<int, int>> pixels;
    };
    // The end point of a strip is left undrawn: the steep line stops at (3, 5) though it runs to
    // (3, 6), and the level one gets pixel 10 only from its closing segment.
    const Case cases[] = {
        // A level line with the engine's short closing segment drawing the end pixel.
        {{vertex(0, 0, kOne), vertex(10, 0, kOne), vertex(10.5f, 0.5f, kOne)},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}},
        // Steep: x = 0.5 y, rounded half up at each row.
        {{vertex(0, 0, kOne), vertex(3, 6, kOne)}, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 5}}},
        // Right to left, then down: the joint (4, 2) drawn once, by the second segment.
        {{vertex(7, 2, kOne), vertex(4, 2, kOne), vertex(4, 5, kOne)},
         {{7, 2}, {6, 2}, {5, 2}, {4, 2}, {4, 3}, {4, 4}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Canvas canvas(12, 8, 0xFF000000);
        auto device = create_reference_device3d();
        device->set_render_target(canvas.target());
        device->set_blend_mode(BlendMode::Additive);
        ASSERT_TRUE(device->draw(PrimitiveKind::LineStrip, cases[i].points));
        // One entry per pixel, row by row, so a pixel drawn outside the listed ones fails as well
        // as a missing one.
        std::vector<int> expected(12 * 8, 0);
        for (auto [x, y] : cases[i].pixels) expected[y * 12 + x] = 1;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                EXPECT_EQ(count_at(canvas, x, y), expected[y * 12 + x]) << "case " << i << " pixel " << x << ", " << y;
    }
}

TEST(Device3DCoverage, LineColourRunsFromStartToEnd) {
    Canvas canvas(5, 1, 0xFF000000);
    auto device = create_reference_device3d();
    device->set_render_target(canvas.target());
    // The first segment stops short of its end at x = 4; the short closing segment draws that
    // pixel in its own starting colour, full red.
    const Vertex3D line[] = {vertex(0, 0, 0xFF000000), vertex(4, 0, 0xFFFF0000), vertex(4.5f, 0.5f, 0xFFFF0000)};
    ASSERT_TRUE(device->draw(PrimitiveKind::LineStrip, line));
    const std::uint32_t reds[] = {0, 63, 127, 191, 255};  // 255 x / 4, truncated
    // The shift binds tighter than the or, so the red value lands in bits 16 to 23 under a full
    // alpha.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(canvas.at(x, 0), 0xFF000000u | reds[x] << 16) << x;
}

}  // namespace
