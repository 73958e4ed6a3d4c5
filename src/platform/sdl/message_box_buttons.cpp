// Buttons, flags and answers of message boxes shown through SDL.
#include "platform/sdl/message_box_buttons.hpp"

#include <algorithm>

namespace platform::sdl {
namespace {

// The button Escape and the close box stand for, so that every box answers them: Cancel where
// there is one, else No, the answer that does nothing; else the default button, as Return.
int escape_index(const std::vector<MessageAnswer>& answers, std::size_t default_index) {
    for (const MessageAnswer quiet : {MessageAnswer::Cancel, MessageAnswer::No}) {
        const auto found = std::find(answers.begin(), answers.end(), quiet);
        if (found != answers.end()) return static_cast<int>(found - answers.begin());
    }
    return answers.empty() ? -1 : static_cast<int>(default_index);
}

std::size_t default_index_of(const MessageBoxRequest& request, std::size_t count) {
    return request.default_button < count ? request.default_button : 0;
}

}  // namespace

std::vector<SDL_MessageBoxButtonData> sdl_box_buttons(const MessageBoxRequest& request) {
    const std::vector<MessageAnswer> answers = buttons_of(request.buttons);
    const std::size_t default_index = default_index_of(request, answers.size());
    const int escape = escape_index(answers, default_index);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        Uint32 flags = 0;
        if (i == default_index) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (static_cast<int>(i) == escape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, static_cast<int>(i), answer_name(answers[i])});
    }
    return buttons;
}

Uint32 sdl_box_flags(MessageIcon icon) {
    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    switch (icon) {
        case MessageIcon::Error: flags |= SDL_MESSAGEBOX_ERROR; break;
        case MessageIcon::Warning: flags |= SDL_MESSAGEBOX_WARNING; break;
        case MessageIcon::Information:
        case MessageIcon::Question: flags |= SDL_MESSAGEBOX_INFORMATION; break;  // SDL has no question icon
        case MessageIcon::None: break;
    }
    return flags;
}

MessageAnswer answer_for_button_id(const MessageBoxRequest& request, int button_id) {
    const std::vector<MessageAnswer> answers = buttons_of(request.buttons);
    if (button_id < 0) button_id = escape_index(answers, default_index_of(request, answers.size()));
    if (button_id < 0 || button_id >= static_cast<int>(answers.size())) return MessageAnswer::None;
    return answers[static_cast<std::size_t>(button_id)];
}

}  // namespace platform::sdl
