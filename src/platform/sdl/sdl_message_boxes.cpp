// The SDL message-box back end: one modal SDL box per request.
#include "platform/sdl/sdl_message_boxes.hpp"

#include <cstdio>

#include "platform/forked_helpers.hpp"
#include "platform/sdl/message_box_buttons.hpp"
#include "platform/sdl/sdl_window_system.hpp"
#include "platform/termination_signals.hpp"

namespace platform {
namespace {

class SdlMessageBoxes final : public MessageBoxBackend {
public:
    explicit SdlMessageBoxes(const sdl::SdlWindowSystem* windows) : windows_(windows) {}

    MessageAnswer show(const MessageBoxRequest& request) override {
        const std::vector<SDL_MessageBoxButtonData> buttons = sdl::sdl_box_buttons(request);
        SDL_MessageBoxData data{};
        data.flags = sdl::sdl_box_flags(request.icon);
        data.window = windows_ ? windows_->sdl_window(windows_->main_window()) : nullptr;
        data.title = request.title.c_str();
        data.message = request.text.c_str();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();
        // SDL has no topmost boxes; a box parented to the game's window shows above it anyway.
        int button_id = -1;
        int shown = -1;
        {
            // On X11 SDL draws the box in a forked copy of the program and waits for it.
            const ForkedHelperScope helper;
            // A program asked to end shows no more boxes: nobody would be there to answer.
            if (is_termination_requested()) return MessageAnswer::None;
            shown = SDL_ShowMessageBox(&data, &button_id);
        }
        if (shown != 0) {
            // A box ended by a termination request was not shown in vain: nothing to complain of.
            if (is_termination_requested()) return MessageAnswer::None;
            // The text must not be lost when no box can be shown: it goes to standard error.
            std::fprintf(stderr, "message box \"%s\" could not be shown (%s): %s\n", request.title.c_str(),
                         SDL_GetError(), request.text.c_str());
            return MessageAnswer::None;
        }
        return sdl::answer_for_button_id(request, button_id);
    }

private:
    const sdl::SdlWindowSystem* windows_;
};

}  // namespace

std::unique_ptr<MessageBoxBackend> make_sdl_message_boxes(const WindowSystem* windows) {
    return std::make_unique<SdlMessageBoxes>(dynamic_cast<const sdl::SdlWindowSystem*>(windows));
}

}  // namespace platform
