// The logo screen over the framework's fading sequence.
#include "gui/app/logo_screen.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "base/logging/log.hpp"
#include "engine/resources/image_file.hpp"
#include "gui/flow/screen_system.hpp"
#include "lyra/gui/logo_fader_screen.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {
namespace {

// The images in the order shown; the doubled slashes are part of the names.
constexpr const char* kLogoImages[] = {"data//gui//logo//splash2", "data//gui//logo//splash1",
                                       "data//gui//logo//developer"};

// Seconds of the sequence's own clock, which runs one step per drawn frame: with frames drawn
// slower than steps (60 a second against 100 steps), a logo of 1.6 s shows for about 3 s.
constexpr float kLogoFadeSeconds = 0.4f;
constexpr float kLogoShowSeconds = 0.8f;

class LogoScreen final : public lyra::LogoFaderScreen {
public:
    LogoScreen(ScreenSystem* system, std::function<void()> finished)
        : LogoFaderScreen(system), finished_callback_(std::move(finished)) {
        set_time_step(static_cast<float>(system->step_ms()) / 1000.0f);
        set_fade_time(kLogoFadeSeconds);
        set_show_time(kLogoShowSeconds);
        on_finished_callback([this] { finished_ = true; });
        for (const char* path : kLogoImages) {
            std::shared_ptr<Lyra::Image> image;
            try {
                image = lyra::skin().get_image(path);
            } catch (const std::exception&) {
                // A splash that cannot be loaded is left out of the sequence.
            }
            if (image != nullptr) {
                add_image(image);
                continue;
            }
            // Said once, on the terminal too, as the log is closed unless its settings open it. The
            // reader names the file it found for the name without its extension.
            std::string reason = ImageLib::GetLastError();
            std::string file = path;
            if (const std::size_t colon = reason.find(": "); colon != std::string::npos && reason.rfind(path, 0) == 0) {
                file = reason.substr(0, colon);
                reason.erase(0, colon + 2);
            }
            std::error_code ignored;
            const std::string named = std::filesystem::absolute(file, ignored).lexically_normal().string();
            const std::string line = "the logo picture " + named + " cannot be read (" + reason + "); the logos go on without it";
            tolva::log_warning.write(line).apply(tolva::log_endl);
            std::fprintf(stderr, "zarvok: %s\n", line.c_str());
        }
    }

    void update() override {
        LogoFaderScreen::update();
        if (finished_ && is_top()) {
            finished_ = false;
            system()->pop_screen();
            if (finished_callback_) finished_callback_();
        }
    }

private:
    std::function<void()> finished_callback_;
    bool finished_ = false;
};

std::unique_ptr<LogoScreen>& kept_logo_screen() {
    static std::unique_ptr<LogoScreen> screen;
    return screen;
}

}  // namespace

void show_logo_screen(ScreenSystem* system, std::function<void()> finished) {
    auto screen = std::make_unique<LogoScreen>(system, std::move(finished));
    LogoScreen* shown = screen.get();
    kept_logo_screen() = std::move(screen);
    system->push_screen(shown);
}

void destroy_logo_screen() { kept_logo_screen().reset(); }

bool logo_screen_exists() { return kept_logo_screen() != nullptr; }

}  // namespace tolva::orx::gui
