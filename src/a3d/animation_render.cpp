// Drawing, hit testing and bounds of the animation render handle.
#include "a3d/animation_render.hpp"

namespace tolva::lyra::a3d {

void AnimationRender::draw(Lyra::Graphics& g) {
    if (!animation_) return;
    math::Matrix4 m = math::Matrix4::diagonal(math::Vector4(mirrored_ ? -scale_ : scale_, scale_, scale_, 1.0f));
    m.translate(math::Vector3<float>(x_, y_, 0.0f));
    if (parent_ != nullptr && parent_->animation_) {
        m *= parent_->animation_->node_matrix(node_name_, parent_->time_);
        m.translate(math::Vector3<float>(parent_->x_, parent_->y_, 0.0f));
    }
    animation_->render(g, m, time_);
}

std::uint32_t AnimationRender::get_pixel(math::Point2<int> p) {
    if (!animation_) return 0;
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

bool AnimationRender::is_finished() const { return animation_ && animation_->duration() < time_; }

}  // namespace tolva::lyra::a3d
