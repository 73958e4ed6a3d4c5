// Texture animations and the two texture controllers: frame choice, texture matrix, and records.
#include "a3d/texture_animation.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "a3d/animation.hpp"
#include "a3d/stream_checks.hpp"
#include "base/objects/ptr_io.hpp"

namespace tolva::lyra::a3d {

using a3d_io::read_finite;

namespace {

// A frame number from a fractional position, clamped into 0 .. count - 1 before it becomes an int
// (a zero period or a far time would otherwise overflow the conversion).
int clamp_frame(double position, int count) {
    // Written as a negation so that NaN, which fails every comparison, also ends on the last
    // frame. With a count of 4, position 4.0 and NaN both give 3.
    if (!(position < static_cast<double>(count))) return count - 1;
    if (position < 0.0) return 0;
    return static_cast<int>(position);
}

// Where update_range() starts its search for the earliest channel start; a channel that starts
// later than this does not raise the result.
constexpr float kTextureRangeStart = 100000.0f;

}  // namespace

int TextureSequence::frame_index(float t) const {
    // Covers zero and negative counts as well, so clamp_frame() always gets a count of at least 2.
    // With start 1, period 0.5 and enough frames, time 2.25 lies 2.5 periods in and shows frame 2.
    if (count <= 1) return 0;
    return clamp_frame(std::trunc(static_cast<double>(t - start) / static_cast<double>(period)), count);
}

void TextureSequence::save(io::OStream& s) const {
    s.write_i32(0);
    s.write_f32(period);
    s.write_f32(start);
    s.write_i32(count);
}

// The fields come in the order save() writes them; changing one means changing the other.
void TextureSequence::load(io::IStream& s) {
    a3d_io::read_i32(s);  // version, not interpreted
    period = read_finite(s, "Texture sequence period");
    start = read_finite(s, "Texture sequence start");
    count = a3d_io::read_i32(s);
}

// The key's value is itself the texture index, held to the list: with a count of 3, a key of 5
// shows texture 2.
int TextureSwitcher::frame_index(float t) const {
    if (keys.keys.empty()) return 0;
    const int i = keys.value(t);
    if (i >= count) return count - 1;
    if (i < 0) return 0;
    return i;
}

// The range ends at the time just given, whatever keys are there already, so keys are to be added
// in rising time for the range to cover them all.
void TextureSwitcher::add_key(float time, int index) {
    keys.keys.insert({index, time});
    keys.range_start = keys.keys.keys().front().time;
    keys.range_end = time;
}

// The names and the duration stay as they are.
void TextureSwitcher::clear() {
    keys.keys.clear();
    count = 0;
    keys.range_start = 0.0f;
    keys.range_end = 0.0f;
}

void TextureSwitcher::save(io::OStream& s) const {
    s.write_u8(0);
    s.write_f32(duration);
    s.write_u32(static_cast<io::u32>(names.size()));
    for (const std::string& name : names) s.write_string(name);
    keys.save(s);
}

void TextureSwitcher::load(io::IStream& s) {
    a3d_io::read_u8(s);  // version, not interpreted
    duration = read_finite(s, "Texture switcher duration");
    // save() writes a plain count, but the escaped form is accepted here too. Each name is taken
    // as at least 4 bytes when the count is checked against the data left.
    const std::uint32_t n = a3d_io::read_count(s, 4, true, "Texture name");
    names.clear();
    for (std::uint32_t i = 0; i < n && s.ok(); ++i) {
        std::string name;
        s.read_string(name);
        names.push_back(std::move(name));
    }
    keys.load(s);
}

// --- TextureAnimationController -----------------------------------------------------------------

void TextureAnimationController::update(float t) {
    if (!enabled || !animation) return;
    const int index = animation->frame_index(local_time(t));
    // Anything controlled that is not a Material is left alone.
    if (auto* material = dynamic_cast<Material*>(controlled)) material->set_texture_index(index);
}

void TextureAnimationController::save(io::OStream& s) const {
    g::Controller::save(s);
    io::operator<<(s, animation);
}

void TextureAnimationController::load(io::IStream& s) {
    g::Controller::load(s);
    io::operator>>(s, animation);
    if (!s.ok()) return;
    if (!animation) {
        a3d_io::refuse(s, "A texture animation controller has no texture animation.");
        return;
    }
    // The range follows the animation, not the record: a sequence of 10 textures at 0.1 seconds
    // starting at 2 runs from 2 to 3.
    range_begin = animation->start_time();
    range_end = animation->end_time();
}

// --- TextureTransformationController ------------------------------------------------------------

TextureTransformationController::TextureTransformationController() = default;

math::Matrix4 TextureTransformationController::evaluate(float local) const {
    float v[kChannels];
    for (int c = 0; c < kChannels; ++c) v[c] = channels[c].keys.empty() ? defaults[c] : channels[c].value(local);
    math::Matrix4 m = math::Matrix4::identity();
    // Row 2 holds the shift of the row vector (u, v, 1). Turning and scaling come after it and so
    // act on the shift too, which makes the texture's centre their fixed point; the closing 0.5
    // moves the centre back. With a U scale of 2 and nothing else, the shift goes from -0.5 to -1
    // to -0.5, and u = 0.75 lands on 1.
    m.m[2][0] = -v[kUOffset] - 0.5f;
    m.m[2][1] = -v[kVOffset] - 0.5f;
    if (v[kRotation] != 0.0f) m.rotate_z(std::cos(-v[kRotation]), std::sin(-v[kRotation]));
    if (v[kUScale] != 1.0f || v[kVScale] != 1.0f) m.scale(math::Vector4(v[kUScale], v[kVScale], 1.0f, 1.0f));
    m.m[2][0] += 0.5f;
    m.m[2][1] += 0.5f;
    return m;
}

void TextureTransformationController::update(float t) {
    if (!enabled) return;
    matrix = evaluate(local_time(t));
    if (auto* material = dynamic_cast<Material*>(controlled)) material->set_texture_matrix(matrix);
}

// Takes the span from the earliest channel start to the latest channel end. The end is searched
// from 0, so it is never negative. To be called again after a channel's range changes.
void TextureTransformationController::update_range() {
    float begin = kTextureRangeStart;
    float end = 0.0f;
    for (const g::FloatInterpolator& channel : channels) {
        begin = std::min(begin, channel.range_start);
        end = std::max(end, channel.range_end);
    }
    key_range_begin = begin;
    key_range_end = end;
    range_begin = begin;
    range_end = end;
}

void TextureTransformationController::save(io::OStream& s) const {
    g::Controller::save(s);
    for (const g::FloatInterpolator& channel : channels) channel.save(s);
    for (float d : defaults) s.write_f32(d);
}

void TextureTransformationController::load(io::IStream& s) {
    g::Controller::load(s);
    for (g::FloatInterpolator& channel : channels) {
        if (s.ok()) channel.load(s);
    }
    for (float& d : defaults) d = read_finite(s, "Texture channel default");
    if (s.ok()) update_range();
}

}  // namespace tolva::lyra::a3d
