// The null movie player: it loads, plays and draws nothing and never calls its site or sink, so
// every movie is over as soon as it is asked whether it still plays.
#include "platform/movie_player.hpp"

namespace platform {

namespace {
class NullMoviePlayer final : public MoviePlayer {
public:
    void set_site(MovieSite*) override {}
    void advise(MovieEventSink*) override {}
    void unadvise() override {}
    void set_transparent(bool) override {}
    bool load(const std::string&) override { return false; }
    // Starting succeeds, so the host goes on to see the movie end instead of a failure.
    bool play() override { return true; }
    void stop() override {}
    bool is_playing() const override { return false; }
    void set_object_rects(const MovieRect&, const MovieRect&) override {}
    void window_message(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    // Nothing to render: the host's background stays as it is.
    bool draw(std::uint32_t*, int, int, int, const MovieRect&) override { return true; }
    CursorId cursor() const override { return 0; }
};
}  // namespace

std::unique_ptr<MoviePlayer> create_movie_player() {
    return std::make_unique<NullMoviePlayer>();
}

}  // namespace platform
