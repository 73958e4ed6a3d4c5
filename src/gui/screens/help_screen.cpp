// The help page: pictures, texts and effects read from "menu/help", particles spawned around their
// points with the classic generator's draws, and the show-help flag stored for the logged-on player.
#include "gui/screens/help_screen.hpp"

#include <algorithm>
#include <memory>

#include "core/campaign_player.hpp"
#include "core/session.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/render/renderer_spot.hpp"
#include "lyra/gui/animation_spot.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/image_buttons.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/statics.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

const char* const kHelpNode = "menu/help";

namespace {

std::string node(const std::string& child) { return kHelpNode + child; }

// The logged-on player's campaign record, or null when nobody is logged on.
std::shared_ptr<core::CampaignPlayer> campaign_player(core::Session& session) {
    const std::shared_ptr<core::Profile> profile = session.current_profile();
    return profile != nullptr ? profile->property<core::CampaignPlayer>() : nullptr;
}

float unit(platform::CrtRandom& random) {
    return static_cast<float>(random.next() / static_cast<double>(platform::CrtRandom::kMax));
}

}  // namespace

HelpScreen::HelpScreen(ScreenSystem* system)
    : BasicModalScreen(system, kHelpNode),
      ok_(std::make_unique<lyra::ImageTextPushButton>(control(), node("/ok"))),
      show_again_(std::make_unique<lyra::ImageCheckButton>(control(), node("/show-again"))) {
    ok_->set_on_click([this] { on_enter(); });
    const std::shared_ptr<core::CampaignPlayer> player = campaign_player(session());
    show_again_->set_checked(player != nullptr && !player->show_help());

    lyra::Skin& skin = lyra::skin();
    // What the page shows and says beyond its background: each picture cut to its node's size (a
    // strip's first cel), each text from the language file wrapped in its node's box. A skin
    // without them shows its background alone.
    const int pictures = skin.get_int(kHelpNode, "pictures_size", 0);
    for (int i = 0; i < pictures; ++i) {
        pictures_.push_back(std::make_unique<lyra::StaticImage>(control(), node("/picture" + std::to_string(i))));
    }
    const int labels = skin.get_int(kHelpNode, "labels_size", 0);
    for (int i = 0; i < labels; ++i) {
        const std::string label = node("/label" + std::to_string(i));
        auto text = std::make_unique<lyra::StaticText>(control(), label);
        std::string align;
        if (skin.try_get_string(label, "align", align) && align == "centre") text->spot().set_line_alignment(1);
        labels_.push_back(std::move(text));
    }
    const int statics = skin.get_int(kHelpNode, "static_effects_size");
    for (int i = 0; i < statics; ++i) {
        const std::string effect = node("/static_effect" + std::to_string(i));
        auto spot = std::make_shared<lyra::AnimationSpot>();
        spot->set_animation(skin.image(effect));
        spot->set_position(skin.position(effect));
        spot->set_loop(true);
        spot->set_play_time(skin.get_float(effect, "play_time"));
        spot->play();
        spot->set_current_time(skin.get_float(effect, "start_time"));
        static_effects_.push_back(std::move(spot));
    }
    const int movables = skin.get_int(kHelpNode, "movable_effects_size");
    for (int i = 0; i < movables; ++i) movable_effects_[node("/movable_effect" + std::to_string(i))];
}

HelpScreen::~HelpScreen() {
    labels_.clear();
    pictures_.clear();
    show_again_.reset();
    ok_.reset();
}

void HelpScreen::spawn(const std::string& effect_node) {
    lyra::Skin& skin = lyra::skin();
    const auto dispersion = static_cast<float>(skin.get_int(effect_node, "random_dispersion"));
    const math::Point2<int> centre = skin.position(effect_node);
    const float dy = -dispersion + unit(random_) * 2.0f * dispersion;
    const float dx = -dispersion + unit(random_) * 2.0f * dispersion;
    const float life = skin.get_float(effect_node, "play_time") + (unit(random_) - 0.5f);
    auto particle = std::make_shared<MovableAnimationSpot>(
        skin.image(effect_node), PointF{static_cast<float>(centre.x) + dx, static_cast<float>(centre.y) + dy}, life,
        false, true, true);
    particle->velocity = {0.0f, skin.get_float(effect_node, "speed_y")};
    movable_effects_[effect_node].push_back(std::move(particle));
}

Lyra::Rect HelpScreen::effects_reach() const {
    Lyra::Rect reach;
    const auto add = [&reach](const lyra::AnimationSpot& spot) { reach = reach.Covering(spot.reach()); };
    for (const auto& effect : static_effects_) add(*effect);
    for (const auto& [effect_node, particles] : movable_effects_) {
        for (const auto& particle : particles) add(*particle);
    }
    return reach;
}

void HelpScreen::update() {
    BasicModalScreen::update();
    // The effects move on a thirtieth of a second at a time, as animated screen backgrounds do:
    // the page is drawn again thirty times a second, not at every update, and whatever is drawn
    // in between shows them as they were.
    effects_due_ += static_cast<float>(screen_system()->step_ms()) / 1000.0f;
    if (effects_moved_ && effects_due_ < kEffectsStepSeconds) return;
    effects_moved_ = true;
    const float step = effects_due_;
    effects_due_ = 0.0f;
    // Only the effects move: where they were and where they are now is drawn again.
    const Lyra::Rect before = effects_reach();
    for (const auto& effect : static_effects_) effect->advance(step);
    for (auto& [effect_node, particles] : movable_effects_) {
        std::erase_if(particles, [](const auto& particle) { return !particle->is_playing(); });
    }
    for (auto& [effect_node, particles] : movable_effects_) {
        const int quantity = lyra::skin().get_int(effect_node, "quantity");
        for (auto missing = quantity - static_cast<int>(particles.size()); missing > 0; --missing) spawn(effect_node);
    }
    for (auto& [effect_node, particles] : movable_effects_) {
        for (const auto& particle : particles) particle->advance(step);
    }
    control()->mark_dirty(before);
    control()->mark_dirty(effects_reach());
}

void HelpScreen::on_enter() {
    if (const std::shared_ptr<core::CampaignPlayer> player = campaign_player(session())) {
        player->set_show_help(!show_again_->is_checked());
    }
    if (close_) close_();
}

void HelpScreen::on_escape() {
    if (close_) close_();
}

void HelpScreen::draw(Lyra::Graphics* graphics) {
    BasicModalScreen::draw(graphics);
    for (const auto& effect : static_effects_) effect->render(graphics);
    for (const auto& [effect_node, particles] : movable_effects_) {
        for (const auto& particle : particles) particle->render(graphics);
    }
}

HelpScreen* SessionControllerBase::create_help_screen() {
    return install(ScreenKind::help, std::make_unique<HelpScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
