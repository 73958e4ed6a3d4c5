// An application object whose sound manager and music play into the headless sink, run in a game
// folder of the test's own so that sound and track names are relative, and WAVE files written
// byte by byte for it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "log_text.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/sound/dsound_manager.hpp"
#include "engine/sound/music_streaming.hpp"
#include "lyra/sounds.hpp"
#include "platform/clock.hpp"
#include "platform/headless/headless_audio.hpp"
#include "test_support/temp_home.hpp"

namespace lyra_test {

// A mono 16-bit 44.1 kHz WAVE file of `frames` samples of one value.
inline std::string make_level_wave(int frames, std::int16_t level) {
    auto put = [](std::string& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string body = "WAVEfmt ";
    put(body, 16, 4);
    put(body, 1, 2);
    put(body, 1, 2);
    put(body, 44100, 4);
    put(body, 88200, 4);
    put(body, 2, 2);
    put(body, 16, 2);
    body += "data";
    put(body, static_cast<std::uint32_t>(frames * 2), 4);
    for (int i = 0; i < frames; ++i) put(body, static_cast<std::uint16_t>(level), 2);
    std::string out = "RIFF";
    put(out, static_cast<std::uint32_t>(body.size()), 4);
    return out + body;
}

class SoundApp : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = test_support::current_home().root() / "game";
        std::filesystem::create_directories(folder_ / "sounds");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        clock_.advance_ms(5000);
        app_.mSoundManager = std::make_unique<Lyra::DSoundManager>(&sink_, false);
        app_.mMusicInterface = std::make_unique<Lyra::StreamingMusicInterface>(&sink_);
    }
    void TearDown() override {
        tolva::lyra::release_all_sounds();
        std::filesystem::current_path(previous_);
    }
    void write(const std::string& relative, const std::string& bytes) {
        test_support::write_file(folder_ / relative, bytes);
    }
    Lyra::StreamingMusicInterface& music() {
        return static_cast<Lyra::StreamingMusicInterface&>(*app_.mMusicInterface);
    }

    platform::FakeClock clock_;
    platform::ScopedClock use_clock_{clock_};
    platform::HeadlessAudio sink_;
    Lyra::LyraAppBase app_;
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

}  // namespace lyra_test
