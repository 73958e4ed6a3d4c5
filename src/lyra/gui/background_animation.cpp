// Animated screen and button backgrounds: an ".a3d" file loaded through the mesh animation's
// loader and shown through its render handle, each background at its own playing time.
#include "lyra/gui/background_animation.hpp"

#include <cmath>

#include "a3d/animation_render.hpp"
#include "a3d/loader.hpp"

namespace tolva::lyra {
namespace {

class MeshBackground final : public BackgroundAnimation {
public:
    explicit MeshBackground(std::shared_ptr<a3d::Animation> animation) { render_.set_animation(std::move(animation)); }

    bool has_animation() const override { return render_.has_animation(); }
    void advance(float seconds) override { render_.advance(seconds); }
    void set_time(float seconds) override { render_.set_time(seconds); }
    std::optional<Lyra::Rect> changed_part(float from, float to) const override {
        // A screen asks at the update that marks the part and again at the draw that fills it, each
        // time building the meshes at both times: the last answer stands while nothing it rests on
        // has moved.
        const math::Point2<float> at = render_.position();
        if (last_ && last_->from == from && last_->to == to && last_->at == at) return last_->part;
        last_ = Answer{from, to, at, part_between(from, to)};
        return last_->part;
    }
    void set_position(float x, float y) override { render_.set_position(x, y); }
    void render(Lyra::Graphics* graphics) override { render_.render(graphics); }
    unsigned int pixel_at(int x, int y) const override {
        // Reading a pixel renders the mesh at the handle's time, which refreshes the animation's
        // cached chunks but not what the handle shows.
        return render_.pixel_at({x, y});
    }

private:
    static constexpr int kMargin = 2;

    std::optional<Lyra::Rect> part_between(float from, float to) const {
        const std::optional<a3d::Bounds> moved = render_.changed_bounds(from, to);
        if (!moved) return std::nullopt;
        // A filtered draw reaches the pixels its edges touch; a pixel more on each side leaves
        // room for rounding.
        const int left = static_cast<int>(std::floor(moved->left)) - kMargin;
        const int top = static_cast<int>(std::floor(moved->top)) - kMargin;
        const int right = static_cast<int>(std::ceil(moved->right)) + kMargin;
        const int bottom = static_cast<int>(std::ceil(moved->bottom)) + kMargin;
        return Lyra::Rect(left, top, right - left, bottom - top);
    }

    struct Answer {
        float from, to;
        math::Point2<float> at;
        std::optional<Lyra::Rect> part;
    };

    mutable a3d::AnimationRender render_;
    mutable std::optional<Answer> last_;
};

}  // namespace

std::shared_ptr<BackgroundAnimation> load_background_animation(const std::string& path, int report_mode) {
    std::shared_ptr<a3d::Animation> animation = a3d::load_animation(path, report_mode);
    if (!animation) return {};
    return std::make_shared<MeshBackground>(std::move(animation));
}

}  // namespace tolva::lyra
