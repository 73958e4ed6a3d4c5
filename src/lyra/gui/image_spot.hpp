// The spot of one picture: cut to the spot's rectangle at scale 1, or stretched over the spot's
// dimensions times the scale, optionally centred in the rectangle.
#pragma once

#include "lyra/gui/basic_spot.hpp"

namespace Lyra {
class Image;
}

namespace tolva::lyra {

class ImageSpot : public BasicSpot {
public:
    ImageSpot();
    ~ImageSpot() override;

    // The spot's dimensions stay as they are.
    void set_image(Lyra::Image* image);
    Lyra::Image* image() const;
    void set_scale(float scale);
    float scale() const;
    void set_centred(bool centred);
    // (0, 0) without an image.
    math::Dimensions2<int> image_size() const;

protected:
    void draw(Lyra::Graphics* graphics) override;
    void on_resized() override;

private:
    Lyra::Image* image_ = nullptr;  // not owned
    bool centred_ = false;
    float scale_ = 1.0f;
};

}  // namespace tolva::lyra
