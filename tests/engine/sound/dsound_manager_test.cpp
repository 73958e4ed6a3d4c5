// The sound manager playing through the headless sink: WAV, AU and Ogg Vorbis effects give the
// expected samples at the expected volume and pan, pitch follows semitones, 32 instances mix, the
// 32 places are reclaimed as the rules say, and without a device everything answers silently.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/support/debug_trace.hpp"
#include "engine/sound/dsound_manager.hpp"
#include "platform/clock.hpp"
#include "platform/headless/headless_audio.hpp"
#include "sound_fixtures.hpp"

namespace {

using namespace sound_test;
using Lyra::DSoundManager;
using Lyra::SoundInstance;

// Captured audio is interleaved, left sample first, so the even indexes are the left channel: {10,
// 10, 20, 20} gives {10, 20}.
std::vector<std::int16_t> left_channel(const std::vector<std::int16_t>& stereo) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

// Member order matters here. The fake clock is in place before the sink and the manager are built,
// and because members are destroyed in reverse, the manager goes before the sink it points to.
class SoundManagerTest : public GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        // The manager is already constructed when this runs, so the first request for an instance
        // comes five seconds of fake time later, well past the one-second sweep interval.
        mClock.advance_ms(5000);
    }

    platform::FakeClock mClock;
    platform::ScopedClock mUseClock{mClock};
    platform::HeadlessAudio mSink;
    DSoundManager mSounds{&mSink, false};
};

// The curve is not the plain 20 x log10 of the volume: that would give -602 for 0.5 and -2602 for
// 0.05. Between 0.05 and 0.043 the result drops straight to -10000, the value for silence. Volumes
// outside 0 to 1 are clamped, and NaN, which fails every ordered comparison, has to come out
// silent too.
TEST(SoundVolume, VolumesBecomeAttenuations) {
    const struct {
        double volume;
        int hundredthsDb;
    } cases[] = {
        {1.0, 0}, {0.5, -605}, {0.05, -1956}, {0.043, -10000}, {0.04, -10000}, {0.0, -10000},
        {-1.0, -10000}, {2.0, 0}, {std::numeric_limits<double>::quiet_NaN(), -10000},
    };
    for (const auto& c : cases) EXPECT_EQ(DSoundManager::VolumeToDB(c.volume), c.hundredthsDb) << c.volume;
}

// Attenuations are hundredths of a decibel, so the gain is 10^(dB / 2000). A volume of 0.5 gives
// -605, a gain of 0.4983, and 10000 becomes 4983. A pan of 600 leaves the right side alone and
// turns the left down by 600: 10000 x 0.5012 = 5012.
TEST_F(SoundManagerTest, AWaveEffectPlaysAtItsVolumeAndPan) {
    write("sounds/beep.wav", make_wave(1, 44100, 16, samples16({10000, 10000, 10000, -10000})));
    ASSERT_TRUE(mSounds.LoadSound(7, "sounds/beep"));
    EXPECT_EQ(mSounds.GetNumSounds(), 1);
    // Four mono samples of two bytes each.
    EXPECT_EQ(mSounds.GetDataSize(7), 8);
    const struct {
        double baseVolume, volume, managerVolume;
        int basePan, pan;
        std::int16_t left, right;
    } cases[] = {
        {1.0, 1.0, 1.0, 0, 0, 10000, 10000},
        {0.5, 1.0, 1.0, 0, 0, 4983, 4983},       // -605
        {1.0, 0.5, 1.0, 0, 0, 4983, 4983},
        {1.0, 1.0, 0.5, 0, 0, 4983, 4983},
        {1.0, 1.0, 0.0, 0, 0, 0, 0},
        {1.0, 1.0, 1.0, 300, 300, 5012, 10000},  // pans add: 600 to the right
        {1.0, 1.0, 1.0, 0, -10000, 10000, 0},
        {1.0, 1.0, 1.0, 9000, 9000, 0, 10000},   // clamped to fully right
    };
    // The manager and the loaded sound carry over from row to row, so every row sets all the
    // volumes and pans again.
    for (const auto& c : cases) {
        mSink.clear_captured();
        mSounds.SetVolume(c.managerVolume);
        mSounds.SetBaseVolume(7, c.baseVolume);
        mSounds.SetBasePan(7, c.basePan);
        SoundInstance* instance = mSounds.GetSoundInstance(7);
        ASSERT_NE(instance, nullptr);
        instance->SetVolume(c.volume);
        instance->SetPan(c.pan);
        // The first flag loops the sound, the second releases the instance by itself once it has
        // finished, so the rows do not use up the places.
        ASSERT_TRUE(instance->Play(false, true));
        // One frame more than the sound holds: out[6] is the left side of its fourth and last
        // frame, out[8] that of the silent frame after it.
        mSink.render(5);
        const std::vector<std::int16_t>& out = mSink.captured();
        EXPECT_EQ(out[0], c.left) << c.baseVolume << " " << c.volume << " " << c.managerVolume << " " << c.pan;
        EXPECT_EQ(out[1], c.right) << c.baseVolume << " " << c.volume << " " << c.managerVolume << " " << c.pan;
        EXPECT_EQ(out[6], -c.left);
        EXPECT_EQ(out[8], 0) << "the sound ended";
        EXPECT_FALSE(instance->IsPlaying());
    }
}

