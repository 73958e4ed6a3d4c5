// The application's sound side: effects by id reach the audio device, counted muting silences
// and restores the effect volume, a start without an audio device runs silent with a log line,
// and the clipboard goes through the desktop except while a demo plays back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app_fixture.hpp"
#include "engine/support/debug_trace.hpp"
#include "engine/sound/dsound_manager.hpp"
#include "platform/headless/headless_audio.hpp"
#include "test_support/temp_home.hpp"

namespace app_test {
namespace {

// Plays made-up waves through a real sound manager into a headless audio sink and reads back the
// mixed samples and volumes. InitWithSink hands the device over before Init and keeps plain
// pointers to the sink and the manager, both owned by the application; tests that need no device
// call Init alone. wave_of_constant builds a 16-bit mono wave with one value in every frame, so a
// mixed sample can be worked out by hand.
std::string wave_of_constant(std::int16_t value, int frames) {
    std::string data;
    for (int i = 0; i < frames; ++i) {
        data.push_back(static_cast<char>(value & 0xFF));
        data.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    };
    // Format 1 is PCM, with one channel; 88200 bytes a second is 44100 frames of 2 bytes, followed
    // by the block size 2 and 16 bits a sample.
    const std::string format = std::string("fmt ") + u32(16) + std::string("\x01\x00\x01\x00", 4) + u32(44100) +
                               u32(88200) + std::string("\x02\x00\x10\x00", 4);
    const std::string body = "WAVE" + format + "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

class AppSound : public AppTest {
protected:
    void InitWithSink() {
        auto device = std::make_unique<platform::HeadlessAudio>();
        sink = device.get();
        app->SetAudioDevice(std::move(device));
        // The headless window never has the focus; muting on focus loss would hide what is tested.
        app->mMuteWhenInactive = false;
        app->Init();
        ASSERT_FALSE(app->IsMuted());
        sounds = dynamic_cast<Lyra::DSoundManager*>(app->mSoundManager.get());
        ASSERT_NE(sounds, nullptr);
    }

    platform::HeadlessAudio* sink = nullptr;
    Lyra::DSoundManager* sounds = nullptr;
};

TEST_F(AppSound, EffectsPlayOnTheDeviceAtTheEffectVolumeAndPan) {
    InitWithSink();
    const std::string path = (test_support::current_home().root() / "tone.wav").string();
    test_support::write_file(path, wave_of_constant(10000, 4));
    // The name goes in without .wav; the manager finds the extension itself.
    ASSERT_TRUE(sounds->LoadSound(1, path.substr(0, path.size() - 4)));
    app->SetSfxVolume(1.0);
    app->PlaySound(1);
    app->PlaySoundPanned(1, 10000);  // fully right: nothing on the left
    sink->render(1);
    // One stereo frame: the centred sound gives 10000 on each side and the panned one adds 10000
    // on the right only.
    EXPECT_EQ(sink->captured(), (std::vector<std::int16_t>{10000, 20000}));
    // Three frames of the wave are left, so the fourth one rendered here lies past its end and
    // must be silent.
    sink->render(4);
    EXPECT_EQ(sink->captured().back(), 0) << "played once";
}

TEST_F(AppSound, MutingIsCountedAndReappliesTheVolumes) {
    InitWithSink();
    app->SetSfxVolume(0.6);
    EXPECT_DOUBLE_EQ(sounds->GetVolume(), 0.6);
    const struct {
        bool mute;
        bool muted;
        double effectVolume;
    } steps[] = {{true, true, 0.0}, {true, true, 0.0}, {false, true, 0.0}, {false, false, 0.6}, {false, false, 0.6}};
    for (const auto& step : steps) {
        if (step.mute) {
            app->Mute(false);
        } else {
            app->Unmute(false);
        }
        EXPECT_EQ(app->IsMuted(), step.muted);
        EXPECT_DOUBLE_EQ(sounds->GetVolume(), step.effectVolume);
    }
    EXPECT_EQ(app->mMuteCount, 0) << "a third unmute never goes below zero";
    app->Mute(true);
    app->SetSfxVolume(0.3);
    EXPECT_DOUBLE_EQ(sounds->GetVolume(), 0.0) << "stored, still silent while muted";
    app->Unmute(true);
    EXPECT_DOUBLE_EQ(sounds->GetVolume(), 0.3);
    app->SetMasterVolume(0.5);
    EXPECT_DOUBLE_EQ(sink->mixer().master_gain(), 0.5);
    EXPECT_DOUBLE_EQ(app->GetMasterVolume(), 0.5);
}

TEST_F(AppSound, WithoutAnAudioDeviceTheGameRunsSilentAndSaysSo) {
    std::string log;
    // In place before Init, which writes the line looked for, and declared after log, so the trace
    // is gone before the string it appends to.
    const Lyra::ScopedDebugTraceSink trace([&log](std::string_view text) { log += text; });
    app->Init();
    EXPECT_TRUE(app->mInitialized);
    EXPECT_TRUE(app->exitCodes.empty());
    ASSERT_NE(app->mSoundManager, nullptr);
    EXPECT_FALSE(app->mSoundManager->Initialized());
    EXPECT_NE(log.find("no audio device"), std::string::npos) << log;
    // Nothing is loaded and there is no device; both calls must simply return.
    app->PlaySound(3);
    app->PlaySoundPanned(3, -500);
}

TEST_F(AppSound, TheClipboardGoesThroughTheDesktopButNotDuringPlayback) {
    app->Init();
    app->CopyToClipboard("caf\xC3\xA9 42");
    EXPECT_EQ(headless().clipboard_text(), "caf\xC3\xA9 42");
    EXPECT_EQ(app->GetClipboardText(), "caf\xC3\xA9 42");

    app->mPlayingDemo = true;
    // Drops the calls made above, so that the count below covers the playback alone.
    headless().clear_calls();
    app->CopyToClipboard("from the demo");
    EXPECT_EQ(app->GetClipboardText(), "");
    EXPECT_EQ(headless().clipboard_text(), "caf\xC3\xA9 42");
    const auto calls = headless().calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_clipboard_text"), 0);
    app->mPlayingDemo = false;
}

}  // namespace
}  // namespace app_test
