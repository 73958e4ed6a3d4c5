// The splash screen: a sequence of logos, each fading in from the background colour, staying and
// fading out, then a report that the sequence has finished. A key or a click skips the rest (not a
// modifier, nor an Alt chord the system answers). The timer runs only as fast as frames are drawn,
// so no logo is skipped by a stalled display, and not at all while another screen lies over the
// sequence.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/graphics/color.hpp"
#include "lyra/gui/basic_screen.hpp"

namespace Lyra {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Lyra

namespace platform {
class MoviePlayer;
}

namespace tolva::lyra {

class LogoFaderObject {
public:
    virtual ~LogoFaderObject() = default;
    // opacity from 0 to 1.
    virtual void draw(Lyra::Graphics* graphics, float opacity) = 0;
    // An object that cannot be shown at all is skipped.
    virtual bool is_ended() const { return false; }
};

// A picture stretched over the whole playfield, whatever its own size.
class ImageLogoFaderObject : public LogoFaderObject {
public:
    explicit ImageLogoFaderObject(std::shared_ptr<Lyra::Image> image) : image_(std::move(image)) {}
    void draw(Lyra::Graphics* graphics, float opacity) override;

private:
    std::shared_ptr<Lyra::Image> image_;
};

// A movie under a veil of the background's black. It keeps the same fade-show-fade span as a
// picture whether the movie ends sooner or later. The platform's own player plays no movies: a
// movie that cannot start is skipped rather than shown as seconds of black.
class FlashLogoFaderObject : public LogoFaderObject {
public:
    // The platform's player unless one is given.
    explicit FlashLogoFaderObject(const std::string& movie_file,
                                  std::unique_ptr<platform::MoviePlayer> player = nullptr);
    ~FlashLogoFaderObject() override;
    void draw(Lyra::Graphics* graphics, float opacity) override;
    bool is_ended() const override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class LogoFaderScreen : public BasicScreen {
public:
    explicit LogoFaderScreen(ScreenSystem* system);
    ~LogoFaderScreen() override;

    void update() override;
    void draw(Lyra::Graphics* graphics) override;

    void set_show_time(float seconds);
    void set_fade_time(float seconds);
    void set_time_step(float seconds);
    void set_background_color(const Lyra::Color& color);
    void on_finished_callback(std::function<void()> callback);
    void set_cancelable(bool cancelable);
    void disable_cancel() { set_cancelable(false); }
    void add_image(std::shared_ptr<Lyra::Image> image);
    void add_fader(std::shared_ptr<LogoFaderObject> fader);

    // For tests and tools: 0 idle, 1 fading in, 2 showing, 3 fading out; the time left in it.
    int phase() const;
    float timer() const;
    std::size_t remaining() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tolva::lyra