TEST_F(SoundManagerTest, AnAuEffectPlaysItsMuLawSamples) {
    // The length is given because the data contains a zero byte, at which a plain C string would
    // end.
    write("sounds/ding.au", make_au(1, 44100, 1, std::string("\xFF\x80\x00\xF0", 4)));
    ASSERT_TRUE(mSounds.LoadSound(3, "sounds/ding"));
    SoundInstance* instance = mSounds.GetSoundInstance(3);
    instance->SetPan(-600);
    // The instance is already playing when the master volume changes, and the change still applies
    // to it. The loudest left sample comes out as 32124 x 0.5 = 16062; the pan of -600 turns the
    // right side down to 16062 x 0.5012 = 8050.
    instance->Play(false, true);
    // Half the master volume keeps mu-law's loudest samples under the mix's limiter.
    mSounds.SetMasterVolume(0.5);
    mSink.render(4);
    EXPECT_EQ(mSink.captured(), (std::vector<std::int16_t>{0, 0, 16062, 8050, -16062, -8050, 60, 30}));
}

TEST_F(SoundManagerTest, AnOggEffectPlaysItsDecodedSamplesAtItsVolume) {
    write("sounds/hum.ogg", encode_ogg(sine(4410, 44100, 441.0, 0.5), 2, 44100));
    ASSERT_TRUE(mSounds.LoadSound(9, "sounds/hum"));
    // Vorbis is lossy, so the output is compared with the manager's own decoded buffer and not
    // with the sine that was encoded.
    const auto pcm = mSounds.GetSoundBuffer(9);
    ASSERT_NE(pcm, nullptr);
    ASSERT_EQ(pcm->format, (platform::PcmFormat{2, 44100, 16}));
    ASSERT_EQ(pcm->frames(), 4410u);
    SoundInstance* instance = mSounds.GetSoundInstance(9);
    instance->SetVolume(0.5);  // -605 hundredths of a decibel
    instance->Play(false, true);
    mSink.render(4410);
    const double gain = std::pow(10.0, -605 / 2000.0);
    int worst = 0;
    double peak = 0;
    // The index counts single samples over both channels. The buffer holds bytes, so sample i
    // starts at byte 2 * i and is copied out instead of being read through a cast pointer.
    for (std::size_t i = 0; i < 2 * 4410; ++i) {
        std::int16_t decoded;
        std::memcpy(&decoded, pcm->bytes.data() + 2 * i, 2);
        worst = std::max(worst, std::abs(mSink.captured()[i] - static_cast<int>(std::lrint(decoded * gain))));
        peak = std::max(peak, std::abs(static_cast<double>(mSink.captured()[i])));
    }
    // One step of difference is allowed for rounding. The peak check keeps a silent or wrongly
    // scaled decode from passing: it expects about 0.5 x 32768 x 0.4983 = 8164, give or take 816.
    EXPECT_LE(worst, 1);
    EXPECT_NEAR(peak, 0.5 * 32768 * gain, 0.05 * 32768 * gain) << "the sine's amplitude, attenuated";
}

TEST_F(SoundManagerTest, PitchFollowsSemitonesFromTheSoundsOwnFrequency) {
    write("sounds/low.wav", make_wave(1, 22050, 16, samples16({1, 2})));
    write("sounds/high.wav", make_wave(1, 44100, 16, samples16({1, 2})));
    ASSERT_TRUE(mSounds.LoadSound(1, "sounds/low"));
    ASSERT_TRUE(mSounds.LoadSound(2, "sounds/high"));
    const struct {
        int id;
        double semitones;
        int hz;
    } cases[] = {{1, 0, 22050}, {1, -100, 100}, {1, 60, 100000}, {2, 1, 46722}};
    for (const auto& c : cases) {
        auto* instance = static_cast<Lyra::DSoundInstance*>(mSounds.GetSoundInstance(c.id));
        // If changes added up, the first row would end at about 26222 Hz instead of 22050.
        instance->AdjustPitch(3);
        instance->AdjustPitch(c.semitones);  // never on top of the last change
        EXPECT_EQ(mSink.mixer().frequency(instance->GetVoice()), c.hz) << c.id << " " << c.semitones;
        instance->Release();
    }
}

