// The events of the input router: one object per queued window message (two for a double click),
// told apart by dynamic type, with the router's input state they read on demand, the handler
// protocol (the first control that handles an event claims it) and the two answers of a control.
#pragma once

#include <array>
#include <cstdint>

#include "base/values/point2.hpp"

namespace tolva::lyra {

class Control;

// The router's input state: the cursor as of the last routed mouse move and the held keys.
class Input {
public:
    virtual ~Input() = default;

    void set_position(math::Point2<int> position) { position_ = position; }
    math::Point2<int> position() const { return position_; }
    void move_by(math::Point2<int> offset) { position_ += offset; }
    void set_key_state(int key_code, bool down);
    bool is_key_down(int key_code) const;

private:
    math::Point2<int> position_;
    std::array<std::uint8_t, 256> keys_{};
};

// The answer of wants_event: accepted puts the control on the event's candidate list.
struct EventFilterResult {
    EventFilterResult() = default;
    EventFilterResult(bool value) : accepted(value) {}  // NOLINT: built from a bool on purpose
    bool accepted = false;
};

// The answer of on_event: handled asks to become the event's handler.
struct EventResult {
    EventResult() = default;
    EventResult(bool value) : handled(value) {}  // NOLINT: built from a bool on purpose
    bool handled = false;
};

// Which modifier keys modifiers_down looks at.
struct ModifierMask {
    bool shift = true;
    bool control = true;
    bool alt = true;
    bool windows = true;
};

namespace events {

class Event {
public:
    virtual ~Event() = default;
    Control* handler() const { return handler_; }
    void set_handler(Control* control) { handler_ = control; }

private:
    Control* handler_ = nullptr;
};

class CursorEvent : public Event {};
class KeyboardEvent : public Event {};

class ActivatedEvent : public Event {
public:
    explicit ActivatedEvent(int value) : value_(value) {}
    int value() const { return value_; }

private:
    int value_;
};
class CursorActivatedEvent : public ActivatedEvent {
public:
    using ActivatedEvent::ActivatedEvent;
};
class KeyboardActivatedEvent : public ActivatedEvent {
public:
    using ActivatedEvent::ActivatedEvent;
};

}  // namespace events

// The part of a router event that reaches the router's input state. The state outlives the event.
class BasicEvent {
public:
    explicit BasicEvent(const Input& input) : input_(&input) {}
    const Input& input() const { return *input_; }

private:
    const Input* input_;
};

class CursorEvent : public events::CursorEvent, public BasicEvent {
public:
    using BasicEvent::BasicEvent;
    // The router's cursor now, in logical window coordinates (what hit_test expects).
    math::Point2<int> position() const { return input().position(); }
    bool is_key_down(int key_code) const { return input().is_key_down(key_code); }
};

class PositionEvent : public CursorEvent {
public:
    PositionEvent(const Input& input, math::Point2<int> movement) : CursorEvent(input), movement_(movement) {}
    math::Point2<int> movement() const { return movement_; }

private:
    math::Point2<int> movement_;
};

class SelectPressEvent : public CursorEvent { using CursorEvent::CursorEvent; };
class SelectReleaseEvent : public CursorEvent { using CursorEvent::CursorEvent; };
// The double click of the select button; always follows a SelectPressEvent of the same message.
class OpenEvent_ : public CursorEvent { using CursorEvent::CursorEvent; };
class MiddlePressEvent : public CursorEvent { using CursorEvent::CursorEvent; };
class MiddleReleaseEvent : public CursorEvent { using CursorEvent::CursorEvent; };
class ContextPressEvent : public CursorEvent { using CursorEvent::CursorEvent; };
class ContextReleaseEvent : public CursorEvent { using CursorEvent::CursorEvent; };
class ContextOpenEvent : public CursorEvent { using CursorEvent::CursorEvent; };

class WheelEvent : public CursorEvent {
public:
    WheelEvent(const Input& input, int delta) : CursorEvent(input), delta_(delta) {}
    // The raw wheel delta: 120 per notch away from the user, negative towards.
    int delta() const { return delta_; }

private:
    int delta_;
};

class KeyboardEvent : public events::KeyboardEvent, public BasicEvent {
public:
    using BasicEvent::BasicEvent;
    bool is_key_down(int key_code) const { return input().is_key_down(key_code); }
    bool any_modifier_down() const { return modifiers_down(ModifierMask{}); }
    bool modifiers_down(const ModifierMask& mask) const;
};

class KeyEvent : public KeyboardEvent {
public:
    KeyEvent(const Input& input, int key_code, bool repeat) : KeyboardEvent(input), key_code_(key_code), repeat_(repeat) {}
    int key_code() const { return key_code_; }
    bool is_repeat() const { return repeat_; }

private:
    int key_code_;
    bool repeat_;
};

class KeyPressEvent : public KeyEvent {
public:
    KeyPressEvent(const Input& input, int key_code, bool repeat) : KeyEvent(input, key_code, repeat) {}
};

class KeyReleaseEvent : public KeyEvent {
public:
    KeyReleaseEvent(const Input& input, int key_code) : KeyEvent(input, key_code, false) {}
};

// A typed character: the whole UTF-16 unit of the message, so letters past Latin-1 reach edit
// boxes intact.
class CharEvent : public KeyboardEvent {
public:
    CharEvent(const Input& input, wchar_t character, bool repeat)
        : KeyboardEvent(input), character_(character), repeat_(repeat) {}
    wchar_t character() const { return character_; }
    bool is_repeat() const { return repeat_; }

private:
    wchar_t character_;
    bool repeat_;
};

}  // namespace tolva::lyra
