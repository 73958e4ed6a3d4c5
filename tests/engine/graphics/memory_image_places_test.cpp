// A run of places drawn into a memory image in one call gives the pixels of Blt drawing them one by
// one, in order: places that overlap, cut by either image's edges or wholly outside, from a
// picture of words, a keyed one, a palettised one and the image itself, onto opaque and see-through
// pictures, in white, colours and grey, normal and additive; and the picture counts as changed.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "memory_image_pictures.hpp"
#include "random_pictures.hpp"

namespace {

using Lyra::Color;
using Lyra::ImagePlace;
using Lyra::MemoryImage;
using Lyra::Rect;
using memory_image_pictures::Fill;
using memory_image_pictures::Pixels;
using Words = std::vector<std::uint32_t>;

constexpr int kWidth = 40, kHeight = 12;

// The second overlaps the first, the third is cut on the left, the fourth on the right and
// bottom, the fifth lies wholly outside, the sixth's source rect reaches past the picture, and
// the last, drawn from the image onto itself, lands two pixels right of where it is read.
const ImagePlace kPlaces[] = {{0, 0, Rect(0, 0, 8, 10)},  {5, 1, Rect(3, 2, 9, 7)},
                              {-3, 4, Rect(10, 0, 7, 6)}, {36, 8, Rect(0, 0, 8, 8)},
                              {50, 50, Rect(0, 0, 4, 4)}, {2, 2, Rect(25, 5, 10, 10)},
                              {3, 4, Rect(1, 4, 20, 3)}};

// Opaque words, or with now and then one of another alpha.
Words Destination(std::mt19937& random, bool opaque = false) {
    Words words;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const std::uint32_t alpha = !opaque && random() % 9 == 0 ? random() % 255 : 255;
        words.push_back(alpha << 24 | (random() & 0xFFFFFF));
    }
    return words;
}

TEST(MemoryImagePlaces, ARunOfPlacesDrawsAsBltDrawsEachInTurn) {
    std::mt19937 random(171226);
    const Color colours[] = {Color(255, 200, 40, 255), Color(0, 90, 255, 128), Color(255, 255, 255, 255),
                             Color(128, 128, 128, 200)};
    // A keyed picture (only opaque and clear words) drawn white moves its opaque spans.
    enum Source { kWords, kKeyed, kPalettised, kItself };
    for (const Source kind : {kWords, kKeyed, kPalettised, kItself})
        for (const bool opaque : {true, false})
            for (const Color& colour : colours)
                for (const int mode : {0, 1}) {
                    SCOPED_TRACE("source " + std::to_string(kind) +
                                 (opaque ? " onto opaque" : " onto see-through") + " colour " +
                                 std::to_string(colour.mRed) + "," + std::to_string(colour.mGreen) + "," +
                                 std::to_string(colour.mBlue) + "," + std::to_string(colour.mAlpha) +
                                 " mode " + std::to_string(mode));
                    const Words before = Destination(random, opaque);
                    const Words picture = kind == kKeyed ? random_pictures::KeyedPicture(random, 30, 10)
                                                         : random_pictures::FewWordsPicture(random, 30, 10);
                    MemoryImage byPlace(nullptr), inOneCall(nullptr), source(nullptr), sourceCopy(nullptr);
                    Fill(byPlace, kWidth, kHeight, before);
                    Fill(inOneCall, kWidth, kHeight, before);
                    Fill(source, 30, 10, picture);
                    Fill(sourceCopy, 30, 10, picture);
                    if (kind == kPalettised) {
                        ASSERT_TRUE(source.Palletize());
                        ASSERT_TRUE(sourceCopy.Palletize());
                    }
                    MemoryImage* fromByPlace = kind == kItself ? &byPlace : &source;
                    MemoryImage* fromInOneCall = kind == kItself ? &inOneCall : &sourceCopy;
                    for (const ImagePlace& place : kPlaces)
                        byPlace.Blt(fromByPlace, place.mX, place.mY, place.mSourceRect, colour, mode);
                    const int changes = inOneCall.mChangeCount;
                    inOneCall.BltPlaces(fromInOneCall, kPlaces, static_cast<int>(std::size(kPlaces)), colour,
                                        mode);
                    EXPECT_EQ(Pixels(inOneCall), Pixels(byPlace));
                    EXPECT_GT(inOneCall.mChangeCount, changes);
                }
}

TEST(MemoryImagePlaces, ALineOfTextDrawsAsItsGlyphsDrawnOneByOne) {
    // The context hands a layer's glyphs over in one call; drawn one by one through DrawImage they
    // give the same pixels, with the context moved or clipped or neither (the places then go to
    // the picture's blit uncut), the clip wider than the picture, and with or without a place
    // whose rect reaches past the picture, which is skipped.
    struct Context {
        const char* name;
        int dx, dy;
        Rect clip;  // empty: none
    };
    const Context contexts[] = {
        {"as made", 0, 0, Rect()},
        {"moved", 1, -1, Rect()},
        {"clipped", 0, 0, Rect(2, 0, 33, 10)},
        {"moved and clipped", 1, -1, Rect(2, 0, 33, 10)},
        {"clipped wider than the picture", 0, 0, Rect(-5, -5, kWidth + 10, kHeight + 10)}};
    std::vector<ImagePlace> inPicture;
    for (const ImagePlace& place : kPlaces)
        if (place.mSourceRect.mX + place.mSourceRect.mWidth <= 30 &&
            place.mSourceRect.mY + place.mSourceRect.mHeight <= 10)
            inPicture.push_back(place);
    const std::vector<ImagePlace> every(std::begin(kPlaces), std::end(kPlaces));
    std::mt19937 random(20261217);
    for (const Context& context : contexts)
        for (const std::vector<ImagePlace>* places :
             {&every, static_cast<const std::vector<ImagePlace>*>(&inPicture)})
            for (const Color& colour : {Color(255, 200, 40, 255), Color(255, 255, 255, 255)}) {
                SCOPED_TRACE(std::string(context.name) +
                             (places == &every ? ", every place" : ", places in the picture") +
                             (colour.mBlue == 255 ? ", white" : ", gold"));
                const Words before = Destination(random, true);
                const Words picture = random_pictures::FewWordsPicture(random, 30, 10);
                MemoryImage source(nullptr), oneByOne(nullptr), together(nullptr);
                Fill(source, 30, 10, picture);
                Fill(oneByOne, kWidth, kHeight, before);
                Fill(together, kWidth, kHeight, before);
                auto prepare = [&](Lyra::Graphics& g) {
                    g.SetColor(colour);
                    g.SetTintImages(true);
                    if (context.dx != 0 || context.dy != 0) g.Translate(context.dx, context.dy);
                    if (context.clip.mWidth > 0) g.mClipRect = context.clip;
                };
                Lyra::Graphics byImage(&oneByOne), byRun(&together);
                prepare(byImage);
                prepare(byRun);
                for (const ImagePlace& place : *places)
                    byImage.DrawImage(&source, place.mX, place.mY, place.mSourceRect);
                byRun.DrawImages(&source, places->data(), static_cast<int>(places->size()));
                EXPECT_EQ(Pixels(together), Pixels(oneByOne));
            }
}

}  // namespace
