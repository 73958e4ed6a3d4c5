// The logo sequence: phases per logo (fade in, show, fade out), counted per drawn frame and held
// while a dialog covers it, a cancel control that takes a click or a key of the player's own, and
// the two kinds of logo.
#include "lyra/gui/logo_fader_screen.hpp"

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/widgets/movie_widget.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/skin_access.hpp"
#include "platform/messages.hpp"

namespace tolva::lyra {

namespace {

enum Phase { kIdle = 0, kFadingIn = 1, kShowing = 2, kFadingOut = 3 };

// The playfield of the running application, else the skin's logical screen.
math::Dimensions2<int> playfield() {
    if (Lyra::gApplication != nullptr) return {Lyra::gApplication->mWidth, Lyra::gApplication->mHeight};
    return skin_access::screen_size();
}

std::unique_ptr<Lyra::MemoryImage> filled_picture(const Lyra::Color& color) {
    const math::Dimensions2<int> size = playfield();
    auto image = std::make_unique<Lyra::MemoryImage>();
    image->Create(size.width, size.height);
    image->Clear();
    image->FillRect(Lyra::Rect(0, 0, size.width, size.height), color, 0);
    return image;
}

int opacity_byte(float opacity) { return static_cast<int>(opacity * 255.0f + 0.5f); }

// Frames come at the machine's pace, which a demo cannot hold: while one is recorded or played,
// the logos go by steps, so that a played demo meets the same logo at the same step.
bool paced_by_steps() {
    return Lyra::gApplication != nullptr && (Lyra::gApplication->mRecordingDemo || Lyra::gApplication->mPlayingDemo);
}

// A key that says nothing to the logos by itself: a modifier held for a chord with the next key.
bool is_modifier_key(int key_code) {
    namespace vk = platform::vk;
    return key_code == vk::kShift || key_code == vk::kControl || key_code == vk::kMenu || key_code == vk::kLeftWindows ||
           key_code == vk::kRightWindows;
}

// Whether a key press skips a logo: the system's Alt chords (Alt+F4 closing the window, Alt+Enter
// switching the screen mode) and the modifiers they begin with are not the player's skip.
bool skips(const KeyPressEvent& key) {
    return !is_modifier_key(key.key_code()) && !key.modifiers_down(ModifierMask{.shift = false, .control = false, .alt = true, .windows = false});
}

// Takes any select press or skipping key press, while its screen is the top one (a dialog over the
// logos has the input to itself), and calls its callback.
class CancelControl : public Control {
public:
    CancelControl(Control* parent, std::function<bool()> listening, std::function<void()> cancel)
        : Control(parent, std::string()), listening_(std::move(listening)), cancel_(std::move(cancel)) {}

    EventFilterResult wants_event(events::Event& event) override {
        if (!listening_()) return false;
        if (dynamic_cast<SelectPressEvent*>(&event) != nullptr) return true;
        const auto* key = dynamic_cast<KeyPressEvent*>(&event);
        return key != nullptr && skips(*key);
    }
    EventResult on_event(events::Event&) override {
        cancel_();
        return {};
    }

private:
    std::function<bool()> listening_;
    std::function<void()> cancel_;
};

}  // namespace

// ---- the logos ----

void ImageLogoFaderObject::draw(Lyra::Graphics* graphics, float opacity) {
    if (!image_) return;
    const math::Dimensions2<int> size = playfield();
    const Lyra::Rect whole(0, 0, size.width, size.height);
    graphics->mDestImage->StretchBlt(image_.get(), whole, Lyra::Rect(0, 0, image_->GetWidth(), image_->GetHeight()),
                                     whole, Lyra::Color(255, 255, 255, opacity_byte(opacity)), 0, true);
}

struct FlashLogoFaderObject::Impl {
    // The veil over the movie: black that thins as the opacity grows.
    class Fader : public Lyra::Widget {
    public:
        void Draw(Lyra::Graphics* graphics) override {
            const int alpha = opacity_byte(1.0f - opacity);
            graphics->mDestImage->Blt(veil.get(), 0, 0, Lyra::Rect(0, 0, veil->GetWidth(), veil->GetHeight()),
                                      Lyra::Color(255, 255, 255, alpha), 0);
        }
        float opacity = 0.0f;
        std::unique_ptr<Lyra::MemoryImage> veil;
    };

    explicit Impl(std::unique_ptr<platform::MoviePlayer> player) : flash(0, nullptr, std::move(player)) {}

    Lyra::FlashWidget flash;
    Fader fader;
    bool started = false;
};

FlashLogoFaderObject::FlashLogoFaderObject(const std::string& movie_file,
                                           std::unique_ptr<platform::MoviePlayer> player)
    : impl_(std::make_unique<Impl>(std::move(player))) {
    const math::Dimensions2<int> size = playfield();
    impl_->flash.Resize(0, 0, size.width, size.height);
    // A player that is not playing right after the start has nothing to show (the platform's own
    // player never plays).
    impl_->started = impl_->flash.PlayMovie(movie_file) && impl_->flash.mPlayer->is_playing();
    impl_->fader.Resize(0, 0, size.width, size.height);
    impl_->fader.veil = filled_picture(Lyra::Color(0, 0, 0, 255));
    impl_->flash.AddWidget(&impl_->fader);
}

FlashLogoFaderObject::~FlashLogoFaderObject() { impl_->flash.RemoveWidget(&impl_->fader); }

// Only a movie that never started counts: once it plays, its own end has no say in the logo's
// time on screen.
bool FlashLogoFaderObject::is_ended() const {
    return !impl_->started;
}

void FlashLogoFaderObject::draw(Lyra::Graphics* graphics, float opacity) {
    impl_->fader.opacity = opacity;
    impl_->flash.Draw(graphics);
    impl_->fader.Draw(graphics);
}

// ---- the screen ----

struct LogoFaderScreen::Impl {
    Impl(LogoFaderScreen* owner, Control* root_control)
        : root(root_control), cancel_control(root_control, [owner] { return owner->is_top(); }, [this] { cancel(); }) {}

