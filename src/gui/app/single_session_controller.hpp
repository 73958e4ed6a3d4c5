// The session controller of this program: one player at a time, whose session it owns. It runs
// the start of the program (the logos, then loading, then the main menu) through the screen
// factory it inherits.
#pragma once

#include <memory>

#include "gui/flow/session_controller.hpp"

namespace tolva::orx::gui {

class SingleSessionController final : public SessionControllerBase {
public:
    SingleSessionController(ScreenSystem* system, core::Profiles& profiles);
    ~SingleSessionController() override;

    void start() override;
    void update() override {}

    void on_logos_finished();
    void on_loading_finished();

private:
    std::unique_ptr<core::SingleSession> session_;
};

}  // namespace tolva::orx::gui
