// The engine-independent screen stack: screens pushed, pushed modally and popped through a queue
// of commands that runs once per step inside ScreenSystem::update, each change announced through
// a fixed order of hooks. Nothing here knows about widgets, drawing or input.
#pragma once

#include <memory>
#include <vector>

namespace tolva::screens {

class ScreenSystem;

class Screen {
public:
    explicit Screen(ScreenSystem* system);
    // Leaves the stack: the entry is nulled, and the active top asks for its own pop.
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool is_active() const { return active_; }
    bool is_modal() const { return modal_; }
    void set_active(bool active);
    void deactivate();
    void set_modal(bool modal) { modal_ = modal; }
    bool is_top() const;
    ScreenSystem* system() const { return system_; }

    virtual void on_activate() {}
    virtual void on_deactivate() {}
    virtual void on_command_queued() {}
    virtual void on_enter_top() {}
    virtual void on_leave_top() {}
    virtual void on_stack_changed() {}
    virtual void update() {}
    virtual void spare_hook() {}

private:
    ScreenSystem* system_;
    bool active_ = false;
    bool modal_ = false;
};

class ScreenSystem {
public:
    enum CommandKind { kPush = 0, kPushModal = 1, kNotImplemented = 2, kPop = 3, kPopTo = 4, kPopAll = 5 };
    struct ScreenCommand {
        int kind = kPop;
        Screen* screen = nullptr;
    };

    ScreenSystem();
    // Executes nothing and calls no hooks.
    virtual ~ScreenSystem();
    ScreenSystem(const ScreenSystem&) = delete;
    ScreenSystem& operator=(const ScreenSystem&) = delete;

    void push_screen(Screen* screen);
    void push_modal_screen(Screen* screen);
    void pop_screen();
    // Runs the queued commands (and those their hooks queue), then updates the active screens
    // from the bottom of the stack to the top.
    void update();

    Screen* top_screen() const;
    bool contains_screen(const Screen* screen) const;
    bool stack_empty() const { return stack_.empty(); }
    bool command_queue_empty() const { return commands_.empty(); }
    bool has_queued_pop() const;
    // Only the screen destructor calls this.
    void remove_screen(Screen* screen);

    // The stack bottom first; an entry is null after its screen was destroyed.
    const std::vector<Screen*>& stack() const { return stack_; }

protected:
    virtual void on_push_screen_requested(Screen*) {}
    virtual void on_push_modal_screen_requested(Screen*) {}
    virtual void on_pop_screen_requested() {}
    virtual void on_push_screen(Screen*) {}
    virtual void on_push_modal_screen(Screen*) {}
    virtual void on_pop_screen() {}
    virtual void on_update() {}
    virtual void spare_hook() {}

private:
    void request(ScreenCommand command);
    void execute_queue();
    void execute(const ScreenCommand& command);
    void execute_push(Screen* screen);
    void execute_push_modal(Screen* screen);
    void execute_pop();
    void execute_pop_to(Screen* screen);
    void erase_entries(Screen* screen);
    // The top entry when the stack is not empty, which may be null.
    Screen* top_entry() const { return stack_.empty() ? nullptr : stack_.back(); }

    std::vector<Screen*> stack_;
    std::vector<ScreenCommand> commands_;
};

}  // namespace tolva::screens