TEST_F(SoundManagerTest, ThirtyTwoInstancesOfOneSoundMixAndAThirtyThirdWaits) {
    write("sounds/tick.wav", make_wave(1, 44100, 16, samples16({700, 700, 700})));
    ASSERT_TRUE(mSounds.LoadSound(0, "sounds/tick"));
    std::vector<SoundInstance*> instances;
    for (int i = 0; i < DSoundManager::kMaxInstances; ++i) {
        SoundInstance* instance = mSounds.GetSoundInstance(0);
        ASSERT_NE(instance, nullptr) << i;
        // Without auto-release an instance keeps its place even after it has finished, until
        // Release is called.
        instance->Play(false, false);
        instances.push_back(instance);
    }
    mSink.render(1);
    EXPECT_EQ(mSink.captured()[0], 22400) << "32 x 700";
    EXPECT_EQ(mSounds.GetSoundInstance(0), nullptr) << "all 32 places hold unreleased instances";
    // The sound is three frames long, so these four take every instance past its end.
    mSink.render(4);
    EXPECT_EQ(mSounds.GetSoundInstance(0), nullptr) << "finished, but not released";
    instances[5]->Release();
    EXPECT_NE(mSounds.GetSoundInstance(0), nullptr) << "a released instance's place is taken";
}

TEST_F(SoundManagerTest, FinishedAutoReleaseInstancesAreSweptOrTheirPlaceReused) {
    write("sounds/tick.wav", make_wave(1, 44100, 16, samples16({1, 2})));
    ASSERT_TRUE(mSounds.LoadSound(0, "sounds/tick"));
    mSounds.GetSoundInstance(0)->Play(true, false);  // place 0, never finishes
    mSounds.GetSoundInstance(0)->Play(false, true);  // place 1
    mSounds.GetSoundInstance(0)->Play(false, true);  // place 2
    mSink.render(4);
    EXPECT_EQ(mSink.mixer().voice_count(), 3u);
    // Within a second of the last sweep only the place that is needed is reclaimed.
    mClock.advance_ms(500);
    SoundInstance* reusing = mSounds.GetSoundInstance(0);
    // The count stays at three because the old voice of place 1 goes as the new one comes. A full
    // sweep would have dropped place 2 as well and left two.
    EXPECT_EQ(mSink.mixer().voice_count(), 3u) << "place 1 reused, place 2 still held";
    reusing->Play(false, true);
    mSink.render(4);
    // After more than a second the sweep frees every finished auto-release instance.
    mClock.advance_ms(1001);
    ASSERT_NE(mSounds.GetSoundInstance(0), nullptr);
    EXPECT_EQ(mSink.mixer().voice_count(), 2u) << "the looping one and the new one";
}

// Nothing is rendered here, so neither instance can have reached its end: both stop only because
// of StopAllSounds. An instance that lost its auto-release flag on the way would hold its place
// until someone released it.
TEST_F(SoundManagerTest, StopAllSoundsKeepsAutoReleaseSoStoppedInstancesAreSwept) {
    write("sounds/long.wav", make_wave(1, 44100, 16, samples16(std::vector<std::int16_t>(1000, 5))));
    ASSERT_TRUE(mSounds.LoadSound(0, "sounds/long"));
    SoundInstance* automatic = mSounds.GetSoundInstance(0);
    automatic->Play(false, true);
    SoundInstance* kept = mSounds.GetSoundInstance(0);
    kept->Play(true, false);
    mSounds.StopAllSounds();
    EXPECT_FALSE(automatic->IsPlaying());
    EXPECT_FALSE(kept->IsPlaying());
    EXPECT_TRUE(automatic->IsReleased());
    EXPECT_FALSE(kept->IsReleased());
}

TEST_F(SoundManagerTest, StopThenPlayRestartsFromTheBeginning) {
    write("sounds/ramp.wav", make_wave(1, 44100, 16, samples16({10, 20, 30, 40, 50})));
    ASSERT_TRUE(mSounds.LoadSound(0, "sounds/ramp"));
    SoundInstance* instance = mSounds.GetSoundInstance(0);
    instance->Play(false, false);
    mSink.render(3);
    instance->Stop();
    instance->Play(false, false);
    mSink.render(2);
    // The capture runs on across both renders. Resuming where it stopped would have given 40, 50
    // at the end.
    EXPECT_EQ(left_channel(mSink.captured()), (std::vector<std::int16_t>{10, 20, 30, 10, 20}));
}

