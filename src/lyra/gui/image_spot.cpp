// The picture spot's drawing: cut at its right and bottom edges, or stretched by its scale.
#include "lyra/gui/image_spot.hpp"

#include <algorithm>

#include "base/values/int_bounds.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"

namespace tolva::lyra {

ImageSpot::ImageSpot() = default;
ImageSpot::~ImageSpot() = default;

void ImageSpot::set_image(Lyra::Image* image) {
    if (image != image_) image_ = image;
}

Lyra::Image* ImageSpot::image() const {
    return image_;
}

void ImageSpot::set_scale(float scale) {
    scale_ = scale;
}

float ImageSpot::scale() const {
    return scale_;
}

void ImageSpot::set_centred(bool centred) {
    centred_ = centred;
}

math::Dimensions2<int> ImageSpot::image_size() const {
    if (image_ == nullptr) return {0, 0};
    return {image_->GetWidth(), image_->GetHeight()};
}

void ImageSpot::on_resized() {
    BasicSpot::on_resized();
}

void ImageSpot::draw(Lyra::Graphics* graphics) {
    if (image_ == nullptr) return;
    math::Point2<int> at = position();
    const math::Dimensions2<int> size = dimensions();
    if (centred_) {
        at += math::Point2<int>((size.width - image_->GetWidth()) / 2, (size.height - image_->GetHeight()) / 2);
    }
    if (scale_ == 1.0f) {
        const Lyra::Rect source(0, 0, std::min(size.width, image_->GetWidth()),
                                std::min(size.height, image_->GetHeight()));
        if (source.mWidth > 0 && source.mHeight > 0) graphics->DrawImage(image_, at.x, at.y, source);
        return;
    }
    // The scale is the skin's as written: a huge one stops at the reach of a screen, NaN draws nothing.
    const int width = math::coordinate_of(scale_ * static_cast<float>(size.width) + 0.5f);
    const int height = math::coordinate_of(scale_ * static_cast<float>(size.height) + 0.5f);
    if (width > 0 && height > 0) graphics->DrawImage(image_, at.x, at.y, width, height);
}

}  // namespace tolva::lyra
