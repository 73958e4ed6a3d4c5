// The flight of a newly won medal into the strip.
#include "gui/render/renderer_medal.hpp"

#include <cmath>

#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "gui/render/effect_builders.hpp"
#include "gui/support/tuning.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

namespace {

const std::string kAppearance = "menu/trophy-room/medals/appearance_in_game";
constexpr const char* kCountFontNode = "menu/game/medals/font";

float length(PointF v) {
    return std::hypot(v.x, v.y);
}

}  // namespace

MedalDynamicRenderer::MedalDynamicRenderer(RendererHost* desktop, Arrival on_arrived, int medal, int level,
                                           Lyra::Image* image, PointF target)
    : BasicRenderer(desktop, kLayer),
      on_arrived_(std::move(on_arrived)),
      medal_(medal),
      level_(level),
      target_(target) {
    const math::Point2<int> start = lyra::skin().position(kAppearance);
    start_ = position_ = {static_cast<float>(start.x), static_cast<float>(start.y)};
    const PointF towards = target_ - start_;
    const float distance = length(towards);
    // A target on the start point has no direction: the medal stands and arrives at once.
    const PointF direction = distance > 0.0f ? towards / distance : PointF{};
    velocity_ = direction * lyra::skin().get_float(kAppearance, "speed");
    acceleration_ = direction * lyra::skin().get_float(kAppearance, "acceleration");
    start_scale_ = lyra::skin().get_float(kAppearance, "scale_start");
    // It shows its first frame for as long as it flies.
    spot_.set_animation(image);
    spot_.set_endless();
    spot_.play();
}

void MedalDynamicRenderer::update(float dt) {
    velocity_ += acceleration_ * dt;
    position_ += velocity_ * dt;
    const PointF to_target = target_ - position_;
    if (!arrived_ && velocity_.x * to_target.x + velocity_.y * to_target.y <= 0.0f) {
        arrived_ = true;
        if (on_arrived_) on_arrived_(medal_, level_);
    }
    const float whole = length(target_ - start_);
    const float scale = whole > 0.0f ? (start_scale_ - 1.0f) * length(to_target) / whole + 1.0f : 1.0f;
    // The spot scales its picture about the middle of the unscaled cell, so the cell's own half
    // places the medal's middle on its path at any scale.
    if (Lyra::Image* image = spot_.animation()) {
        const PointF half{static_cast<float>(image->GetCellWidth()) / 2.0f,
                          static_cast<float>(image->GetCellHeight()) / 2.0f};
        spot_.set_position_float(position_ - half);
    }
    spot_.set_scale(scale);
    if (effect_timer_ <= 0.0f) {
        effect_timer_ = lyra::skin().get_float(kAppearance, "dtime_effect");
        desktop()->add_renderer(make_medal_effect(desktop(), position_, velocity_));
    }
    effect_timer_ -= dt;
}

MedalStaticRenderer::MedalStaticRenderer(RendererHost* desktop, int medal, int level, Lyra::Image* image,
                                         math::Point2<int> cell_centre, std::string name)
    : BasicRenderer(desktop, kLayer),
      medal_(medal),
      level_(level),
      image_(image),
      position_(cell_centre - math::Point2<int>{image->GetCellWidth() / 2, image->GetCellHeight() / 2}),
      name_(std::move(name)) {}

math::Dimensions2<int> MedalStaticRenderer::image_size() const {
    return image_ != nullptr ? math::Dimensions2<int>{image_->GetWidth(), image_->GetHeight()} : math::Dimensions2<int>{};
}

math::Rect<int> MedalStaticRenderer::count_box() const {
    Lyra::Font* font = count_ > 1 ? lyra::skin().font_by_id(kCountFontNode) : nullptr;
    if (font == nullptr) return {};
    // At the top: the row's lower edge is where the mouths of the topmost ways begin, and a count
    // there would stand on their rims.
    const std::wstring text = std::to_wstring(count_);
    const int width = font->StringWidth(text);
    return {{position_.x + image_->GetWidth() - width, position_.y},
            {width, font->GetAscent() + font->GetDescent()}};
}

void MedalStaticRenderer::draw(Lyra::Graphics* graphics) {
    graphics->DrawImage(image_, position_.x, position_.y);
    const math::Rect<int> box = count_box();
    if (box.width() > 0) {
        Lyra::Font* font = lyra::skin().font_by_id(kCountFontNode);
        graphics->SetFont(font);
        graphics->SetColor(lyra::skin().color("menu/trophy-room/medals/num"));
        graphics->DrawString(std::to_wstring(count_), box.left(), box.top() + font->GetAscent());
    }
    if (tuning::draw_medal_name.get()) {
        if (Lyra::Font* font = lyra::skin().find_font("DebugFont")) {
            graphics->SetFont(font);
            graphics->SetColor(Lyra::Color(0, 0, 0));
            graphics->DrawString(std::wstring(name_.begin(), name_.end()) + std::to_wstring(level_),
                                 position_.x, position_.y + 20);
        }
    }
}

}  // namespace tolva::orx::gui