TEST_F(SoundManagerTest, NamesLoadOnceIntoTheHighestFreeId) {
    write("sounds/a.wav", make_wave(1, 44100, 16, samples16({1})));
    write("sounds/b.wav", make_wave(1, 44100, 16, samples16({2})));
    EXPECT_EQ(mSounds.LoadSoundByName("sounds/a"), 255);
    EXPECT_EQ(mSounds.LoadSoundByName("sounds/b"), 254);
    const auto buffer = mSounds.GetSoundBuffer(255);
    EXPECT_EQ(mSounds.LoadSoundByName("sounds/a"), 255);
    EXPECT_EQ(mSounds.GetSoundBuffer(255), buffer) << "found by name, not loaded again";
    EXPECT_EQ(mSounds.LoadSoundByName("sounds/missing"), -1);
    // This search answers with the lowest free id, while loading by name fills the table from the
    // top.
    EXPECT_EQ(mSounds.GetFreeSoundId(), 0);

    // Loading into an id in use replaces what it held, so "sounds/a" loses id 255 and its name can
    // no longer be found.
    for (int id = 0; id < 256; ++id) mSounds.LoadSound(id, "sounds/b");
    EXPECT_EQ(mSounds.GetFreeSoundId(), -1);
    EXPECT_EQ(mSounds.LoadSoundByName("sounds/a"), -1) << "no id is free";
    // Releasing the buffers keeps the names: the id is found, but holds nothing to play.
    mSounds.ReleaseSounds();
    // Every id now bears this name, and the lowest one is returned.
    EXPECT_EQ(mSounds.LoadSoundByName("sounds/b"), 0);
    EXPECT_EQ(mSounds.GetSoundInstance(0), nullptr);
}

TEST_F(SoundManagerTest, IdsOutsideTheTableAreRefused) {
    // Valid ids run from 0 to 255, so -1 and 256 are the nearest values on either side.
    for (int id : {-1, 256, 1000}) {
        EXPECT_FALSE(mSounds.LoadSound(id, "x")) << id;
        EXPECT_FALSE(mSounds.SetBaseVolume(id, 0.5)) << id;
        EXPECT_FALSE(mSounds.SetBasePan(id, 100)) << id;
        EXPECT_EQ(mSounds.GetSoundInstance(id), nullptr) << id;
    }
}

// The master volume reaches the mixer as a linear factor, without the attenuation curve that
// VolumeToDB applies.
TEST_F(SoundManagerTest, MasterVolumeIsTheMixersGain) {
    mSounds.SetMasterVolume(0.25);
    EXPECT_DOUBLE_EQ(mSink.mixer().master_gain(), 0.25);
    EXPECT_DOUBLE_EQ(mSounds.GetMasterVolume(), 0.25);
}

TEST_F(SoundManagerTest, ASoundReleasedWhileAnInstancePlaysKeepsPlaying) {
    write("sounds/tone.wav", make_wave(1, 44100, 16, samples16({7, 7, 7})));
    ASSERT_TRUE(mSounds.LoadSound(0, "sounds/tone"));
    SoundInstance* instance = mSounds.GetSoundInstance(0);
    instance->Play(false, true);
    // The release comes before the first render, so all three samples are played after the manager
    // has let go of the sound.
    mSounds.ReleaseSound(0);
    EXPECT_EQ(mSounds.GetSoundName(0), "");
    mSink.render(3);
    EXPECT_EQ(left_channel(mSink.captured()), (std::vector<std::int16_t>{7, 7, 7}));
}

TEST(SoundWithoutDevice, EverythingAnswersNothingPlaysAndTheLogSaysWhy) {
    std::string log;
    // The trace sink must be in place before the manager is constructed, because the message is
    // logged during construction. It is declared after the string it appends to, so it is removed
    // first.
    const Lyra::ScopedDebugTraceSink sink([&log](std::string_view text) { log += text; });
    DSoundManager sounds(nullptr, false);
    EXPECT_NE(log.find("no audio device"), std::string::npos) << log;
    EXPECT_FALSE(sounds.Initialized());
    // Loading reports success although no such file was written, and the sound count stays at
    // zero. Callers can therefore run the same code with or without a device.
    EXPECT_TRUE(sounds.LoadSound(4, "sounds/anything"));
    EXPECT_EQ(sounds.GetNumSounds(), 0);
    SoundInstance* instance = sounds.GetSoundInstance(4);
    ASSERT_NE(instance, nullptr) << "an instance that plays nothing";
    instance->SetPan(100);
    instance->AdjustPitch(2);
    EXPECT_FALSE(instance->Play(false, true));
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_TRUE(instance->IsReleased());
    sounds.SetMasterVolume(0.5);
    // The volume is remembered even though there is no mixer to pass it to.
    EXPECT_DOUBLE_EQ(sounds.GetMasterVolume(), 0.5);
}

}  // namespace
