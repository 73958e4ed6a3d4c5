// The loading screen: loads the resource group "Common" a slice of time per update with a
// progress bar, then closes by itself or shows its continue button, and installs the cursors. A
// picture or a font that fails to load ends the start (StartFailure); a sound is reported and
// skipped.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/flow/screen_bases.hpp"

namespace tolva::lyra {
class ImagePushButton;
class StaticImage;
}  // namespace tolva::lyra

namespace tolva::orx::gui {

class LoadingScreen final : public BasicScreen {
public:
    LoadingScreen(ScreenSystem* system, const std::string& name, int unused_flag);
    ~LoadingScreen() override;

    void set_on_finished(std::function<void()> callback) { on_finished_ = std::move(callback); }
    void on_enter_top() override;
    void on_leave_top() override;
    void update() override;

    bool done() const { return done_; }
    int failed_entries() const { return failed_; }
    lyra::ImagePushButton* continue_button() const { return continue_.get(); }
    lyra::StaticImage* progress_bar() const { return progress_.get(); }

private:
    void finish_loading();
    void install_cursors();

    std::function<void()> on_finished_;
    bool proceed_ = false;
    std::unique_ptr<lyra::StaticImage> progress_;
    std::unique_ptr<lyra::StaticImage> progress_background_;
    bool done_ = false;
    std::unique_ptr<lyra::ImagePushButton> continue_;
    int failed_ = 0;
};

}  // namespace tolva::orx::gui