    void finished() {
        if (finished_callback) finished_callback();
    }
    void cancel() {
        if (!cancelable) return;
        sequence.clear();
        finished();
    }
    void advance_phase() {
        if (sequence.empty() || timer > 0.0f) return;
        if (phase == kFadingIn) {
            phase = kShowing;
            timer = show_time;
        } else if (phase == kShowing) {
            phase = kFadingOut;
            timer = fade_time;
        } else if (phase == kFadingOut) {
            sequence.pop_front();
            if (sequence.empty()) {
                phase = kIdle;
                finished();
            } else {
                phase = kFadingIn;
                timer = fade_time;
            }
        }
    }
    float opacity() const {
        // A zero fade time shows the logo at once instead of dividing by it.
        if (phase == kShowing || fade_time <= 0.0f) return 1.0f;
        const float faded = (fade_time - timer) / fade_time;
        const float value = phase == kFadingIn ? faded : 1.0f - faded;
        return value > 1.0f ? 1.0f : value;
    }

    std::deque<std::shared_ptr<LogoFaderObject>> sequence;
    std::unique_ptr<Lyra::MemoryImage> background;
    float show_time = 2.0f;
    float fade_time = 2.0f;
    float timer = 0.0f;
    bool drawn = true;
    int phase = kIdle;
    bool cancelable = true;
    float time_step = 0.032f;
    std::function<void()> finished_callback;
    Control* root;
    CancelControl cancel_control;
};

LogoFaderScreen::LogoFaderScreen(ScreenSystem* system)
    : BasicScreen(system, std::string()), impl_(std::make_unique<Impl>(this, control())) {
    set_background_color(Lyra::Color(0, 0, 0));
    const math::Dimensions2<int> size = playfield();
    control()->set_position({0, 0});
    control()->set_dimensions(size);
}

LogoFaderScreen::~LogoFaderScreen() = default;

void LogoFaderScreen::update() {
    BasicScreen::update();
    // Under a dialog (the close question) the logos hold still, to go on where they were after it.
    if (!is_top()) return;
    Impl& impl = *impl_;
    // A logo that cannot be shown (a movie here) is skipped as ended.
    bool skipped = false;
    while (!impl.sequence.empty() && impl.sequence.front()->is_ended()) {
        impl.sequence.pop_front();
        skipped = true;
    }
    if (skipped) impl.phase = kIdle;
    if (impl.sequence.empty()) {
        impl.finished();
        return;
    }
    const bool by_steps = paced_by_steps();
    if (!impl.drawn && !by_steps) return;
    impl.drawn = false;
    if (impl.phase == kIdle) {
        impl.phase = kFadingIn;
        impl.timer = impl.fade_time;
    }
    impl.timer -= impl.time_step;
    if (by_steps) impl.advance_phase();
    impl.root->mark_dirty();
}

void LogoFaderScreen::draw(Lyra::Graphics* graphics) {
    Impl& impl = *impl_;
    impl.drawn = true;
    graphics->DrawImage(impl.background.get(), 0, 0);
    if (impl.phase == kIdle || impl.sequence.empty()) return;
    const float opacity = impl.opacity();
    if (opacity > 0.0f) impl.sequence.front()->draw(graphics, opacity);
    if (!paced_by_steps() && is_top()) impl.advance_phase();
}

void LogoFaderScreen::set_show_time(float seconds) { impl_->show_time = seconds; }
void LogoFaderScreen::set_fade_time(float seconds) { impl_->fade_time = seconds; }
void LogoFaderScreen::set_time_step(float seconds) { impl_->time_step = seconds; }
void LogoFaderScreen::set_background_color(const Lyra::Color& color) { impl_->background = filled_picture(color); }
void LogoFaderScreen::on_finished_callback(std::function<void()> callback) {
    impl_->finished_callback = std::move(callback);
}
void LogoFaderScreen::set_cancelable(bool cancelable) { impl_->cancelable = cancelable; }
void LogoFaderScreen::add_image(std::shared_ptr<Lyra::Image> image) {
    add_fader(std::make_shared<ImageLogoFaderObject>(std::move(image)));
}
void LogoFaderScreen::add_fader(std::shared_ptr<LogoFaderObject> fader) { impl_->sequence.push_back(std::move(fader)); }
int LogoFaderScreen::phase() const { return impl_->phase; }
float LogoFaderScreen::timer() const { return impl_->timer; }
std::size_t LogoFaderScreen::remaining() const { return impl_->sequence.size(); }

}  // namespace tolva::lyra
