// The frame animation spot: timing in whole milliseconds, the frame of the current time, the end
// of a pass, and drawing through the plain, stretched or transformed blits. Times, scales and
// alphas come from skin and level files, so every conversion to whole numbers saturates.
#include "lyra/gui/animation_spot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/errors/exception.hpp"
#include "base/values/int_bounds.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "engine/support/float_point.hpp"
#include "lyra/animation_data.hpp"
#include "lyra/skin.hpp"

namespace tolva::lyra {

namespace {

using math::saturating_int;

// Plays an image's frames over a pass counted in whole milliseconds and draws the current one.
// set_animation() takes the image and its frame data, and set_play_time() then divides the pass by
// the frame count, so it has to come second. update() moves the time on, and refresh_frame() turns
// the time into a frame index and a cached source rectangle, which draw(), transform() and reach()
// all use. At the end of a pass the time either starts over or stop() takes it back to zero.
int to_ms(float seconds) {
    // The added half rounds a positive time to the nearest millisecond: 0.0166 s gives 16.6 + 0.5
    // = 17.1, hence 17.
    return saturating_int(seconds * 1000.0f + 0.5f);
}

// A pass longer than whole milliseconds can count (an infinite or absurd play time) never ends.
bool is_beyond_milliseconds(float seconds) {
    // The largest int becomes 2^31 as a float, so this holds from about 2,147,484 seconds (nearly
    // 25 days) on, and for infinity. NaN compares false.
    return seconds * 1000.0f + 0.5f >= static_cast<float>(std::numeric_limits<int>::max());
}

// Time sums are formed wide and held in range: a step of a huge frame time must not wrap.
int clamped_sum(int ms, long long step) {
    return static_cast<int>(std::clamp(static_cast<long long>(ms) + step, static_cast<long long>(std::numeric_limits<int>::min()),
                                       static_cast<long long>(std::numeric_limits<int>::max())));
}

// A frame's source rectangle in the engine's x, y, width, height form.
Lyra::Rect source_of(const AnimationFrame& frame) {
    return Lyra::Rect(frame.rect.left(), frame.rect.top(), frame.rect.width(), frame.rect.height());
}

bool is_accelerated() {
    // Without an application object the answer is false, which sends draw() down the plain path.
    return Lyra::gApplication != nullptr && Lyra::gApplication->Is3DAccelerated();
}

}  // namespace

struct AnimationSpot::Impl {
    // Not owned: whoever supplies the image keeps it alive for as long as the spot uses it.
    Lyra::Image* image = nullptr;
    std::shared_ptr<AnimationData> data;
    int current_ms = 0;
    int play_ms = 0;
    // Length of one frame. It is 0 until a play time is set, and current_frame() then answers 0
    // instead of dividing.
    int frame_ms = 0;
    // Plays for ever: the pass never ends and its first frame stays.
    bool endless = false;
    // Source rectangle of frame_index, replaced only by refresh_frame() and emptied by
    // set_animation().
    Lyra::Rect source;
    // -1 means that no frame has been taken yet; it differs from every result of current_frame(),
    // so the next refresh always loads the rectangle.
    int frame_index = -1;
    // Both playing and stopped are false until the first play() or stop(), and in that state
    // nothing is drawn, whatever hide_when_stopped says.
    bool playing = false;
    bool stopped = false;
    bool paused = false;
    bool looped = false;
    bool mirrored = false;
    bool additive = false;
    bool hide_when_stopped = true;
    // 0 counts the time up, 1 counts it down.
    int direction = 0;
    float rotation = 0.0f;
    float scale = 1.0f;
    Lyra::Color color{255, 255, 255, 255};
    // The part of the position that whole pixels cannot hold, with the sign of its coordinate.
    float fraction_x = 0.0f;
    float fraction_y = 0.0f;
};

AnimationSpot::AnimationSpot() : m(std::make_unique<Impl>()) {}
AnimationSpot::~AnimationSpot() = default;

// Time, play time and frame length stay as they were. After a change to an image with another
// number of frames, set_play_time() must be called again to get a fitting frame length.
void AnimationSpot::set_animation(Lyra::Image* image) {
    m->image = image;
    m->data = image != nullptr ? skin().animation_data(image) : nullptr;
    m->frame_index = -1;
    m->source = Lyra::Rect();
    if (m->data != nullptr) set_dimensions(m->data->frame_size());
}

Lyra::Image* AnimationSpot::animation() const {
    return m->image;
}

bool AnimationSpot::has_animation() const {
    return m->image != nullptr;
}

void AnimationSpot::load_from_skin(const std::string& node) {
    Skin& main = skin();
    set_position(main.position(node));
    std::shared_ptr<Lyra::Image> image = main.node_image(node);
    // A node without an image leaves the present animation in place. The image is set before the
    // play time, which is divided by its frame count.
    if (image != nullptr) set_animation(image.get());
    set_play_time(main.get_float(node, "play_time"));
    set_loop(main.get_bool(node, "loop"));
    // set_additive() can only switch the mode on, so a node without the flag leaves an earlier
    // setting alone.
    if (main.get_bool(node, "additive")) set_additive();
}

void AnimationSpot::set_play_time(float seconds) {
    if (is_beyond_milliseconds(seconds)) {
        set_endless();
        return;
    }
    m->endless = false;
    m->play_ms = to_ms(seconds);
    const int count = frame_count();
    // Without frames there is nothing to divide among: one frame lasts the default 100 ms.
    m->frame_ms = count > 0 ? static_cast<int>(static_cast<double>(m->play_ms) / count + 0.5) : 0;
    // The share can round to zero with frames present too: 3 ms among 10 frames is 0.3, which
    // gives 0, and the default applies as well.
    if (m->frame_ms == 0) m->frame_ms = 100;
}

float AnimationSpot::play_time() const {
    // Infinity makes set_play_time() choose endless again, so passing this result on, as clone()
    // does, keeps the property.
    if (m->endless) return std::numeric_limits<float>::infinity();
    return static_cast<float>(m->play_ms) / 1000.0f;
}

void AnimationSpot::set_endless() {
    m->endless = true;
    m->play_ms = std::numeric_limits<int>::max();
    m->frame_ms = std::numeric_limits<int>::max();
}

bool AnimationSpot::is_endless() const {
    return m->endless;
}

void AnimationSpot::set_current_time(float seconds) {
    m->current_ms = to_ms(seconds);
    // Called directly because update() returns early unless the spot is playing; a resting spot
    // must show the frame of its new time too. The update by zero then applies the end-of-pass
    // rules to a playing one.
    refresh_frame();
    update(0.0f);
}

float AnimationSpot::current_time() const {
    return static_cast<float>(m->current_ms) / 1000.0f;
}

void AnimationSpot::set_loop(bool looped) {
    m->looped = looped;
}

bool AnimationSpot::is_looped() const {
    return m->looped;
}

void AnimationSpot::set_additive() {
    m->additive = true;
}

bool AnimationSpot::is_additive() const {
    return m->additive;
}

void AnimationSpot::set_mirrored(bool mirrored) {
    m->mirrored = mirrored;
}

bool AnimationSpot::is_mirrored() const {
    return m->mirrored;
}

void AnimationSpot::set_hide_when_stopped(bool hide) {
    m->hide_when_stopped = hide;
}

void AnimationSpot::set_direction(int direction) {
    m->direction = direction;
}

int AnimationSpot::direction() const {
    return m->direction;
}

void AnimationSpot::set_rotation(float radians) {
    m->rotation = radians;
}

float AnimationSpot::rotation() const {
    return m->rotation;
}

void AnimationSpot::set_scale(float scale) {
    m->scale = scale;
}

float AnimationSpot::scale() const {
    return m->scale;
}

void AnimationSpot::set_color(const Lyra::Color& color) {
    m->color = color;
}

Lyra::Color AnimationSpot::color() const {
    return m->color;
}

void AnimationSpot::set_alpha(float alpha) {
    // Rounded and then held to 0..255: an alpha of 0.5 gives 127.5 + 0.5 = 128, and 3.0 gives 255.
    // alpha() therefore returns 128/255, about 0.502, for the first.
    m->color.mAlpha = std::clamp(saturating_int(alpha * 255.0f + 0.5f), 0, 255);
}

float AnimationSpot::alpha() const {
    return m->color.mAlpha == 255 ? 1.0f : static_cast<float>(m->color.mAlpha) / 255.0f;
}

void AnimationSpot::set_position_float(math::Point2<float> position) {
    // Flights and level files may carry a spot arbitrarily far: it stops at the reach.
    const math::Point2<float> held{math::within_coordinate_reach(position.x), math::within_coordinate_reach(position.y)};
    const float x = std::trunc(held.x);
    const float y = std::trunc(held.y);
    set_position({static_cast<int>(x), static_cast<int>(y)});
    // Stored after set_position(), because on_moved() clears both fractions. For -2.75 the whole
    // part is -2 and the fraction -0.75, so position_float() adds up to the same value again.
    m->fraction_x = held.x - x;
    m->fraction_y = held.y - y;
}

math::Point2<float> AnimationSpot::position_float() const {
    return {static_cast<float>(position().x) + m->fraction_x, static_cast<float>(position().y) + m->fraction_y};
}

// Begins again at time zero even when a pass is running or paused; resume() is the call that
// continues a paused one. Without an image nothing changes.
void AnimationSpot::play() {
    if (m->image == nullptr) return;
    set_current_time(0.0f);
    m->playing = true;
    m->stopped = false;
    m->paused = false;
}

void AnimationSpot::stop() {
    // Cleared before the time is set, so that the update inside set_current_time() returns at once
    // and only the frame is refreshed. A stopped spot thus rests at time zero, not at the end of
    // its pass.
    m->playing = false;
    m->stopped = true;
    set_current_time(0.0f);
}

void AnimationSpot::pause() {
    m->paused = true;
}

void AnimationSpot::resume() {
    m->paused = false;
}

bool AnimationSpot::is_playing() const {
    return m->playing && !m->paused;
}

int AnimationSpot::frame_count() const {
    return m->data != nullptr ? m->data->frame_count() : 0;
}

// The time divided by the frame length, capped at the last frame. The cap is needed because the
// length is rounded: 1000 ms among 3 frames gives 333 ms each, and time 1000 would be index 3,
// which is held at 2.
int AnimationSpot::current_frame() const {
    if (m->frame_ms == 0 || m->endless) return 0;
    // Without frames the index stays 0 rather than -1.
    return std::max(0, std::min(m->current_ms / m->frame_ms, frame_count() - 1));
}

const std::shared_ptr<AnimationData>& AnimationSpot::frame_data() const {
    return m->data;
}

Lyra::Rect AnimationSpot::source_rect() const {
    return m->source;
}

// True only when the index changed; otherwise the cached rectangle is kept.
bool AnimationSpot::refresh_frame() {
    if (m->data == nullptr) return false;
    const int frame = current_frame();
    if (frame == m->frame_index) return false;
    m->frame_index = frame;
    m->source = source_of(m->data->frame(frame));
    return true;
}

// True when the frame changed or the pass ended. An idle or paused spot keeps its time and returns
// false.
bool AnimationSpot::update(float seconds) {
    if (m->image == nullptr || !m->playing || m->paused) return false;
    // The time stands still here, and the direction is not looked at.
    if (m->endless) return refresh_frame();
    const int step = to_ms(seconds);
    bool ended = false;
    if (m->direction == 0) {
        m->current_ms = clamped_sum(m->current_ms, step);
        // A time equal to the play time still belongs to the pass; only one beyond it ends it.
        if (m->current_ms > m->play_ms) {
            if (m->looped) {
                // The overshoot is dropped: in a pass of 1000 ms, a step of 33 from 990 leads to
                // 0, not to 23.
                m->current_ms = 0;
            } else {
                set_current_time(static_cast<float>(m->play_ms) / 1000.0f);
                stop();
                ended = true;
            }
        }
    } else if (m->direction == 1) {
        // The step is widened before it is negated, since the smallest int has no positive
        // counterpart.
        m->current_ms = clamped_sum(m->current_ms, -static_cast<long long>(step));
        if (m->current_ms < 0) {
            if (m->looped) {
                m->current_ms = m->play_ms;
            } else {
                set_current_time(0.0f);
                stop();
                ended = true;
            }
        }
    } else {
        throw_exception("NOT IMPLEMENTED");
    }
    // stop() has already refreshed the frame, so refresh_frame() would report no change; the end
    // has to be reported by itself.
    if (ended) return true;
    return refresh_frame();
}

// A move in whole pixels drops the fractions, so that position_float() equals position()
// afterwards.
void AnimationSpot::on_moved() {
    m->fraction_x = 0.0f;
    m->fraction_y = 0.0f;
}

void AnimationSpot::on_resized() {
    BasicSpot::on_resized();
}

math::Point2<int> AnimationSpot::frame_position() const {
    math::Point2<int> at = position();
    if (m->data == nullptr) return at;
    const AnimationFrame& frame = m->data->frame(m->frame_index);
    math::Point2<int> offset = frame.offset;
    // Mirroring reflects the frame's place within the full frame size: with a width of 100, an
    // offset of 10 and a source 30 wide, the new offset is 100 - 10 - 30 = 60.
    if (m->mirrored) offset.x = m->data->frame_size().width - offset.x - m->source.mWidth;
    return at + offset;
}

math::Point2<float> AnimationSpot::frame_position_float() const {
    const math::Point2<int> whole = frame_position();
    return {static_cast<float>(whole.x) + m->fraction_x, static_cast<float>(whole.y) + m->fraction_y};
}

Lyra::Transform2D AnimationSpot::transform() const {
    Lyra::Transform2D result;
    // Scale and rotation act about the frame's centre, so they come before the move to that
    // centre; after it they would swing the frame around the screen's origin. A negative x scale
    // does the mirroring.
    result.Scale(m->mirrored ? -m->scale : m->scale, m->scale);
    result.RotateRad(m->rotation);
    const math::Point2<float> at = frame_position_float();
    result.Translate(at.x + static_cast<float>(m->source.mWidth) / 2.0f,
                     at.y + static_cast<float>(m->source.mHeight) / 2.0f);
    return result;
}

math::Rect<float> AnimationSpot::bounds() const {
    // Data with no frames is caught here too: current_frame() is then 0 and so is the count.
    if (m->data == nullptr || current_frame() >= frame_count()) return {0, 0, 0, 0};
    const Lyra::Rect source = source_of(m->data->frame(current_frame()));
    const float w = static_cast<float>(source.mWidth) / 2.0f;
    const float h = static_cast<float>(source.mHeight) / 2.0f;
    Lyra::Transform2D through = transform();
    const Lyra::Matrix3x3& matrix = through.GetMatrix();
    const Lyra::FPoint corners[4] = {{-w, -h}, {-w, h}, {w, -h}, {w, h}};
    Lyra::FPoint out;
    matrix.TransformPoint2(out, corners[0]);
    // The area starts at the first corner, not at zero, which would pull the origin into the box.
    math::Rect<float> area(out.mX, out.mY, out.mX, out.mY);
    for (int i = 1; i < 4; ++i) {
        matrix.TransformPoint2(out, corners[i]);
        area.grow(out.mX, out.mY, out.mX, out.mY);
    }
    return area;
}

// The tests up to the empty-source one repeat those of draw(); a change to when the spot is drawn
// must be made in both.
Lyra::Rect AnimationSpot::reach() const {
    if (!is_visible() || m->image == nullptr) return {};
    if (!(m->playing || (m->stopped && !m->hide_when_stopped))) return {};
    if (m->source.mWidth <= 0 || m->source.mHeight <= 0) return {};
    // The frame's corners through the transform the accelerated draw uses; the plain draws (whole
    // pixels, a centred scale) stay within them and the margin.
    const float w = static_cast<float>(m->source.mWidth) / 2.0f;
    const float h = static_cast<float>(m->source.mHeight) / 2.0f;
    Lyra::Transform2D through = transform();
    const Lyra::Matrix3x3& matrix = through.GetMatrix();
    const Lyra::FPoint corners[4] = {{-w, -h}, {-w, h}, {w, -h}, {w, h}};
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    for (int i = 0; i < 4; ++i) {
        Lyra::FPoint out;
        matrix.TransformPoint2(out, corners[i]);
        left = i == 0 ? out.mX : std::min(left, out.mX);
        top = i == 0 ? out.mY : std::min(top, out.mY);
        right = i == 0 ? out.mX : std::max(right, out.mX);
        bottom = i == 0 ? out.mY : std::max(bottom, out.mY);
    }
    constexpr float kMargin = 2.0f;
    // Edges are rounded outwards after the margin and the size is taken from the rounded edges:
    // 10.4 to 20.2 becomes 8 to 23, a width of 15.
    left = std::floor(left - kMargin);
    top = std::floor(top - kMargin);
    right = std::ceil(right + kMargin);
    bottom = std::ceil(bottom + kMargin);
    return Lyra::Rect(saturating_int(left), saturating_int(top), saturating_int(right - left),
                      saturating_int(bottom - top));
}

// The copy starts at time zero, neither playing nor stopped, so it draws nothing until it is
// played or stopped.
std::unique_ptr<AnimationSpot> AnimationSpot::clone() const {
    auto copy = std::make_unique<AnimationSpot>();
    if (m->image != nullptr) {
        copy->set_animation(m->image);
        copy->set_play_time(play_time());
    }
    copy->m->looped = m->looped;
    if (m->additive) copy->set_additive();
    copy->m->rotation = m->rotation;
    copy->m->scale = m->scale;
    copy->m->color.mAlpha = m->color.mAlpha;
    copy->m->hide_when_stopped = m->hide_when_stopped;
    copy->m->direction = m->direction;
    // Comes after set_animation(), which sets the dimensions to the frame size, so that the
    // original's own dimensions win.
    copy->set_dimensions(dimensions());
    copy->set_position_float(position_float());
    return copy;
}

void AnimationSpot::draw(Lyra::Graphics* graphics) {
    if (!is_visible() || m->image == nullptr) return;
    // Tests the playing flag itself, not is_playing(), so a paused spot stays on screen.
    if (!(m->playing || (m->stopped && !m->hide_when_stopped))) return;
    const int saved_mode = graphics->GetDrawMode();
    if (m->additive) graphics->SetDrawMode(1);
    const bool tinted = !(m->color == Lyra::Color(255, 255, 255, 255));
    // Colour and tinting belong to the graphics object that later drawing shares, so they are
    // saved here and put back at the end.
    const Lyra::Color saved_color = graphics->GetColor();
    const bool saved_tint = graphics->GetTintImages();
    if (tinted) {
        graphics->SetColor(m->color);
        graphics->SetTintImages(true);
    }
    const bool transformed =
        m->rotation != 0.0f || m->scale != 1.0f || m->fraction_x != 0.0f || m->fraction_y != 0.0f;
    // Only the accelerated path shows rotation and fractions of a pixel. Without it the frame is
    // drawn upright at whole pixels, with the scale still applied.
    if (transformed && is_accelerated()) {
        graphics->DrawImageTransformF(m->image, transform(), m->source, 0.0f, 0.0f);
    } else if (m->source.mWidth > 0 && m->source.mHeight > 0) {
        const math::Point2<int> at = frame_position();
        if (m->scale == 1.0f) {
            graphics->DrawImageFlipped(m->image, at.x, at.y, m->source, m->mirrored);
        } else {
            const float width = static_cast<float>(m->source.mWidth);
            const float height = static_cast<float>(m->source.mHeight);
            // Keeps the scaled frame centred: a source 40 wide at x 100 with scale 0.5 moves in by
            // 10 and is 20 wide, so it spans 110 to 130 around the same centre, 120.
            const Lyra::Rect dest(clamped_sum(at.x, saturating_int(width * (1.0f - m->scale) / 2.0f + 0.5f)),
                                  clamped_sum(at.y, saturating_int(height * (1.0f - m->scale) / 2.0f + 0.5f)),
                                  saturating_int(width * m->scale + 0.5f), saturating_int(height * m->scale + 0.5f));
            // A scale of zero or below gives an empty target, and nothing is drawn.
            if (dest.mWidth > 0 && dest.mHeight > 0) graphics->DrawImageFlipped(m->image, dest, m->source, m->mirrored);
        }
    }
    if (m->additive) graphics->SetDrawMode(saved_mode);
    if (tinted) {
        graphics->SetColor(saved_color);
        graphics->SetTintImages(saved_tint);
    }
}

}  // namespace tolva::lyra
