// Opening and closing the SDL audio device, and its callback into the mixer. The audio subsystem
// is counted by SDL, so it starts and stops here independently of the window system's video.
#include "platform/sdl/sdl_audio.hpp"

#include <alsa/asoundlib.h>

namespace platform::sdl {

namespace {

// About 23 ms at 44.1 kHz: short enough that a sound starts promptly, long enough not to starve.
constexpr Uint16 kPeriodFrames = 1024;

// ALSA prints its own errors to the terminal as SDL tries it (ten lines on a machine without a
// sound card); the program says "no sound" once, with SDL's reason, instead.
extern "C" void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void quit_audio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace

SdlAudio::SdlAudio(int rate_hz, std::string driver) : AudioDevice(rate_hz), driver_(std::move(driver)) {}

std::unique_ptr<SdlAudio> SdlAudio::open(std::string* error) {
    auto fail = [error](const std::string& reason) {
        if (error != nullptr) *error = reason;
        return nullptr;
    };
    snd_lib_error_set_handler(&ignore_alsa_error);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        const std::string reason = std::string("SDL audio cannot start: ") + SDL_GetError();
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return fail(reason);
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    std::unique_ptr<SdlAudio> audio(new SdlAudio(kDefaultOutputRateHz, driver != nullptr ? driver : "unknown"));
    SDL_AudioSpec wanted{};
    wanted.freq = kDefaultOutputRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = kPeriodFrames;
    wanted.callback = &SdlAudio::pull;
    wanted.userdata = audio.get();
    // No changes allowed: SDL converts to whatever the hardware has, so the mixer's rate holds.
    SDL_AudioSpec got{};
    audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (audio->device_ == 0) {
        const std::string reason = std::string("no audio device opens: ") + SDL_GetError();
        audio.reset();  // its destructor quits the audio subsystem
        return fail(reason);
    }
    SDL_PauseAudioDevice(audio->device_, 0);
    return audio;
}

SdlAudio::~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    quit_audio();
}

std::string SdlAudio::description() const {
    return "SDL audio driver " + driver_ + ", " + std::to_string(mixer().output_rate_hz()) + " Hz stereo";
}

void SDLCALL SdlAudio::pull(void* user, Uint8* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(user);
    // SDL hands bytes; the device was opened for 16-bit stereo, so they are whole frames.
    const std::size_t frames = static_cast<std::size_t>(length) / (sizeof(std::int16_t) * kOutputChannels);
    audio->mixer().mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace platform::sdl

namespace platform {

std::unique_ptr<AudioDevice> make_sdl_audio_device(std::string* error) { return sdl::SdlAudio::open(error); }

}  // namespace platform
