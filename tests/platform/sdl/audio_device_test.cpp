// The SDL audio device with SDL's disk driver, which writes what the device plays to a file: it
// opens, plays a sound through our mixer into that file and closes; a driver that does not exist
// gives no device and a reason, never an exit.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_mixer.hpp"

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_.empty()) {
            unsetenv(name_);
        } else {
            setenv(name_, old_.c_str(), 1);
        }
    }

private:
    const char* name_;
    std::string old_;
};

TEST(SdlAudio, TheDiskDriverPlaysOurMixOpensAndCloses) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zarvok-audio-" + std::to_string(getpid()) + ".raw");
    {
        const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        const ScopedEnv output("SDL_DISKAUDIOFILE", file.string());
        const ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
        std::string error;
        std::unique_ptr<platform::AudioDevice> device = platform::make_sdl_audio_device(&error);
        ASSERT_NE(device, nullptr) << error;
        EXPECT_NE(device->description().find("disk"), std::string::npos) << device->description();

        auto buffer = std::make_shared<platform::PcmBuffer>();
        buffer->format = {1, 44100, 16};
        for (int i = 0; i < 2048; ++i) {
            buffer->bytes.push_back(0x34);  // 0x1234 little-endian
            buffer->bytes.push_back(0x12);
        }
        platform::AudioMixer& mixer = device->mixer();
        const platform::VoiceId voice = mixer.create_voice(buffer);
        ASSERT_TRUE(mixer.play(voice, false));
        // A wait for the state, with room for a loaded machine: the sound itself lasts 46 ms.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (mixer.status(voice).playing && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(mixer.status(voice).playing) << "the device's thread pulled the whole sound";
        // The output lags the voices by the limiter's look-ahead: silence as long as that, pulled
        // whole, has pushed the sound's last frames out to the device.
        auto silence = std::make_shared<platform::PcmBuffer>();
        silence->format = {1, 44100, 16};
        silence->bytes.assign(2 * mixer.latency_frames(), 0);
        const platform::VoiceId after = mixer.create_voice(silence);
        ASSERT_TRUE(mixer.play(after, false));
        while (mixer.status(after).playing && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(mixer.status(after).playing);
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    std::int64_t played_samples = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                      static_cast<std::uint8_t>(bytes[i + 1]) << 8);
        if (sample == 0x1234) ++played_samples;
    }
    EXPECT_EQ(played_samples, 2 * 2048) << "both channels of every frame reached the device";
}

TEST(SdlAudio, AnAudioDriverThatDoesNotExistGivesNoDeviceAndAReason) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    std::string error;
    EXPECT_EQ(platform::make_sdl_audio_device(&error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "a failed open leaves SDL's audio stopped";
}

}  // namespace
