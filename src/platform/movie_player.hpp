// The windowless movie player the engine hosts inside a widget: it loads a movie file, plays and
// stops it, renders into 32-bit ARGB pixels, takes the window's mouse messages, and reports the
// areas it wants redrawn, its script events and the cursor it wants. No movie player exists on
// this platform: create_movie_player gives the null player, which loads nothing, draws nothing
// and is never playing, so a movie reports its end at once and whatever waits for it goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_system.hpp"

namespace platform {

// Left, top, right and bottom edges, right and bottom exclusive.
struct MovieRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Where the player asks to be redrawn (the host's side of the player).
class MovieSite {
public:
    virtual ~MovieSite() = default;
    // A rectangle in the host window's coordinates; null: the whole movie.
    virtual void invalidate_rect(const MovieRect* rect) = 0;
};

// One argument of a player event: text, or some other kind of value.
struct MovieEventArgument {
    bool is_text = false;
    std::string text;
};

// Receives the player's events by dispatch number; arguments come last first, as dispatched.
class MovieEventSink {
public:
    static constexpr std::int32_t kReadyStateChange = -609;
    static constexpr std::int32_t kProgress = 1958;
    static constexpr std::int32_t kScriptCommand = 150;
    static constexpr std::uint32_t kUnknownEvent = 0x80020003u;

    virtual ~MovieEventSink() = default;
    // 0 when handled, kUnknownEvent for an event number the sink does not know.
    virtual std::uint32_t invoke(std::int32_t dispatch_id,
                                 const std::vector<MovieEventArgument>& arguments) = 0;
};

class MoviePlayer {
public:
    virtual ~MoviePlayer() = default;

    // Neither is owned; null detaches.
    virtual void set_site(MovieSite* site) = 0;
    virtual void advise(MovieEventSink* sink) = 0;
    virtual void unadvise() = 0;
    // Whether the movie leaves its background visible.
    virtual void set_transparent(bool transparent) = 0;
    // An absolute path; false when nothing could be loaded.
    virtual bool load(const std::string& path) = 0;
    virtual bool play() = 0;
    virtual void stop() = 0;
    virtual bool is_playing() const = 0;
    // Where the movie lies in the host window, and what of it shows.
    virtual void set_object_rects(const MovieRect& position, const MovieRect& clip) = 0;
    // A mouse message of the window's message numbers, the point in window coordinates.
    virtual void window_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) = 0;
    // Renders the movie's bounds (0, 0, width, height) into ARGB words (pitch in words), only
    // inside clip; false when it cannot render now.
    virtual bool draw(std::uint32_t* pixels, int width, int height, int pitch, const MovieRect& clip) = 0;
    // The cursor the movie wants over it; 0 for the ordinary arrow.
    virtual CursorId cursor() const = 0;
};

// The player of this platform: always the null player.
std::unique_ptr<MoviePlayer> create_movie_player();

}  // namespace platform
