// The frame for effects that play while a screen comes up: the effect is started when the screen
// is attached and polled by the screen's update until it is finished; its control covers the
// logical screen above the screen's root, swallows every event while it plays and lets the
// effect draw.
#pragma once

#include "lyra/gui/control.hpp"

namespace tolva::lyra {

class PushScreenEffectControl;

class PushScreenEffect {
public:
    explicit PushScreenEffect(int parameter) : parameter_(parameter) {}
    virtual ~PushScreenEffect() = default;

    // Called once when the effect is over or cut short.
    virtual void stop() {}
    // Called once when the screen starts the effect.
    virtual void start() {}
    virtual bool is_finished() { return false; }
    virtual void draw(Lyra::Graphics*) {}

    void set_control(PushScreenEffectControl* control) { control_ = control; }
    PushScreenEffectControl* control() const { return control_; }
    void set_running(bool running) { running_ = running; }
    bool is_running() const { return running_; }
    int parameter() const { return parameter_; }

private:
    int parameter_;
    PushScreenEffectControl* control_ = nullptr;
    bool running_ = false;
};

class PushScreenEffectControl : public Control {
public:
    explicit PushScreenEffectControl(PushScreenEffect* effect = nullptr) : effect_(effect) {}

    EventFilterResult wants_event(events::Event&) override { return true; }
    EventResult on_event(events::Event&) override { return true; }
    void draw(Lyra::Graphics* graphics) override {
        if (effect_ != nullptr) effect_->draw(graphics);
    }

    void set_effect(PushScreenEffect* effect) { effect_ = effect; }
    PushScreenEffect* effect() const { return effect_; }

private:
    PushScreenEffect* effect_;
};

}  // namespace tolva::lyra
