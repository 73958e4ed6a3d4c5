// Images, pop-up texts and portals on the game desktop.
#include "gui/render/renderer_still.hpp"

#include <algorithm>
#include <cmath>

#include "base/files/text_convert.hpp"
#include "core/sub_level_graphics.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

// Draws fixed pictures, makes text lines rise and fade, and plays an additive animation at both
// ends of a portal. A text's remaining time, opacity and height change in update, and draw only
// reads them. Drawing and measuring share one walk over the lines, for_each_line, so the measured
// box and the drawn text agree on every position. The portal manager creates both end renderers
// and starts their animations with one call.
ImageRenderer::ImageRenderer(RendererHost* desktop, std::shared_ptr<Lyra::Image> image, int layer,
                             math::Point2<int> top_left)
    : BasicRenderer(desktop, layer), image_(std::move(image)), position_(top_left) {}

void ImageRenderer::draw(Lyra::Graphics* graphics) {
    if (image_) graphics->DrawImage(image_.get(), position_.x, position_.y);
}

TextRenderer::TextRenderer(RendererHost* desktop, std::vector<std::string> lines, PointF position,
                           Lyra::Font* font, const Lyra::Color& color)
    : BasicRenderer(desktop, kLayer), position_(position), color_(color), font_(font) {
    // Converted once here: a line that is not valid UTF-8 becomes empty instead of failing a frame.
    lines_.reserve(lines.size());
    for (const std::string& line : lines) lines_.push_back(widen(line));
    // Kept apart so that set_count builds the last line afresh each time: a count of 2 and then 3
    // gives " x3", not " x2 x3".
    if (!lines_.empty()) last_words_ = lines_.back();
}

void TextRenderer::set_count(int count) {
    if (lines_.empty()) return;
    count_ = count;
    lines_.back() = count > 1 ? last_words_ + L" x" + std::to_wstring(count) : last_words_;
}

bool TextRenderer::has_words_of(const TextRenderer& other) const {
    // The last line may carry a count, so last_words_ is compared in its place: "+50" and "+50 x3"
    // have the same words. The sizes must agree first, since std::equal gets no end for the other
    // text.
    if (lines_.size() != other.lines_.size() || last_words_ != other.last_words_) return false;
    return lines_.empty() || std::equal(lines_.begin(), lines_.end() - 1, other.lines_.begin());
}

void TextRenderer::update(float dt) {
    remaining_ -= dt;
    // 255 at -85 a second reaches 0 after 3 seconds, just when remaining_ runs out; after one
    // second alpha is 170. A new lifetime needs a new rate.
    alpha_ += alpha_rate_ * dt;
    position_ += PointF{0.0f, -kRiseSpeed} * dt;
}

template <class Visit>
void TextRenderer::for_each_line(Visit visit) const {
    // position_.y is the baseline of the last line and the others stack upward: with y 100 and a
    // font height of 20, three lines have baselines 100, 80 and 60. The font must not be null
    // here; both callers check it first.
    float y = position_.y;
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        const float x = position_.x - static_cast<float>(font_->StringWidth(*line)) / 2.0f;
        // Rounded down, not toward zero: a text moved by whole pixels is drawn moved by exactly as
        // many, also from a spot left of the playfield.
        visit(*line, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
        y -= static_cast<float>(font_->GetHeight());
    }
}

math::Rect<float> TextRenderer::extent() const {
    if (font_ == nullptr || lines_.empty()) return {position_.x, position_.y, position_.x, position_.y};
    // The box starts from the first line visited; growing a default box could take in a point that
    // no line covers.
    bool first = true;
    math::Rect<float> box;
    for_each_line([&](const std::wstring& line, int x, int y) {
        const auto left = static_cast<float>(x);
        const auto top = static_cast<float>(y - font_->GetAscent());
        const auto right = static_cast<float>(x + font_->StringWidth(line));
        const auto bottom = static_cast<float>(y + font_->GetDescent());
        if (first) box = {left, top, right, bottom};
        else box.grow(left, top, right, bottom);
        first = false;
    });
    return box;
}

void TextRenderer::draw(Lyra::Graphics* graphics) {
    // One ended by the pop-up layout may still be in the list until its next update.
    if (font_ == nullptr || is_finished()) return;
    graphics->SetDrawMode(0);
    graphics->SetFont(font_);
    graphics->SetColor(Lyra::Color(color_.mRed, color_.mGreen, color_.mBlue, static_cast<int>(alpha_)));
    for_each_line([graphics](const std::wstring& line, int x, int y) { graphics->DrawString(line, x, y); });
}

PortalRenderer::PortalRenderer(RendererHost* desktop,
                               const core::SubLevelAnimatedSpriteDescriptor& descriptor)
    : BasicRenderer(desktop, descriptor.level) {
    // The spot is only set up here; play_teleport starts it.
    spot_.set_animation(lyra::skin().image(descriptor.id));
    spot_.set_play_time(descriptor.play_time);
    spot_.set_rotation(descriptor.angle);
    spot_.set_position_float({descriptor.position.x, descriptor.position.y});
    spot_.set_additive();
}

void PortalRenderer::play_teleport() {
    if (!spot_.is_playing()) spot_.play();
}

PortalRenderManager::PortalRenderManager(RendererHost* desktop,
                                         const core::SubLevelAnimatedSpriteDescriptor& entry,
                                         const core::SubLevelAnimatedSpriteDescriptor& exit)
    : entry_(std::make_shared<PortalRenderer>(desktop, entry)),
      exit_(std::make_shared<PortalRenderer>(desktop, exit)) {}

void PortalRenderManager::play_teleport() {
    entry_->play_teleport();
    exit_->play_teleport();
}

}  // namespace tolva::orx::gui
