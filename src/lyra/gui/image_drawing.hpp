// Small picture-drawing functions of the framework (tooltip frames and effects): a picture at a
// point, stretched, faded, scaled, turned or mapped onto four corners, each doing nothing for a
// missing picture or context, an empty size or an opacity of 0 or less (above 1 counts as 1).
#pragma once

namespace Lyra {
class Graphics;
class Image;
}  // namespace Lyra

namespace tolva::lyra {

struct QuadCorner {
    float x = 0.0f;
    float y = 0.0f;
};

void draw_image_at(Lyra::Image* image, Lyra::Graphics* graphics, int x, int y);
void draw_image_stretched(Lyra::Image* image, Lyra::Graphics* graphics, int x, int y, int width, int height);
void draw_image_alpha(Lyra::Image* image, Lyra::Graphics* graphics, int x, int y, float opacity, int draw_mode);
void draw_image_scaled_alpha(Lyra::Image* image, Lyra::Graphics* graphics, int x, int y, float opacity, float scale,
                             int draw_mode);
void draw_image_rotated_alpha(Lyra::Image* image, Lyra::Graphics* graphics, int x, int y, float opacity, float angle,
                              int draw_mode);
// Two textured triangles: p1 (0, 0), p2 (1, 0), p3 (1, 1) and p1, p4 (0, 1), p3.
void draw_image_quad(Lyra::Image* image, Lyra::Graphics* graphics, QuadCorner p1, QuadCorner p2, QuadCorner p3,
                     QuadCorner p4, float opacity, int draw_mode);

}  // namespace tolva::lyra
