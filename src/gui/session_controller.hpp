// The base of the session controllers: it holds the session through which the screens reach the
// game data; the single-player controller owns its session.
#pragma once

#include <memory>

#include "core/session.hpp"
#include "gui/loading_screen.hpp"
#include "gui/modal_screen_with_text.hpp"

namespace tolva::orx::gui {

class ScreenSystem;

class SessionControllerBase {
public:
    SessionControllerBase(ScreenSystem* system, core::Profiles& profiles) : system_(system), profiles_(&profiles) {}
    virtual ~SessionControllerBase() = default;
    SessionControllerBase(const SessionControllerBase&) = delete;
    SessionControllerBase& operator=(const SessionControllerBase&) = delete;

    virtual void start() = 0;
    virtual void update() = 0;

    ScreenSystem* screen_system() const { return system_; }
    core::Profiles& profiles() const { return *profiles_; }
    core::Session* session() const { return session_; }

    // Each create operation builds the new screen first, then destroys the one of its kind made
    // before; the caller must have taken that one off the stack.
    LoadingScreen* create_loading_screen(const std::string& name, int flag);
    ConfirmCloseGameScreen* create_confirm_close_game_screen();

protected:
    void set_session(core::Session* session) { session_ = session; }

private:
    ScreenSystem* system_;
    core::Profiles* profiles_;
    core::Session* session_ = nullptr;

protected:
    // Screen slots, destroyed before the session.
    std::unique_ptr<LoadingScreen> loading_screen_;
    std::unique_ptr<ConfirmCloseGameScreen> confirm_close_game_screen_;
};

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
