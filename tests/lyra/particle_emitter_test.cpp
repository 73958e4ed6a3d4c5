// Particle emitters: the settings record and its file checks, stepping at a fixed rate, life times,
// moving, and drawing into a memory image.
#include "lyra/particle_emitter.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "test_support/temp_home.hpp"

namespace {

using tolva::lyra::decode_emitter_info;
using tolva::lyra::encode_emitter_info;
using tolva::lyra::ParticleEmitter;
using tolva::lyra::ParticleEmitterInfo;

// A still red spark: 100 a second, each living one second, no speed or acceleration.
ParticleEmitterInfo red_spark() {
    // Fields not set here keep the record's defaults. The tests change single fields of this
    // record, so its values are part of their arithmetic.
    ParticleEmitterInfo info;
    info.emission = 100;
    // A negative life time makes the emitter endless: after fire() its age is kEndless and does
    // not count up.
    info.lifetime = -1.0f;
    // Equal bounds take the chance out of the life time, so the number of living particles can be
    // worked out exactly.
    info.life_min = 1.0f;
    info.life_max = 1.0f;
    info.size_start = info.size_end = 1.0f;
    // Start and end colour are the same, so the tint does not depend on a particle's age. The
    // drawing test needs this to demand pure red.
    info.color_start = {1.0f, 0.0f, 0.0f, 1.0f};
    info.color_end = {1.0f, 0.0f, 0.0f, 1.0f};
    return info;
}

// Takes the content as a std::string because the records hold zero bytes, which a plain C string
// would end at. An existing file of that name is written anew.
std::string file_in_home(const std::string& name, const std::string& bytes) {
    const auto path = test_support::current_home().root() / name;
    test_support::write_file(path, bytes);
    return path.string();
}

TEST(ParticleSettings, RecordSurvivesItsBytesAndTheSkinFormDividesSpeedsBy100) {
    ParticleEmitterInfo info = red_spark();
    info.speed_min = 250.0f;
    info.speed_max = 300.0f;
    info.gravity_max = 50.0f;
    info.tangential_accel_min = -100.0f;
    info.relative = true;
    info.alpha_variation = 0.5f;
    const std::string bytes = encode_emitter_info(info);
    // The record has a fixed size; the test of short files cuts a single byte from it to get 127.
    ASSERT_EQ(bytes.size(), 128u);
    // 100 is 0x64 and sits in the lowest byte. The length 4 is given because the literal holds
    // zero bytes and would otherwise end after the first character.
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x64\0\0\0", 4)) << "emission, little-endian";
    EXPECT_EQ(bytes[28], '\1');

    const auto read = decode_emitter_info(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), nullptr);
    ASSERT_TRUE(read);
    // Encoding the decoded record again and comparing the bytes covers the whole record at once,
    // so a field that is read from the wrong place shows up without a check of its own.
    EXPECT_EQ(encode_emitter_info(*read), bytes);

    // Loading in the skin's form turns 250 into 2.5, 50 into 0.5 and -100 into -1, while the life
    // time stays 1. The emitter built from the same file below keeps 250, so the two ways of
    // loading must not be exchanged.
    const ParticleEmitterInfo skin = tolva::lyra::load_emitter_info(file_in_home("spark.psi", bytes));
    EXPECT_FLOAT_EQ(skin.speed_min, 2.5f);
    EXPECT_FLOAT_EQ(skin.gravity_max, 0.5f);
    EXPECT_FLOAT_EQ(skin.tangential_accel_min, -1.0f);
    EXPECT_FLOAT_EQ(skin.life_max, 1.0f) << "only speeds and accelerations are scaled";
    ParticleEmitter raw(file_in_home("spark.psi", bytes), nullptr, 100.0f);
    EXPECT_FLOAT_EQ(raw.info().speed_min, 250.0f) << "the emitter's own constructor reads raw";
}

