// links: zarvok_lyra
// An emitter settings file read as the skin and the emitter read it, then the emitter it makes
// fired, stepped and drawn into a small memory image.
#include <string>

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/particle_emitter.hpp"
#include "support/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("effects/spark.psi", data, size);
    std::string error;
    const auto info = tolva::lyra::read_emitter_file(path, &error);
    if (info.has_value() != error.empty()) zarvok_fuzz::fail("an emitter file's result and its error disagree");
    if (!info) return 0;
    const std::string again = tolva::lyra::encode_emitter_info(*info);
    // Bytes 4 to 27 and 32 to 127 must come back unchanged; 0 to 3 and 28 to 31 are left out of
    // the comparison. The reads reach data[127], so they count on the reader having accepted at
    // least 128 bytes.
    if (again.size() != 128 || again.compare(4, 24, zarvok_fuzz::as_text(data + 4, 24)) != 0 ||
        again.compare(32, 96, zarvok_fuzz::as_text(data + 32, 96)) != 0) {
        zarvok_fuzz::fail("an emitter record does not survive its own bytes");
    }

    // Both images outlive the run, so the width test below fills them once and later inputs reuse
    // them; the target keeps what earlier runs drew.
    static Lyra::MemoryImage spark(nullptr);
    static Lyra::MemoryImage target(nullptr);
    if (spark.GetWidth() == 0) {
        spark.Create(3, 3);
        std::uint32_t* bits = spark.GetBits();
        for (int i = 0; i < 9; ++i) bits[i] = 0xFFFFFFFFu;
        spark.OnPixelsChanged();
        target.Create(32, 32);
    }
    tolva::lyra::ParticleEmitter emitter(path, &spark, 100.0f);
    emitter.set_track_bounding_box(true);
    emitter.fire_at(16.0f, 16.0f);
    Lyra::Graphics g(&target);
    for (int i = 0; i < 20; ++i) {
        emitter.update(0.01f);
        if (emitter.alive_count() < 0 || emitter.alive_count() > tolva::lyra::ParticleEmitter::kMaxParticles)
            zarvok_fuzz::fail("alive count out of range");
        // Of the 20 steps, 4, 9, 14 and 19 move and draw: x becomes 14, 19, 24 and 29, inside the
        // 32-pixel target, and the last argument is true only at 9 and 19.
        if (i % 5 == 4) {
            emitter.move_to(10.0f + static_cast<float>(i), 12.0f, i % 10 == 9);
            emitter.draw(&g);
        }
    }
    return 0;
}
