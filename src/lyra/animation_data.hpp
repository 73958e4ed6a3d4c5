// The frame list of an animated skin image: per frame the rectangle of the picture to show and the
// offset to draw it at. Either read from the "_anim.dat" file beside the image (frames trimmed to
// their content) or computed from the image's grid of equal cels.
#pragma once

#include <string>
#include <vector>

#include "base/values/point2.hpp"
#include "base/values/rect.hpp"

namespace Lyra {
class Image;
}

namespace tolva::lyra {

struct AnimationFrame {
    math::Point2<int> offset;  // added to the drawable's position
    math::Rect rect;           // source rectangle in image pixels
    friend bool operator==(const AnimationFrame& a, const AnimationFrame& b) {
        return a.offset == b.offset && a.rect == b.rect;
    }
};

class AnimationData {
public:
    virtual ~AnimationData() = default;
    virtual int frame_count() const = 0;
    // The size of the animation's frame box (one cel).
    virtual const math::Dimensions2<int>& frame_size() const = 0;
    // An index outside the list gives one shared empty frame instead of failing.
    virtual const AnimationFrame& frame(int index) const = 0;

protected:
    static const AnimationFrame& empty_frame();
};

class AnimationOptimizedData : public AnimationData {
public:
    AnimationOptimizedData() = default;

    // Reads a "_anim.dat" file. False, with error(), when it is missing or damaged: a count that
    // the file's size cannot hold, a file that ends early or runs on past its frame box; the data
    // then stays empty.
    bool load(const std::string& path);
    // Writes the file (replacing it whole); false when it could not be written.
    bool save(const std::string& path) const;
    void set_frame_size(const math::Dimensions2<int>& size) { frame_size_ = size; }
    void add_frame(const AnimationFrame& frame) { frames_.push_back(frame); }
    const std::string& error() const { return error_; }

    int frame_count() const override { return static_cast<int>(frames_.size()); }
    const math::Dimensions2<int>& frame_size() const override { return frame_size_; }
    const AnimationFrame& frame(int index) const override;

private:
    std::vector<AnimationFrame> frames_;
    math::Dimensions2<int> frame_size_;
    std::string error_;
};

class AnimationRegularData : public AnimationData {
public:
    // The image's width, height, cel rows and cel columns.
    explicit AnimationRegularData(const Lyra::Image& image);
    // Frames column by column: down the first column, then the next.
    AnimationRegularData(const math::Point2<int>& picture_size, const math::Point2<int>& grid);

    int frame_count() const override { return static_cast<int>(frames_.size()); }
    const math::Dimensions2<int>& frame_size() const override { return frame_size_; }
    const AnimationFrame& frame(int index) const override;

private:
    std::vector<AnimationFrame> frames_;
    math::Dimensions2<int> frame_size_;
};

// The "_anim.dat" file of an image path: its folder, its stem and "_anim.dat".
std::string animation_data_path(const std::string& image_path);

}  // namespace tolva::lyra
