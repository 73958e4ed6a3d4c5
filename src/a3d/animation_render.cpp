// Drawing, hit testing and bounds of the animation render handle.
#include "a3d/animation_render.hpp"

#include <algorithm>

namespace tolva::lyra::a3d {

// Points are row vectors, so each step acts on the result of the one before: scale and mirror, own
// position, parent's node, parent's position. With scale 2, mirrored, at (100, 50) and no parent,
// (10, 5) becomes (-20, 10) and then (80, 60).
math::Matrix4 AnimationRender::placement() const {
    math::Matrix4 m = math::Matrix4::diagonal(math::Vector4(mirrored_ ? -scale_ : scale_, scale_, scale_, 1.0f));
    m.translate(math::Vector3<float>(x_, y_, 0.0f));
    if (parent_ != nullptr && parent_->animation_) {
        m *= parent_->animation_->node_matrix(node_name_, parent_->time_);
        m.translate(math::Vector3<float>(parent_->x_, parent_->y_, 0.0f));
    }
    return m;
}

void AnimationRender::draw(Lyra::Graphics& g) {
    if (!animation_) return;
    animation_->render(g, placement(), time_);
}

std::optional<Bounds> AnimationRender::changed_bounds(float from, float to) {
    if (!animation_) return std::nullopt;
    const std::optional<Bounds> moved = animation_->changed_bounds(from, to);
    if (!moved) return std::nullopt;
    const math::Matrix4 m = placement();
    std::optional<Bounds> placed;
    // All four corners are placed because a parent's node may turn the box and a mirror swaps left
    // and right. The result starts as the first placed corner, since an empty box would pull in
    // the origin.
    for (const float x : {moved->left, moved->right}) {
        for (const float y : {moved->top, moved->bottom}) {
            const math::Vector4 p = math::Vector4(x, y, 0.0f, 1.0f) * m;
            if (!placed) placed = Bounds{p.x, p.y, p.x, p.y};
            placed->left = std::min(placed->left, p.x);
            placed->top = std::min(placed->top, p.y);
            placed->right = std::max(placed->right, p.x);
            placed->bottom = std::max(placed->bottom, p.y);
        }
    }
    return placed;
}

std::uint32_t AnimationRender::get_pixel(math::Point2<int> p) {
    if (!animation_) return 0;
    // The shared animation is kept unmirrored, so a point at x 12 is looked up at -12.
    if (mirrored_) p.x = -p.x;
    return animation_->get_pixel(p, time_);
}

Bounds AnimationRender::bounds() {
    if (!animation_) return {};
    Bounds b = animation_->dimensions(time_);
    b.left += x_;
    b.right += x_;
    b.top += y_;
    b.bottom += y_;
    return b;
}

// The comparison is strict: a handle standing exactly at the duration is not finished yet.
bool AnimationRender::is_finished() const { return animation_ && animation_->duration() < time_; }

}  // namespace tolva::lyra::a3d
