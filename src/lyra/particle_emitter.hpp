// A particle emitter: up to 500 copies of one image sprayed from a point, each with its own life,
// speed, gravity, radial and tangential acceleration, growth, spin and colour fade, stepped at a
// fixed rate and drawn through a Lyra::Graphics. A plain value: it never allocates.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lyra/particle_emitter_info.hpp"

namespace Lyra {
class Graphics;
}

namespace tolva::lyra {

struct Particle {
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float gravity = 0.0f;
    float radial_accel = 0.0f;
    float tangential_accel = 0.0f;
    float spin = 0.0f;
    float spin_change = 0.0f;
    float size = 0.0f;
    float size_change = 0.0f;
    std::array<float, 4> color{};
    std::array<float, 4> color_change{};
    float age = 0.0f;
    float life = 0.0f;
};

struct ParticleBox {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    bool empty = true;

    void clear() { *this = ParticleBox(); }
    void extend(float x, float y);
    bool contains(float x, float y) const { return !empty && left <= x && x < right && top <= y && y < bottom; }
    bool overlaps(const ParticleBox& other) const;
};

// The emitters' shared generator, seeded from the clock by the first emitter made.
float emitter_random_float(float a, float b);
int emitter_random_int(int a, int b);
void seed_emitter_random(std::uint32_t seed);

class ParticleEmitter {
public:
    static constexpr int kMaxParticles = 500;
    static constexpr float kStopped = -2.0f;
    static constexpr float kEndless = -1.0f;

    // The settings read raw from an emitter file (speeds as stored); a file that cannot be used is
    // logged and leaves an all-zero, stopped emitter.
    ParticleEmitter(const std::string& path, Lyra::Image* image, float steps_per_second);
    ParticleEmitter(const ParticleEmitterInfo& info, float steps_per_second);
    // Copies everything but the additive flag, which a copy starts without.
    ParticleEmitter(const ParticleEmitter& other);
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    const ParticleEmitterInfo& info() const { return info_; }
    void set_info(const ParticleEmitterInfo& info) { info_ = info; }
    void set_additive(bool additive) { additive_ = additive; }
    bool additive() const { return additive_; }
    void set_draw_offset(float x, float y) { offset_x_ = x, offset_y_ = y; }
    void set_track_bounding_box(bool on) { track_box_ = on; }
    const ParticleBox& bounding_box() const { return box_; }

    void fire();
    void fire_at(float x, float y);
    void stop(bool kill_particles);
    void move_to(float x, float y, bool move_particles);
    void update(float dt);
    void draw(Lyra::Graphics* g) const;

    float age() const { return age_; }
    int alive_count() const { return alive_; }
    const Particle& particle(int index) const { return particles_[static_cast<std::size_t>(index)]; }
    float x() const { return x_; }
    float y() const { return y_; }

private:
    void reset(float steps_per_second);
    void step(float t);
    void spawn(Particle& p);

    ParticleEmitterInfo info_;
    bool additive_ = false;
    float step_period_ = 0.0f;
    float step_residue_ = 0.0f;
    float age_ = kStopped;
    float emission_residue_ = 0.0f;
    float prev_x_ = 0.0f, prev_y_ = 0.0f;
    float x_ = 0.0f, y_ = 0.0f;
    float offset_x_ = 0.0f, offset_y_ = 0.0f;
    int alive_ = 0;
    ParticleBox box_;
    bool track_box_ = false;
    std::array<Particle, kMaxParticles> particles_{};
};

}  // namespace tolva::lyra
