// The queued stack commands and the order of their hooks. The stack changes only inside update;
// screens destroyed meanwhile leave a null entry that the next pop over it removes, so a running
// update walk never sees its vector shrink under it.
#include "lyra/gui/screen_stack.hpp"

#include <algorithm>

#include "base/errors/exception.hpp"
#include "base/timing/profile_timer.hpp"

namespace tolva::screens {

// Push and pop calls only append a command and run the request hooks; update then drains the queue
// and carries out the changes. A plain push deactivates the old top, a modal push leaves it active
// beneath, and a pop re-enters whatever it uncovers. A destroyed screen's entry is nulled at once,
// outside the queue. The stack holds plain pointers and deletes no screen, so a pushed screen must
// stay alive until its command has run.
Screen::Screen(ScreenSystem* system) : system_(system) {}

Screen::~Screen() {
    // The system must outlive its screens, since a non-null system_ is dereferenced here. The
    // derived part is gone by now, so the hooks that the removal calls on this screen are the
    // empty ones of Screen.
    if (system_ != nullptr && system_->contains_screen(this)) system_->remove_screen(this);
}

void Screen::set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) {
        on_activate();
    } else {
        on_deactivate();
    }
}

void Screen::deactivate() {
    if (!active_) return;
    active_ = false;
    on_deactivate();
}

bool Screen::is_top() const { return system_ != nullptr && system_->top_screen() == this; }

ScreenSystem::ScreenSystem() = default;
ScreenSystem::~ScreenSystem() = default;

void ScreenSystem::push_screen(Screen* screen) {
    on_push_screen_requested(screen);
    request({kPush, screen});
}

void ScreenSystem::push_modal_screen(Screen* screen) {
    ProfileTimer timer("ScreenSystem::push_modal_screen(Screen* screen)");
    on_push_modal_screen_requested(screen);
    request({kPushModal, screen});
}

void ScreenSystem::pop_screen() {
    on_pop_screen_requested();
    request({kPop, nullptr});
}

void ScreenSystem::request(ScreenCommand command) {
    commands_.push_back(command);
    if (Screen* top = top_screen(); top != nullptr && !top->is_modal()) top->on_command_queued();
    // The top is looked up again because the hook before may have destroyed that screen. The
    // command is still only queued here, so the stack has not changed yet.
    if (Screen* top = top_screen(); top != nullptr) top->on_stack_changed();
}

void ScreenSystem::update() {
    execute_queue();
    on_update();
    // Indexes, not iterators: a screen's update may destroy a screen, which only nulls its entry.
    for (std::size_t i = 0; i < stack_.size(); ++i) {
        Screen* screen = stack_[i];
        if (screen != nullptr && screen->is_active()) screen->update();
    }
}

Screen* ScreenSystem::top_screen() const { return top_entry(); }

bool ScreenSystem::contains_screen(const Screen* screen) const {
    return std::find(stack_.begin(), stack_.end(), screen) != stack_.end();
}

bool ScreenSystem::has_queued_pop() const {
    return std::any_of(commands_.begin(), commands_.end(), [](const ScreenCommand& c) {
        return c.kind == kPop || c.kind == kPopTo || c.kind == kPopAll;
    });
}

void ScreenSystem::remove_screen(Screen* screen) {
    // The pop has to be requested before the entry is nulled, while the screen still counts as
    // top. With A below B, destroying B leaves A and null; the pop drops the null and re-enters A.
    // A pop already queued does that job.
    if (screen == top_screen() && screen->is_active() && !has_queued_pop()) pop_screen();
    auto entry = std::find(stack_.begin(), stack_.end(), screen);
    if (entry != stack_.end()) *entry = nullptr;
}

void ScreenSystem::execute_queue() {
    // Commands queued by the hooks of this pass run in the next pass of the same update.
    while (!commands_.empty()) {
        // Hooks may queue more commands, which could invalidate a loop running over commands_
        // itself, so each pass works on its own batch.
        const std::vector<ScreenCommand> pass = std::move(commands_);
        commands_.clear();
        for (const ScreenCommand& command : pass) execute(command);
    }
}

void ScreenSystem::execute(const ScreenCommand& command) {
    switch (command.kind) {
    case kPush:
        execute_push(command.screen);
        break;
    case kPushModal:
        execute_push_modal(command.screen);
        break;
    case kNotImplemented:
        throw_exception("NOT IMPLEMENTED");
    case kPop:
        execute_pop();
        break;
    case kPopTo:
        execute_pop_to(command.screen);
        break;
    case kPopAll:
        while (!stack_.empty()) execute_pop();
        break;
    default:
        break;
    }
}

void ScreenSystem::erase_entries(Screen* screen) { std::erase(stack_, screen); }

void ScreenSystem::execute_push(Screen* screen) {
    if (Screen* top = top_entry(); top != nullptr) {
        top->deactivate();
        top->on_leave_top();
    }
    // A screen pushed again moves up instead of appearing twice: A, B with A pushed becomes B, A.
    erase_entries(screen);
    stack_.push_back(screen);
    on_push_screen(screen);
    screen->on_enter_top();
    screen->set_active(true);
}

void ScreenSystem::execute_push_modal(Screen* screen) {
    ProfileTimer timer("ScreenSystem::push_modal_screen(Screen* screen)");
    if (Screen* top = top_entry(); top != nullptr) top->on_leave_top();
    erase_entries(screen);
    screen->set_modal(true);
    stack_.push_back(screen);
    on_push_modal_screen(screen);
    screen->on_enter_top();
    screen->set_active(true);
}

void ScreenSystem::execute_pop() {
    while (!stack_.empty()) {
        if (Screen* top = top_entry(); top != nullptr) {
            top->deactivate();
            top->on_leave_top();
        }
        // Runs before the entry goes, so an override can still find the leaving screen through
        // top_screen; null entries bring this call too.
        on_pop_screen();
        stack_.pop_back();
        if (Screen* uncovered = top_entry(); uncovered != nullptr) {
            uncovered->on_enter_top();
            uncovered->set_active(true);
            return;
        }
    }
}

void ScreenSystem::execute_pop_to(Screen* screen) {
    if (stack_.empty()) return;
    if (Screen* top = top_entry(); top != nullptr) {
        top->deactivate();
        top->on_leave_top();
    }
    stack_.pop_back();
    // The old top is already gone, so a target that was the top, or is absent, empties the stack.
    // With A, B, C, D and target B, D leaves, C is only deactivated and B is entered.
    while (!stack_.empty() && stack_.back() != screen) {
        if (Screen* top = stack_.back(); top != nullptr) top->deactivate();
        stack_.pop_back();
    }
    if (Screen* uncovered = top_entry(); uncovered != nullptr) {
        uncovered->on_enter_top();
        uncovered->set_active(true);
    }
}

}  // namespace tolva::screens
