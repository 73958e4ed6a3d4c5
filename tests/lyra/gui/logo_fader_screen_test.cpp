// The splash sequence: each logo fades in, shows and fades out, counted per drawn frame, and holds
// still under a dialog; a key (not the system's Alt chords) or a click skips the rest; a movie logo keeps its span when the movie stops early and is skipped
// when it cannot start; pictures cover the whole playfield.
#include <memory>

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/gui/logo_fader_screen.hpp"
#include "platform/movie_player.hpp"
#include "screen_test_support.hpp"

namespace {

using namespace screen_test;
using tolva::lyra::LogoFaderScreen;
namespace wm = platform::wm;

std::shared_ptr<Lyra::Image> solid_picture(int width, int height, std::uint32_t argb) {
    auto image = std::make_shared<Lyra::MemoryImage>();
    image->Create(width, height);
    std::uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i) bits[i] = argb;
    image->OnPixelsChanged();
    return image;
}

class LogoFaderTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        use_canvas(16, 16);
        screen = std::make_unique<LogoFaderScreen>(&system);
        system.push_screen(screen.get());
        system.update();
        screen->on_finished_callback([this] { ++finished; });
    }
    void TearDown() override {
        screen.reset();
        ScreenSystemTest::TearDown();
    }
    // Frames are drawn into a corner of the playfield unless a test needs all of it.
    void use_canvas(int width, int height) {
        canvas.Create(width, height);
        canvas.Clear();
    }
    std::uint32_t pixel(int x, int y) { return canvas.GetBits()[y * canvas.GetWidth() + x] & 0xFFFFFF; }
    void draw() {
        Lyra::Graphics graphics(&canvas);
        screen->draw(&graphics);
    }
    // One application step with one frame.
    void step() {
        screen->update();
        draw();
    }
    // Steps until the phase changes; the number of steps taken.
    int steps_in_phase() {
        const int phase = screen->phase();
        int steps = 0;
        while (screen->phase() == phase && steps < 1000) {
            step();
            ++steps;
        }
        return steps;
    }

    Lyra::MemoryImage canvas;
    std::unique_ptr<LogoFaderScreen> screen;
    int finished = 0;
};

TEST_F(LogoFaderTest, EmptySequenceFinishesAtOnceAndShowsBlack) {
    canvas.GetBits()[0] = 0xFFFFFFFF;
    screen->update();
    EXPECT_EQ(finished, 1);
    draw();
    EXPECT_EQ(pixel(0, 0), 0u);
    screen->update();
    EXPECT_EQ(finished, 2);  // repeated while the sequence stays empty
}

TEST_F(LogoFaderTest, EachLogoFadesInShowsAndFadesOutIn63CountedUpdates) {
    screen->add_image(solid_picture(4, 4, 0xFFFF0000));
    screen->add_image(solid_picture(4, 4, 0xFF00FF00));
    screen->update();  // the first update enters the fade-in
    draw();
    EXPECT_EQ(screen->phase(), 1);
    // The first frame shows step / fade time of the logo.
    EXPECT_NEAR(static_cast<double>(pixel(0, 0) >> 16), 0.016 * 255, 2.0);
    EXPECT_EQ(steps_in_phase() + 1, 63);
    EXPECT_EQ(screen->phase(), 2);
    use_canvas(800, 600);
    step();
    // Shown at full opacity (the engine's tinted stretch keeps 254 of 255), stretched from 4 x 4
    // over the whole playfield.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{799, 599}, std::pair{400, 300}}) {
        EXPECT_GE(pixel(x, y) >> 16, 254u);
        EXPECT_EQ(pixel(x, y) & 0xFFFF, 0u);
    }
    use_canvas(16, 16);
    EXPECT_EQ(steps_in_phase() + 1, 63);
    EXPECT_EQ(screen->phase(), 3);
    EXPECT_EQ(steps_in_phase(), 63);
    EXPECT_EQ(screen->phase(), 1);
    EXPECT_EQ(screen->remaining(), 1u);
    EXPECT_EQ(finished, 0);
    steps_in_phase();
    steps_in_phase();
    steps_in_phase();
    EXPECT_EQ(screen->phase(), 0);
    EXPECT_EQ(screen->remaining(), 0u);
    EXPECT_EQ(finished, 1);
}

TEST_F(LogoFaderTest, TimerWaitsForFrames) {
    screen->add_image(solid_picture(2, 2, 0xFFFFFFFF));
    screen->update();
    const float after_first = screen->timer();
    screen->update();
    screen->update();
    EXPECT_FLOAT_EQ(screen->timer(), after_first);
    draw();
    screen->update();
    EXPECT_LT(screen->timer(), after_first);
}

TEST_F(LogoFaderTest, KeyOrClickSkipsTheRest) {
    for (const unsigned int message : {wm::kKeyDown, wm::kLeftButtonDown}) {
        screen->add_image(solid_picture(2, 2, 0xFFFFFFFF));
        screen->add_image(solid_picture(2, 2, 0xFFFFFFFF));
        step();
        step();
        finished = 0;
        send(message, 32);
        EXPECT_EQ(screen->remaining(), 0u);
        EXPECT_EQ(finished, 1);
        canvas.GetBits()[0] = 0xFFFFFFFF;
        draw();
        EXPECT_EQ(pixel(0, 0), 0u);
        screen->update();
        EXPECT_EQ(finished, 2);
    }
}

