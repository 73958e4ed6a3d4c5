// Message-box requests, the headless back end and the choice of back end.
#include "platform/message_box.hpp"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

// Carries a message-box request to the installed back end and brings the answer back.
// show_message_box picks the back end on each call and goes through show(), which passes the
// request to that back end's show_box. While no back end is installed, the headless one serves: it
// records the request, takes its answer from a script or from the request's default button, and
// writes both out as text. The installed pointer is atomic, and the headless state is guarded by
// its own mutex.
std::atomic<MessageBoxBackend*> g_backend{nullptr};

const char* buttons_name(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return "OK";
        case MessageButtons::OkCancel: return "OK/Cancel";
        case MessageButtons::RetryCancel: return "Retry/Cancel";
        case MessageButtons::AbortRetryIgnore: return "Abort/Retry/Ignore";
        case MessageButtons::YesNo: return "Yes/No";
        case MessageButtons::YesNoCancel: return "Yes/No/Cancel";
    }
    return "?";
}

}  // namespace

// The order matters: default_button is an index into this list, counted from 0.
std::vector<MessageAnswer> buttons_of(MessageButtons buttons) {
    using A = MessageAnswer;
    switch (buttons) {
        case MessageButtons::Ok: return {A::Ok};
        case MessageButtons::OkCancel: return {A::Ok, A::Cancel};
        case MessageButtons::RetryCancel: return {A::Retry, A::Cancel};
        case MessageButtons::AbortRetryIgnore: return {A::Abort, A::Retry, A::Ignore};
        case MessageButtons::YesNo: return {A::Yes, A::No};
        case MessageButtons::YesNoCancel: return {A::Yes, A::No, A::Cancel};
    }
    return {A::Ok};
}

// With YesNoCancel, default_button 1 gives No; 3 is past the end and falls back to the first
// button, Yes.
MessageAnswer default_answer(const MessageBoxRequest& request) {
    const std::vector<MessageAnswer> answers = buttons_of(request.buttons);
    return request.default_button < answers.size() ? answers[request.default_button] : answers.front();
}

const char* answer_name(MessageAnswer answer) {
    switch (answer) {
        case MessageAnswer::None: return "none";
        case MessageAnswer::Ok: return "OK";
        case MessageAnswer::Cancel: return "Cancel";
        case MessageAnswer::Abort: return "Abort";
        case MessageAnswer::Retry: return "Retry";
        case MessageAnswer::Ignore: return "Ignore";
        case MessageAnswer::Yes: return "Yes";
        case MessageAnswer::No: return "No";
    }
    return "?";
}

MessageAnswer MessageBoxBackend::show(const MessageBoxRequest& request) { return show_box(request); }

MessageAnswer HeadlessMessageBoxes::show_box(const MessageBoxRequest& request) {
    Sink sink;
    MessageAnswer answer;
    {
        std::lock_guard lock(mutex_);
        shown_.push_back(request);
        // Each box uses up one scripted answer: with only No scripted, a first YesNo box returns
        // No and a second its default. A scripted answer is not checked against the request's
        // buttons.
        if (script_.empty()) {
            answer = default_answer(request);
        } else {
            answer = script_.front();
            script_.pop_front();
        }
        // Copied so that it runs after the lock is released: a sink may then call shown() or
        // set_sink() without blocking on itself.
        sink = sink_;
    }
    const std::string line = std::string("message box \"") + request.title + "\" [" + buttons_name(request.buttons) +
                             "]: " + request.text + "\n  -> " + answer_name(answer) + "\n";
    if (sink) sink(line);
    else std::fputs(line.c_str(), stderr);
    return answer;
}

void HeadlessMessageBoxes::script_answers(std::vector<MessageAnswer> answers) {
    std::lock_guard lock(mutex_);
    // Replaces whatever answers were still unused.
    script_.assign(answers.begin(), answers.end());
}

void HeadlessMessageBoxes::set_sink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

std::vector<MessageBoxRequest> HeadlessMessageBoxes::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

void HeadlessMessageBoxes::clear_shown() {
    std::lock_guard lock(mutex_);
    shown_.clear();
}

HeadlessMessageBoxes& headless_message_boxes() {
    static HeadlessMessageBoxes boxes;
    return boxes;
}

MessageBoxBackend& message_box_backend() {
    MessageBoxBackend* installed = g_backend.load();
    return installed ? *installed : headless_message_boxes();
}

// Only the pointer is kept, so the back end must outlive its use here; null brings the headless
// one back.
void set_message_box_backend(MessageBoxBackend* backend) { g_backend.store(backend); }

MessageAnswer show_message_box(const MessageBoxRequest& request) {
    return message_box_backend().show(request);
}

}  // namespace platform
