// Stepping and drawing the particles. Numbers that left any sensible range (a settings record of
// extreme values can make them) are never handed to the drawing code, whose pixel arithmetic is
// integer.
#include "lyra/particle_emitter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "engine/support/transform2d.hpp"
#include "lyra/raise.hpp"
#include "platform/clock.hpp"

namespace tolva::lyra {
namespace {

// Moves, ages, spawns and draws particles kept in a fixed array whose first alive_ slots are the
// live ones. update() gathers elapsed time and runs step(), which moves the old particles first
// and then has spawn() fill free slots while the age is not kStopped. draw() reads the same slots
// and changes none of them. The random values come from one generator shared by all emitters, so
// the order of the draws decides what a given seed produces.
std::uint32_t g_random_state = 0;
bool g_random_seeded = false;

constexpr float kPi = 3.14159265358979f;
// Beyond this a particle is far off any screen; its numbers are not drawn.
constexpr float kDrawableRange = 1.0e6f;

void seed_once() {
    if (!g_random_seeded) seed_emitter_random(platform::clock().now_ms());
}

std::uint32_t next_state() {
    g_random_state = g_random_state * 214013u + 2531011u;
    return g_random_state;
}

// The fast inverse square root the emitter's look was tuned with.
float fast_inverse_sqrt(float x) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    // Shifting the float's bits halves its exponent and the subtraction negates it, which gives a
    // first guess that one Newton-like step refines. The input must be positive; step() skips a
    // zero length.
    bits = 0x5F3759DFu - (bits >> 1);
    float y = 0.0f;
    std::memcpy(&y, &bits, sizeof y);
    return y * (1.5f - 0.4999f * x * y * y);
}

int channel_byte(float value) {
    // A channel drifts a little past its end value with the last step; it is kept in its byte.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return static_cast<int>(value * 255.0f);
}

bool drawable(float v) { return std::isfinite(v) && std::fabs(v) < kDrawableRange; }

}  // namespace

void seed_emitter_random(std::uint32_t seed) {
    g_random_state = seed;
    g_random_seeded = true;
}

float emitter_random_float(float a, float b) {
    const std::uint32_t s = next_state();
    return a + static_cast<float>(s >> 16) * (1.0f / 65535.0f) * (b - a);
}

int emitter_random_int(int a, int b) {
    const std::uint32_t s = next_state();
    // Both ends count, so 3 and 5 give a span of 3 and results 3, 4 or 5. Over the full int range
    // the span wraps to 0, and the mixed bits are then used whole, because a remainder by 0 is
    // undefined.
    const std::uint32_t span = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a) + 1u;
    const std::uint32_t mixed = (s >> 15) ^ s;
    return static_cast<int>(static_cast<std::uint32_t>(a) + (span == 0 ? mixed : mixed % span));
}