TEST(ParticleSettings, ShortOrDamagedFilesAreRefusedByName) {
    std::string nan_record = encode_emitter_info(red_spark());
    // Puts the bytes of 0x7FC00000, a NaN, lowest byte first over one of the record's floats. The
    // size stays 128, so the refusal must come from the check of the value.
    nan_record.replace(32, 4, std::string("\0\0\xC0\x7F", 4));
    std::string negative_emission = encode_emitter_info(red_spark());
    // Four bytes of 0xFF over the emission at offset 4 read as -1 when taken as a signed number.
    negative_emission.replace(4, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"short.psi", encode_emitter_info(red_spark()).substr(0, 127), "cut short"},
        {"empty.psi", "", "cut short"},
        {"nan.psi", nan_record, "not a finite number"},
        {"negative.psi", negative_emission, "emission is negative"},
        {"huge.psi", std::string(1 << 20, '\0'), "too large"},
    };
    // The error must hold both the path and the reason, so that a log line tells which file to
    // look at and what is wrong with it.
    for (const auto& c : cases) {
        const std::string path = file_in_home(c.name, c.bytes);
        std::string error;
        EXPECT_FALSE(tolva::lyra::read_emitter_file(path, &error)) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;

        // An emitter made from a refused file can still be fired and updated; it just gives no
        // particles. Callers therefore need no separate path for a bad file.
        ParticleEmitter emitter(path, nullptr, 100.0f);
        emitter.fire();
        emitter.update(0.5f);
        EXPECT_EQ(emitter.alive_count(), 0) << c.name;
        // The loader has no error result, and for a refused file it returns a record whose first
        // colour component is 0, not the 1 that red_spark wrote.
        EXPECT_FLOAT_EQ(tolva::lyra::load_emitter_info(path).color_start[0], 0.0f);
    }
    std::string error;
    EXPECT_FALSE(tolva::lyra::read_emitter_file("no/such.psi", &error));
    EXPECT_NE(error.find("no/such.psi"), std::string::npos);
}

// At 100 particles a second and a step of 0.01 s, each step owes exactly one particle. They live
// for one second, so none dies during the five steps and the count equals the step number.
TEST(ParticleEmitterSteps, OneParticlePerStepAtEmissionEqualToTheStepRate) {
    ParticleEmitter emitter(red_spark(), 100.0f);
    EXPECT_EQ(emitter.age(), ParticleEmitter::kStopped);
    emitter.fire();
    EXPECT_EQ(emitter.age(), ParticleEmitter::kEndless);
    for (int step = 1; step <= 5; ++step) {
        emitter.update(0.01f);
        EXPECT_EQ(emitter.alive_count(), step);
    }
}

TEST(ParticleEmitterSteps, LongUpdatesMakeOneStepAndKeepTheRemainder) {
    ParticleEmitter emitter(red_spark(), 100.0f);
    emitter.fire();
    // 0.035 s holds three whole steps of 0.01 s, but only one is made and 0.005 s is carried over.
    // The next update brings that to 0.009, still too little, and the last one to 0.0105, which
    // gives the second particle.
    emitter.update(0.035f);
    EXPECT_EQ(emitter.alive_count(), 1) << "one step, the rest of the time dropped";
    emitter.update(0.004f);
    EXPECT_EQ(emitter.alive_count(), 1) << "0.005 + 0.004 is still under a step";
    emitter.update(0.0015f);
    EXPECT_EQ(emitter.alive_count(), 2);
}

TEST(ParticleEmitterSteps, LimitedLifetimeStopsEmittingAndParticlesPlayOut) {
    ParticleEmitterInfo info = red_spark();
    info.lifetime = 0.2f;
    info.life_min = info.life_max = 0.1f;
    ParticleEmitter emitter(info, 0.0f);  // every update is one step
    emitter.fire();
    EXPECT_FLOAT_EQ(emitter.age(), 0.0f);
    // 15 updates of 0.01 s bring the age to about 0.15 s, below the limit of 0.2 s, so the emitter
    // is still at work. Six more reach 0.21 s; the one beyond 20 leaves room for rounding in the
    // sum.
    for (int i = 0; i < 15; ++i) emitter.update(0.01f);
    EXPECT_GT(emitter.alive_count(), 0);
    for (int i = 0; i < 6; ++i) emitter.update(0.01f);
    EXPECT_EQ(emitter.age(), ParticleEmitter::kStopped);
    const int left = emitter.alive_count();
    EXPECT_GT(left, 0) << "particles outlive the emitter";
    // 0.12 s is longer than the 0.1 s each particle lives, so even those made just before the
    // emitter stopped are gone.
    for (int i = 0; i < 12; ++i) emitter.update(0.01f);
    EXPECT_EQ(emitter.alive_count(), 0);
}

TEST(ParticleEmitterSteps, MovingWithParticlesShiftsEveryOne) {
    ParticleEmitterInfo info = red_spark();
    // Unequal speeds and a wide spread put the particles at different places, so the test shows
    // that each keeps its own position relative to the others.
    info.speed_min = 1.0f;
    info.speed_max = 2.0f;
    info.spread = 6.0f;
    ParticleEmitter emitter(info, 100.0f);
    emitter.fire_at(10.0f, 20.0f);
    for (int i = 0; i < 4; ++i) emitter.update(0.01f);
    ASSERT_EQ(emitter.alive_count(), 4);
    // The positions are copied as values before the move, because move_to changes the particles in
    // place.
    std::vector<std::pair<float, float>> before;
    for (int i = 0; i < 4; ++i) before.emplace_back(emitter.particle(i).x, emitter.particle(i).y);
    // Going from (10, 20) to (15, 10) is a shift of +5 and -10, and the true carries the living
    // particles along with the emitter.
    emitter.move_to(15.0f, 10.0f, true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(emitter.particle(i).x, before[i].first + 5.0f);
        EXPECT_FLOAT_EQ(emitter.particle(i).y, before[i].second - 10.0f);
    }
    // With true the living particles go at once instead of playing out, and the bounding box
    // becomes empty with them.
    emitter.stop(true);
    EXPECT_EQ(emitter.alive_count(), 0);
    EXPECT_TRUE(emitter.bounding_box().empty);
}

