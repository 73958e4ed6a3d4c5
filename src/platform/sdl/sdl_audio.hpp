// The audio device through SDL2: one output device opened for 44.1 kHz 16-bit stereo (SDL converts
// to what the hardware has), whose callback pulls every period from our mixer on SDL's audio thread.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/audio_mixer.hpp"

namespace platform::sdl {

class SdlAudio final : public AudioDevice {
public:
    // Null (with the reason in *error) when SDL's audio cannot start or no device opens.
    static std::unique_ptr<SdlAudio> open(std::string* error);
    ~SdlAudio() override;

    std::string description() const override;

private:
    SdlAudio(int rate_hz, std::string driver);
    static void SDLCALL pull(void* user, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    std::string driver_;
};

}  // namespace platform::sdl
