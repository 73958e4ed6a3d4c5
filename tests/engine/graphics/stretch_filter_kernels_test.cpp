// The filtered stretch's vector forms against its one-pixel form: random pictures of every alpha,
// of runs of see-through, opaque and partial pixels, and keyed ones with long opaque runs, drawn
// enlarged (and some shrunk, which shares the premultiplying) at odd sizes from random parts of
// the picture, cut by the clip and the destination's edges, mirrored or not, onto destinations that
// are opaque, partly see-through, or words with no alpha (a 32-bit screen's).
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/memory_image.hpp"
#include "engine/graphics/stretch_filter.hpp"
#include "memory_image_pictures.hpp"
#include "random_pictures.hpp"

namespace {

using Lyra::MemoryImage;
using Lyra::Rect;
using memory_image_pictures::Fill;
using memory_image_pictures::kWhite;
using memory_image_pictures::Pixels;

enum class Onto { kOpaque, kSeeThrough, kScreen };

struct Case {
    std::vector<std::uint32_t> picture;
    int sw, sh;
    Rect from;
    std::vector<std::uint32_t> background;
    int width, height;
    Rect dest, clip;
    bool mirrored;
    Onto onto;
};

int Between(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

Case RandomCase(std::mt19937& random) {
    Case c;
    c.sw = Between(random, 1, 45), c.sh = Between(random, 1, 30);
    switch (Between(random, 0, 3)) {
        case 0:
            for (int i = 0; i < c.sw * c.sh; ++i) c.picture.push_back(random());
            break;
        case 1:
            c.picture = random_pictures::RandomPicture(random, c.sw, c.sh);
            break;
        case 2:
            c.picture = random_pictures::KeyedPicture(random, c.sw, c.sh);
            break;
        default: {
            // Runs of the alphas at the edges of each rounding: none, the least, half and nearly full.
            constexpr std::uint32_t kEdges[] = {0, 1, 127, 128, 254, 255};
            for (std::uint32_t alpha = 0; static_cast<int>(c.picture.size()) < c.sw * c.sh;) {
                if (random() % 6 == 0) alpha = kEdges[random() % 6];
                c.picture.push_back(alpha << 24 | (random() & 0xFFFFFF));
            }
        }
    }
    const int fx = Between(random, 0, c.sw - 1), fy = Between(random, 0, c.sh - 1);
    c.from = Rect(fx, fy, Between(random, 1, c.sw - fx), Between(random, 1, c.sh - fy));
    // Mostly enlarged along both axes (the road with the vector forms), now and then not.
    const bool enlarge = Between(random, 0, 4) != 0;
    auto extent = [&](int source) { return enlarge ? source + Between(random, 1, 3 * source + 8) : Between(random, 1, 2 * source); };
    const int dw = extent(c.from.mWidth), dh = extent(c.from.mHeight);
    c.width = Between(random, 1, dw + 20), c.height = Between(random, 1, dh + 20);
    // The destination rect may stand out past any edge of the image and of the clip.
    c.dest = Rect(Between(random, -dw / 2, c.width - 1), Between(random, -dh / 2, c.height - 1), dw, dh);
    c.clip = Between(random, 0, 2) == 0 ? Rect(Between(random, 0, c.width / 2), Between(random, 0, c.height / 2), c.width, c.height)
                                        : Rect(0, 0, c.width, c.height);
    c.mirrored = Between(random, 0, 2) == 0;
    c.onto = static_cast<Onto>(Between(random, 0, 2));
    for (int i = 0; i < c.width * c.height; ++i) {
        const std::uint32_t word = random();
        c.background.push_back(c.onto == Onto::kOpaque || (c.onto == Onto::kSeeThrough && random() % 4 != 0)
                                   ? word | 0xFF000000u
                                   : word);
    }
    return c;
}

// The case drawn as a memory image draws it, or onto the words of a screen.
std::vector<std::uint32_t> Draw(const Case& c) {
    MemoryImage source{nullptr};
    Fill(source, c.sw, c.sh, c.picture);
    if (c.onto == Onto::kScreen) {
        std::vector<std::uint32_t> words = c.background;
        Lyra::FRect f;
        Rect d;
        const bool any = c.mirrored ? MemoryImage::ClipStretchRectsMirror(c.from, c.clip, c.dest, f, d)
                                    : MemoryImage::ClipStretchRects(c.from, c.clip, c.dest, f, d);
        if (any) MemoryImage::FilteredStretchToWords(&source, words.data(), c.width, c.height, c.width, d, f, c.mirrored, true);
        return words;
    }
    MemoryImage dest{nullptr};
    Fill(dest, c.width, c.height, c.background);
    if (c.mirrored)
        dest.StretchBltMirror(&source, c.dest, c.from, c.clip, kWhite, 0, false);
    else
        dest.StretchBlt(&source, c.dest, c.from, c.clip, kWhite, 0, false);
    return Pixels(dest);
}

// Restores the vector forms the test found.
class OnePixelForm {
public:
    OnePixelForm() : former_(Lyra::stretch_filter::AllowEnlargingVectors(false)) {}
    ~OnePixelForm() { Lyra::stretch_filter::AllowEnlargingVectors(former_); }
    OnePixelForm(const OnePixelForm&) = delete;
    OnePixelForm& operator=(const OnePixelForm&) = delete;

private:
    bool former_;
};

// A screen's top bytes are no alpha: the one-pixel form sets them, the vector forms carry them
// through the blend; neither is shown, so only the colour counts there.
std::vector<std::uint32_t> Shown(std::vector<std::uint32_t> words, Onto onto) {
    if (onto == Onto::kScreen)
        for (auto& w : words) w &= 0xFFFFFFu;
    return words;
}

TEST(StretchKernels, EveryVectorWidthDrawsThePixelsOfTheOnePixelForm) {
    std::mt19937 random(1707);
    int changed = 0;
    for (int n = 0; n < 400; ++n) {
        const Case c = RandomCase(random);
        std::vector<std::uint32_t> expected, narrowest;
        {
            const OnePixelForm portable;
            expected = Draw(c);
        }
        changed += expected != c.background;
        for (const auto width : random_pictures::kEveryWidth) {
            const random_pictures::WidthCap cap(width);
            const std::vector<std::uint32_t> drawn = Draw(c);
            // The vector forms agree with each other on every byte.
            if (narrowest.empty()) narrowest = drawn;
            ASSERT_EQ(drawn, narrowest) << "case " << n << ", " << random_pictures::WidthName(width);
            ASSERT_EQ(Shown(drawn, c.onto), Shown(expected, c.onto)) << "case " << n << ", " << random_pictures::WidthName(width) << ": "
                                         << c.sw << " x " << c.sh << " picture, from " << c.from.mX << ", "
                                         << c.from.mY << " " << c.from.mWidth << " x " << c.from.mHeight << " onto "
                                         << c.dest.mX << ", " << c.dest.mY << " " << c.dest.mWidth << " x "
                                         << c.dest.mHeight << (c.mirrored ? " mirrored" : "") << " kind "
                                         << static_cast<int>(c.onto);
        }
    }
    // The table draws something in most cases, so the comparisons hold over real pixels.
    EXPECT_GT(changed, 300);
}

}  // namespace