TEST_F(LogoFaderTest, DisabledCancelIgnoresInput) {
    screen->add_image(solid_picture(2, 2, 0xFFFFFFFF));
    screen->disable_cancel();
    step();
    send(wm::kKeyDown, 27);
    send(wm::kLeftButtonDown);
    EXPECT_EQ(screen->remaining(), 1u);
    EXPECT_EQ(finished, 0);
}

// Alt+F4 and Alt+Enter are the system's (closing the window, switching the screen mode), and a
// modifier alone begins such a chord: none of them skips a logo, and a plain key afterwards does.
TEST_F(LogoFaderTest, ModifiersAndAltChordsDoNotSkip) {
    constexpr int kF4 = 0x73;
    screen->add_image(solid_picture(2, 2, 0xFFFFFFFF));
    step();
    for (const int modifier : {platform::vk::kShift, platform::vk::kControl, platform::vk::kLeftWindows}) {
        send(wm::kKeyDown, modifier);
        send(wm::kKeyUp, modifier);
    }
    send(wm::kSysKeyDown, platform::vk::kMenu);
    send(wm::kSysKeyDown, kF4);
    send(wm::kSysKeyDown, platform::vk::kReturn);
    send(wm::kSysKeyUp, platform::vk::kMenu);
    EXPECT_EQ(screen->remaining(), 1u);
    EXPECT_EQ(finished, 0);
    send(wm::kKeyDown, platform::vk::kReturn);
    EXPECT_EQ(screen->remaining(), 0u);
    EXPECT_EQ(finished, 1);
}

// A dialog over the logos (the close question) has the input to itself, and the logos wait under
// it: after it they go on from where they were.
TEST_F(LogoFaderTest, UnderADialogTheLogosHoldStillAndTakeNoInput) {
    screen->add_image(solid_picture(2, 2, 0xFFFFFFFF));
    screen->add_image(solid_picture(2, 2, 0xFFFFFFFF));
    for (int i = 0; i < 10; ++i) step();
    const int phase = screen->phase();
    const float timer = screen->timer();
    tolva::lyra::BasicScreen dialog(&system, "");
    system.push_modal_screen(&dialog);
    system.update();
    for (int i = 0; i < 500; ++i) {
        system.update();
        draw();
    }
    send(wm::kKeyDown, platform::vk::kEscape);
    send(wm::kLeftButtonDown, 0, point_lparam(5, 5));
    EXPECT_EQ(screen->phase(), phase);
    EXPECT_FLOAT_EQ(screen->timer(), timer);
    EXPECT_EQ(screen->remaining(), 2u);
    EXPECT_EQ(finished, 0);

    system.pop_screen();
    system.update();
    draw();
    system.update();
    // A step or two on, not the hundreds of steps taken under the dialog.
    EXPECT_EQ(screen->phase(), phase);
    EXPECT_LT(screen->timer(), timer);
    EXPECT_GT(screen->timer(), timer - 0.1f);
}

// Plays once started and stops when told; loads anything.
class ShortMovie : public platform::MoviePlayer {
public:
    explicit ShortMovie(bool* playing) : playing_(playing) {}
    void set_site(platform::MovieSite*) override {}
    void advise(platform::MovieEventSink*) override {}
    void unadvise() override {}
    void set_transparent(bool) override {}
    bool load(const std::string&) override { return true; }
    bool play() override { return *playing_ = true; }
    void stop() override { *playing_ = false; }
    bool is_playing() const override { return *playing_; }
    void set_object_rects(const platform::MovieRect&, const platform::MovieRect&) override {}
    void window_message(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    bool draw(std::uint32_t*, int, int, int, const platform::MovieRect&) override { return true; }
    platform::CursorId cursor() const override { return 0; }

private:
    bool* playing_;
};

TEST_F(LogoFaderTest, AMovieThatStopsEarlyKeepsTheWholeFadeShowFadeSpan) {
    bool playing = false;
    screen->add_fader(std::make_shared<tolva::lyra::FlashLogoFaderObject>(
        "data/intro.swf", std::make_unique<ShortMovie>(&playing)));
    screen->update();
    draw();
    ASSERT_TRUE(playing);
    playing = false;  // the movie has ended after its first frame
    EXPECT_EQ(steps_in_phase() + 1, 63);
    EXPECT_EQ(steps_in_phase(), 63);
    EXPECT_EQ(screen->remaining(), 1u);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(steps_in_phase(), 63);
    EXPECT_EQ(screen->remaining(), 0u);
    EXPECT_EQ(finished, 1);
}

TEST_F(LogoFaderTest, MovieLogoIsSkippedAsEnded) {
    screen->add_fader(std::make_shared<tolva::lyra::FlashLogoFaderObject>("data/intro.swf"));
    screen->add_image(solid_picture(2, 2, 0xFF0000FF));
    step();
    EXPECT_EQ(screen->remaining(), 1u);
    EXPECT_EQ(screen->phase(), 1);
    EXPECT_EQ(finished, 0);
}

}  // namespace
