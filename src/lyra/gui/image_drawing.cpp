// The picture-drawing functions: each places the picture through the context's translation and
// clip and blits it with the destination's own operations, in white with the opacity's alpha.
#include "lyra/gui/image_drawing.hpp"

#include <algorithm>

#include "base/values/int_bounds.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"

namespace tolva::lyra {

namespace {

Lyra::Color white_with(float opacity) {
    // Adding one half before the cast rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and
    // 1 gives 255. The cap keeps larger opacities at 255.
    return Lyra::Color(255, 255, 255, static_cast<int>(std::min(opacity, 1.0f) * 255.0f + 0.5f));
}

// Places and sizes follow from the skin's numbers: held within reach, a rectangle's far edge
// still fits an int.
int translated(int value, float translation) {
    return math::coordinate_of(static_cast<float>(value) + translation + 0.5f);
}

// A scale of 0.5 on a width of 25 hands 12.5 + 0.5 = 13 to the conversion.
int scaled(float scale, int size) { return math::coordinate_of(scale * static_cast<float>(size) + 0.5f); }

}  // namespace

void draw_image_at(Lyra::Image* image, Lyra::Graphics* graphics, int x, int y) {
    draw_image_alpha(image, graphics, x, y, 1.0f, 0);
}

void draw_image_stretched(Lyra::Image* image, Lyra::Graphics* graphics, int x, int y, int width, int height) {
    if (image == nullptr || graphics == nullptr || width == 0 || height == 0) return;
    graphics->DrawImage(image, x, y, width, height);
}

void draw_image_alpha(Lyra::Image* image, Lyra::Graphics* graphics, int x, int y, float opacity, int draw_mode) {
    // Written as a negated comparison so that a NaN opacity is turned away too; a plain test for 0
    // or less would let it through.
    if (image == nullptr || graphics == nullptr || !(opacity > 0.0f)) return;
    Lyra::Image* target = graphics->mDestImage;
    // Where the whole picture would land in the destination, at its own size, before any cutting.
    const Lyra::Rect placed(translated(x, graphics->mTranslateX), translated(y, graphics->mTranslateY),
                            image->GetWidth(), image->GetHeight());
    // Cut to both the destination and the clip, so the blit below is given only the part that
    // shows.
    const Lyra::Rect visible = placed.Intersection(Lyra::Rect(0, 0, target->GetWidth(), target->GetHeight()))
                                   .Intersection(graphics->mClipRect);
    if (visible.mWidth < 1 || visible.mHeight < 1) return;
    // The visible part in the picture's own coordinates: a picture 50 wide placed at x = -10 is
    // visible from 0 for 40 pixels, so the source starts at 10 and is 40 wide.
    const Lyra::Rect source(visible.mX - placed.mX, visible.mY - placed.mY, visible.mWidth, visible.mHeight);
    target->Blt(image, visible.mX, visible.mY, source, white_with(opacity), draw_mode);
}

void draw_image_scaled_alpha(Lyra::Image* image, Lyra::Graphics* graphics, int x, int y, float opacity, float scale,
                             int draw_mode) {
    if (image == nullptr || graphics == nullptr || !(opacity > 0.0f) || !(scale > 0.0f)) return;
    // At exactly 1 the picture needs no stretching and takes the plain blit.
    if (scale == 1.0f) {
        draw_image_alpha(image, graphics, x, y, opacity, draw_mode);
        return;
    }
    const Lyra::Rect dest(translated(x, graphics->mTranslateX), translated(y, graphics->mTranslateY),
                          scaled(scale, image->GetWidth()), scaled(scale, image->GetHeight()));
    // The destination rectangle goes in uncut together with the clip; cutting it here would also
    // need a matching change to the source, or the scale would shift.
    graphics->mDestImage->StretchBlt(image, dest, Lyra::Rect(0, 0, image->GetWidth(), image->GetHeight()),
                                     graphics->mClipRect, white_with(opacity), draw_mode, false);
}

void draw_image_rotated_alpha(Lyra::Image* image, Lyra::Graphics* graphics, int x, int y, float opacity, float angle,
                              int draw_mode) {
    if (image == nullptr || graphics == nullptr || !(opacity > 0.0f)) return;
    // The angle is passed negated, so a positive one turns against BltRotated's own direction. The
    // pivot is the picture's middle, halved as a float so that a width of 25 turns about 12.5.
    graphics->mDestImage->BltRotated(
        image, static_cast<float>(translated(x, graphics->mTranslateX)),
        static_cast<float>(translated(y, graphics->mTranslateY)), Lyra::Rect(0, 0, image->GetWidth(), image->GetHeight()),
        graphics->mClipRect, white_with(opacity), draw_mode, -angle, static_cast<float>(image->GetWidth()) / 2.0f,
        static_cast<float>(image->GetHeight()) / 2.0f);
}

void draw_image_quad(Lyra::Image* image, Lyra::Graphics* graphics, QuadCorner p1, QuadCorner p2, QuadCorner p3,
                     QuadCorner p4, float opacity, int draw_mode) {
    if (image == nullptr || graphics == nullptr) return;
    const std::uint32_t colour = static_cast<std::uint32_t>(white_with(opacity).ToInt());
    // The two triangles share the diagonal from p1 to p3, so the corners must be given in order
    // around the outline; swapping two neighbours folds the picture over itself.
    const Lyra::TriVertex triangles[2][3] = {
        {{p1.x, p1.y, 0.0f, 0.0f, colour}, {p2.x, p2.y, 1.0f, 0.0f, colour}, {p3.x, p3.y, 1.0f, 1.0f, colour}},
        {{p1.x, p1.y, 0.0f, 0.0f, colour}, {p4.x, p4.y, 0.0f, 1.0f, colour}, {p3.x, p3.y, 1.0f, 1.0f, colour}},
    };
    // The draw mode belongs to the context, which the caller goes on using, so it is put back
    // after the triangles are drawn.
    const int saved_mode = graphics->GetDrawMode();
    graphics->SetDrawMode(draw_mode);
    graphics->DrawTrianglesTex(image, triangles, 2);
    graphics->SetDrawMode(saved_mode);
}

}  // namespace tolva::lyra
