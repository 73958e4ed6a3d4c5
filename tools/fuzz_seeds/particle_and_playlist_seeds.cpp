// Seeds of the emitter settings and playlist readers: emitter records written by the emitter's own
// record writer (a still spark, a relative smoke trail, a short-lived burst), and playlists with
// each line ending the game meets.
#include "lyra/particle_emitter_info.hpp"
#include "seeds.hpp"

namespace {

tolva::lyra::ParticleEmitterInfo spark() {
    tolva::lyra::ParticleEmitterInfo info;
    info.emission = 100;
    info.lifetime = -1.0f;
    info.life_min = 0.5f;
    info.life_max = 1.0f;
    info.spread = 6.28f;
    info.speed_min = 100.0f;
    info.speed_max = 250.0f;
    info.gravity_min = info.gravity_max = 20.0f;
    info.size_start = 1.0f;
    info.size_end = 0.2f;
    info.size_variation = 0.5f;
    info.spin_start = 1.0f;
    info.spin_end = 3.0f;
    info.color_start = {1.0f, 0.9f, 0.3f, 1.0f};
    info.color_end = {1.0f, 0.2f, 0.0f, 0.0f};
    info.color_variation = 0.3f;
    info.alpha_variation = 0.2f;
    return info;
}

}  // namespace

ZARVOK_SEEDS(particle_settings) {
    tolva::lyra::ParticleEmitterInfo info = spark();
    seeds.add("spark.psi", tolva::lyra::encode_emitter_info(info));
    info.relative = true;
    info.direction = 3.14f;
    info.spread = 0.4f;
    info.radial_accel_min = -50.0f;
    info.radial_accel_max = 50.0f;
    info.tangential_accel_min = 10.0f;
    info.tangential_accel_max = 80.0f;
    seeds.add("smoke-trail.psi", tolva::lyra::encode_emitter_info(info));
    info = spark();
    info.emission = 5000;
    info.lifetime = 0.1f;
    info.life_min = info.life_max = 0.05f;
    seeds.add("burst.psi", tolva::lyra::encode_emitter_info(info));
}

ZARVOK_SEEDS(playlist) {
    seeds.add("crlf.txt", "music/menu.ogg\r\nmusic/level1.ogg\r\nmusic/level2.ogg\r\n");
    seeds.add("lf-blank-lines.txt", "music/menu.ogg\n\n\nmusic/boss.mod\n");
    seeds.add("cr-no-final-end.txt", "music/a.ogg\rmusic/b.ogg");
}