TEST(ParticleEmitterSteps, SharedGeneratorFollowsItsFormula) {
    tolva::lyra::seed_emitter_random(1);
    // The state is multiplied and added to in 32 unsigned bits, where overflow wraps by
    // definition. Seed 1 gives 2745024, whose upper 16 bits are 41, so the float drawn from 0 to 2
    // is 41 / 65535 * 2, about 0.00125.
    const std::uint32_t s1 = 1u * 214013u + 2531011u;
    EXPECT_FLOAT_EQ(tolva::lyra::emitter_random_float(0.0f, 2.0f), static_cast<float>(s1 >> 16) / 65535.0f * 2.0f);
    // The integer draw goes on from the state the float draw left, so the order of the two calls
    // matters. Both ends count: 3 to 7 is five values, hence the remainder by 5.
    const std::uint32_t s2 = s1 * 214013u + 2531011u;
    EXPECT_EQ(tolva::lyra::emitter_random_int(3, 7), static_cast<int>(3 + ((s2 >> 15) ^ s2) % 5));
}

// The parameter is the seed of the shared generator.
class ParticleEmitterDraw : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ParticleEmitterDraw, ParticlesDrawTintedIntoAMemoryImage) {
    Lyra::MemoryImage dest(nullptr);
    dest.Create(64, 64);
    // Every pixel must start at 0, since the loop at the end takes a pixel that is not 0 as one
    // the emitter has drawn.
    dest.Clear();
    Lyra::MemoryImage spark(nullptr);
    spark.Create(4, 4);
    std::uint32_t* bits = spark.GetBits();
    // White pixels take on the tint unchanged, so what lands in the target is the particle's own
    // colour. The image is told afterwards, because its pixels were written directly through the
    // pointer.
    for (int i = 0; i < 16; ++i) bits[i] = 0xFFFFFFFFu;
    spark.OnPixelsChanged();

    ParticleEmitterInfo info = red_spark();
    info.image = &spark;
    // Seeded before the emitter is made and fired, so that the draws for the particles start from
    // a known state.
    tolva::lyra::seed_emitter_random(GetParam());
    ParticleEmitter emitter(info, 100.0f);
    emitter.set_track_bounding_box(true);
    emitter.fire_at(32.0f, 32.0f);
    for (int i = 0; i < 3; ++i) emitter.update(0.01f);
    ASSERT_EQ(emitter.alive_count(), 3);
    const auto& box = emitter.bounding_box();
    ASSERT_FALSE(box.empty);
    // The sparks have no speed, so the box stays within 2 units of the firing point at 32. It
    // covers the particles' places and not the 4 x 4 picture, which is why the pixel check further
    // down allows 6.
    EXPECT_GE(box.left, 30.0f);
    EXPECT_LE(box.right, 34.0f);
    EXPECT_GE(box.top, 30.0f);
    EXPECT_LE(box.bottom, 34.0f);

    Lyra::Graphics g(&dest);
    // An unusual colour, so that a context left with the emitter's tint or with a default would be
    // noticed.
    g.SetColor(Lyra::Color(1, 2, 3, 4));
    emitter.draw(&g);
    EXPECT_EQ(g.GetColor().mRed, 1) << "the context's colour comes back";
    EXPECT_FALSE(g.GetTintImages());

    const std::uint32_t* out = dest.GetBits();
    int red = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t p = out[y * 64 + x];
            if (p == 0) continue;
            EXPECT_TRUE(x >= 26 && x <= 38 && y >= 26 && y <= 38) << "pixel at " << x << "," << y;
            // The mask covers green and blue. A white spark drawn without the tint would leave
            // bits there.
            EXPECT_EQ(p & 0x00FFFF, 0u) << "tinted red";
            if ((p >> 16 & 0xFF) > 0) ++red;
        }
    }
    // A spark at a fractional place covers at least its 3 x 3 middle fully.
    EXPECT_GE(red, 9) << "at least one whole spark";
}

// The spawn jitter decides the fractional places; a few seeds cover different ones.
INSTANTIATE_TEST_SUITE_P(Seeds, ParticleEmitterDraw, ::testing::Values(1u, 7u, 12345u, 0xDEADBEEFu));

}  // namespace