// The first point replaces the zeros, which would otherwise pull the origin into the box.
void ParticleBox::extend(float x, float y) {
    if (empty) {
        left = right = x;
        top = bottom = y;
        empty = false;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
}

// Compares twice the distance of the centres with the sum of the widths, then the same for
// heights. Extents 0..10 and 8..20 give 18 < 22 and overlap; 0..10 and 10..20 give 20 < 20, so
// touching edges do not count.
bool ParticleBox::overlaps(const ParticleBox& other) const {
    return std::fabs(left + right - other.left - other.right) < (right - left) + (other.right - other.left) &&
           std::fabs(top + bottom - other.top - other.bottom) < (bottom - top) + (other.bottom - other.top);
}

ParticleEmitter::ParticleEmitter(const std::string& path, Lyra::Image* image, float steps_per_second) {
    std::string error;
    if (std::optional<ParticleEmitterInfo> read = read_emitter_file(path, &error)) {
        info_ = *read;
    } else {
        log_error_(error);
    }
    info_.image = image;
    reset(steps_per_second);
}

ParticleEmitter::ParticleEmitter(const ParticleEmitterInfo& info, float steps_per_second) : info_(info) {
    reset(steps_per_second);
}

ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : info_(other.info_), additive_(false), step_period_(other.step_period_), step_residue_(other.step_residue_),
      age_(other.age_), emission_residue_(other.emission_residue_), prev_x_(other.prev_x_), prev_y_(other.prev_y_),
      x_(other.x_), y_(other.y_), offset_x_(other.offset_x_), offset_y_(other.offset_y_), alive_(other.alive_),
      box_(other.box_), track_box_(other.track_box_), particles_(other.particles_) {}

void ParticleEmitter::reset(float steps_per_second) {
    // 50 steps per second give a period of 0.02; a rate of 0 gives 0, which update() takes as one
    // step of the whole dt per call.
    step_period_ = steps_per_second != 0.0f ? 1.0f / steps_per_second : 0.0f;
    seed_once();
}

void ParticleEmitter::fire() {
    // An endless age of -1 stays put because step() only advances ages from 0 up. Particles of an
    // earlier firing are kept and fly on.
    age_ = info_.lifetime == kEndless ? kEndless : 0.0f;
    step_residue_ = 0.0f;
}

void ParticleEmitter::stop(bool kill_particles) {
    age_ = kStopped;
    if (kill_particles) {
        alive_ = 0;
        box_.clear();
    }
}

// Stopping first makes move_to() set the previous position to the new one as well; with a running
// age the first particles would be scattered between the old place and the new.
void ParticleEmitter::fire_at(float x, float y) {
    stop(false);
    move_to(x, y, false);
    fire();
}

void ParticleEmitter::move_to(float x, float y, bool move_particles) {
    if (move_particles) {
        const float dx = x - x_;
        const float dy = y - y_;
        for (int i = 0; i < alive_; ++i) {
            particles_[static_cast<std::size_t>(i)].x += dx;
            particles_[static_cast<std::size_t>(i)].y += dy;
        }
        prev_x_ += dx;
        prev_y_ += dy;
    } else if (age_ != kStopped) {
        // A running emitter remembers where it came from, so spawn() can fill the gap: after a
        // move from x 0 to x 10, new particles start about anywhere between.
        prev_x_ = x_;
        prev_y_ = y_;
    } else {
        prev_x_ = x;
        prev_y_ = y;
    }
    x_ = x;
    y_ = y;
}

void ParticleEmitter::update(float dt) {
    if (step_period_ == 0.0f) {
        step(dt);
        return;
    }
    step_residue_ += dt;
    if (step_residue_ >= step_period_) {
        step(step_period_);
        // Time beyond one step per call is dropped, so a stall never bursts particles.
        step_residue_ = std::fmod(step_residue_, step_period_);
    }
}

void ParticleEmitter::step(float t) {
    if (age_ >= 0.0f) {
        age_ += t;
        // Expiry comes before emission, so the step that reaches the lifetime creates nothing.
        if (age_ >= info_.lifetime) age_ = kStopped;
    }
    if (track_box_) box_.clear();

    for (int i = 0; i < alive_;) {
        Particle& p = particles_[static_cast<std::size_t>(i)];
        p.age += t;
        if (p.age >= p.life) {
            // The last live particle fills the gap and i stays, so the moved one is still stepped
            // this time. With 5 alive and slot 1 dead, slot 4 moves to 1 and 4 remain.
            p = particles_[static_cast<std::size_t>(alive_ - 1)];
            --alive_;
            continue;
        }
        float rx = p.x - x_;
        float ry = p.y - y_;
        const float length_squared = rx * rx + ry * ry;
        if (length_squared > 0.0f) {
            const float inverse = fast_inverse_sqrt(length_squared);
            rx *= inverse;
            ry *= inverse;
        }
        // (rx, ry) points away from the emitter and (-ry, rx) is at right angles to it. At (1, 0),
        // a radial 2 and a tangential 3 give the acceleration (2, 3).
        const float ax = rx * p.radial_accel - ry * p.tangential_accel;
        const float ay = ry * p.radial_accel + rx * p.tangential_accel;
        p.vx += ax * t;
        p.vy += ay * t;
        p.vy += p.gravity * t;
        // One whole velocity per step, not scaled by the step's length: the settings were made so.
        p.x += p.vx;
        p.y += p.vy;
        p.spin += p.spin_change * t;
        p.size += p.size_change * t;
        for (std::size_t c = 0; c < 4; ++c) p.color[c] += p.color_change[c] * t;
        if (track_box_) box_.extend(p.x, p.y);
        ++i;
    }

    if (age_ != kStopped) {
        // Fractions carry over: an emission of 30 with steps of 0.05 needs 1.5, makes 1 and keeps
        // 0.5, then makes 2. A non-finite need clears the residue, which would otherwise stay
        // spoilt for good.
        const float needed = static_cast<float>(info_.emission) * t + emission_residue_;
        const float whole = std::floor(needed);
        emission_residue_ = std::isfinite(needed) ? needed - whole : 0.0f;
        // More than the free slots can never be made; the rest is not carried over.
        int created = 0;
        // Compared as floats before the cast, because converting a value outside int's range is
        // undefined; NaN fails both tests and creates none.
        if (whole >= static_cast<float>(kMaxParticles)) {
            created = kMaxParticles;
        } else if (whole > 0.0f) {
            created = static_cast<int>(whole);
        }
        for (int n = 0; n < created && alive_ < kMaxParticles; ++n) {
            spawn(particles_[static_cast<std::size_t>(alive_)]);
            ++alive_;
        }
    }
    prev_x_ = x_;
    prev_y_ = y_;
}

void ParticleEmitter::spawn(Particle& p) {
    const ParticleEmitterInfo& s = info_;
    p.age = 0.0f;
    p.life = emitter_random_float(s.life_min, s.life_max);
    p.x = prev_x_ + (x_ - prev_x_) * emitter_random_float(0.0f, 1.0f);
    p.y = prev_y_ + (y_ - prev_y_) * emitter_random_float(0.0f, 1.0f);
    p.x += emitter_random_float(-2.0f, 2.0f);
    p.y += emitter_random_float(-2.0f, 2.0f);
    // Direction 0 points to negative y, and the spread is centred on it: a spread of 1 varies the
    // angle by up to 0.5 to either side.
    float angle = s.direction - kPi / 2 + emitter_random_float(0.0f, s.spread) - s.spread / 2;
    // atan2 gives the angle back toward the previous position and the added quarter turn cancels
    // the one above, so direction 0 trails behind the movement. Moving right gives pi, which
    // points left.
    if (s.relative) angle += std::atan2(prev_y_ - y_, prev_x_ - x_) + kPi / 2;
    const float speed = emitter_random_float(s.speed_min, s.speed_max);
    p.vx = std::cos(angle) * speed;
    p.vy = std::sin(angle) * speed;
    p.gravity = emitter_random_float(s.gravity_min, s.gravity_max);
    p.radial_accel = emitter_random_float(s.radial_accel_min, s.radial_accel_max);
    p.tangential_accel = emitter_random_float(s.tangential_accel_min, s.tangential_accel_max);
    // The variation is the share of the way to the end value within which a particle may start: 1
    // to 3 with 0.5 starts between 1 and 2. The rate then covers the rest in one life, so a start
    // of 2 and a life of 2 grow by 0.5 per unit of time.
    p.size = emitter_random_float(s.size_start, s.size_start + (s.size_end - s.size_start) * s.size_variation);
    // A particle without life dies at its first step; it needs no rates of change.
    const float per_life = p.life > 0.0f ? 1.0f / p.life : 0.0f;
    p.size_change = (s.size_end - p.size) * per_life;
    p.spin = emitter_random_float(s.spin_start, s.spin_start + (s.spin_end - s.spin_start) * s.spin_variation);
    p.spin_change = (s.spin_end - p.spin) * per_life;
    for (std::size_t c = 0; c < 3; ++c) {
        p.color[c] = emitter_random_float(
            s.color_start[c], s.color_start[c] + (s.color_end[c] - s.color_start[c]) * s.color_variation);
    }
    p.color[3] = emitter_random_float(s.color_start[3],
                                      s.color_start[3] + (s.color_end[3] - s.color_start[3]) * s.alpha_variation);
    for (std::size_t c = 0; c < 4; ++c) p.color_change[c] = (s.color_end[c] - p.color[c]) * per_life;
    if (track_box_) box_.extend(p.x, p.y);
}

void ParticleEmitter::draw(Lyra::Graphics* g) const {
    Lyra::Image* image = info_.image;
    if (g == nullptr || image == nullptr) return;
    const int old_mode = g->GetDrawMode();
    if (additive_ && old_mode == 0) g->SetDrawMode(1);
    if (!additive_ && old_mode == 1) g->SetDrawMode(0);
    const bool old_tint = g->GetTintImages();
    g->SetTintImages(true);
    const Lyra::Color old_color = g->GetColor();
    const bool accelerated = Lyra::gApplication != nullptr && Lyra::gApplication->Is3DAccelerated();
    const float half_width = static_cast<float>(image->GetWidth()) / 2.0f;
    const int centre = image->GetWidth() / 2;

    for (int i = 0; i < alive_; ++i) {
        const Particle& p = particles_[static_cast<std::size_t>(i)];
        const float x = p.x + offset_x_;
        const float y = p.y + offset_y_;
        const float angle = p.spin * p.age;
        if (!drawable(x) || !drawable(y) || !drawable(angle) || !drawable(p.size)) continue;
        g->SetColor(Lyra::Color(channel_byte(p.color[0]), channel_byte(p.color[1]), channel_byte(p.color[2]),
                                channel_byte(p.color[3])));
        if (accelerated) {
            Lyra::Transform2D transform;
            transform.RotateRad(angle);
            transform.Scale(p.size, p.size);
            g->DrawImageTransform(image, transform, x, y);
        } else {
            g->DrawImageRotated(image, x - half_width, y - half_width, angle, static_cast<float>(centre),
                                static_cast<float>(centre), nullptr);
        }
    }
    // The caller's colour, tint and mode come back on this one path; the early return above
    // precedes every change.
    g->SetColor(old_color);
    g->SetTintImages(old_tint);
    g->SetDrawMode(old_mode);
}

}  // namespace tolva::lyra
