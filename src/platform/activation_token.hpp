// What a later start hands the running copy so that the window manager lets the running copy take
// the keyboard: a window manager that keeps windows from taking the focus from the one the player
// works in grants an activation only when its request names a user action no older than the
// player's last input. The start-up notification id a launcher hands the new process says which
// action started it; else the start takes the time of its own start from the display's server.
// Carried in the start's question to the running copy, one line, bounded and checked character
// by character, since anything on the socket may have sent it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct ActivationToken {
    // The start-up notification id the start was given (DESKTOP_STARTUP_ID); "" for none.
    std::string startup_id;
    // The X server's time of the user action that asked for the start (the id's own "_TIME" part,
    // or a time the start took itself); 0 for none known.
    std::uint32_t user_time = 0;

    bool empty() const { return startup_id.empty() && user_time == 0; }
    friend bool operator==(const ActivationToken&, const ActivationToken&) = default;
};

// The longest start-up id carried: launchers make them of a name, a process number, a host name
// and a time, well under this.
inline constexpr std::size_t kLongestStartupId = 200;

// Whether the id can be carried and named in a start-up notification message as it stands: 1 to
// kLongestStartupId printable ASCII characters, none of them a space, a quote or a backslash.
bool is_carried_startup_id(std::string_view id);

// The time a start-up id names in its "_TIME<digits>" part, which launchers put at its end; 0 when
// it names none (or one past 32 bits).
std::uint32_t startup_id_time(std::string_view id);

// The question a later start sends the running copy: "running-copy:activate", then " id=<id>"
// where the token's id can be carried, then " time=<decimal>" where it has a time, then '\n'.
// At most kLongestActivationQuestion bytes.
std::string activation_question(const ActivationToken& token);
inline constexpr std::size_t kLongestActivationQuestion =
    sizeof "running-copy:activate id= time=4294967295\n" - 1 + kLongestStartupId;

// The token of an activation question (its '\n' included): nothing when the line is no activation
// question. A question of a start of an older version, without id or time, gives an empty token;
// a part that is damaged (a bad character, too long, a time that is no 32-bit number) or unknown is
// left out, and the rest still counts: whichever start sent it still wants the game in front.
std::optional<ActivationToken> read_activation_question(std::string_view line);

}  // namespace platform
