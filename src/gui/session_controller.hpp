// The base of the session controllers: it holds the session through which the screens reach the
// game data; the single-player controller owns its session.
#pragma once

#include <memory>

#include "core/session.hpp"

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

protected:
    void set_session(core::Session* session) { session_ = session; }

private:
    ScreenSystem* system_;
    core::Profiles* profiles_;
    core::Session* session_ = nullptr;
};

class SingleSessionController final : public SessionControllerBase {
public:
    SingleSessionController(ScreenSystem* system, core::Profiles& profiles);
    ~SingleSessionController() override;

    void start() override;
    void update() override {}

private:
    std::unique_ptr<core::SingleSession> session_;
};

}  // namespace tolva::orx::gui
