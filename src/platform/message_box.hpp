// Modal message boxes: the engine and the error boxes ask a question with a title, a text and a
// set of buttons and get the pressed button back. A back end shows them; the headless one logs
// each box and answers from a script that tests set, or with the box's default button.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class MessageButtons { Ok, OkCancel, RetryCancel, AbortRetryIgnore, YesNo, YesNoCancel };
enum class MessageIcon { None, Error, Warning, Information, Question };
// None: the box was closed without a button, or could not be shown.
enum class MessageAnswer { None, Ok, Cancel, Abort, Retry, Ignore, Yes, No };

struct MessageBoxRequest {
    std::string title;  // UTF-8
    std::string text;   // UTF-8, lines separated by '\n'
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    std::size_t default_button = 0;  // index into the box's buttons, left to right
    bool topmost = false;            // kept above other windows and brought to the front
};

// The buttons a set shows, left to right, as the answers they give.
std::vector<MessageAnswer> buttons_of(MessageButtons buttons);
// The answer of the request's default button (the first button when the index is out of range).
MessageAnswer default_answer(const MessageBoxRequest& request);
const char* answer_name(MessageAnswer answer);

// Every box of the program passes through show(), whoever asks for it; back ends draw the box in
// show_box().
class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    MessageAnswer show(const MessageBoxRequest& request);

private:
    virtual MessageAnswer show_box(const MessageBoxRequest& request) = 0;
};

// Shows no window: writes each box to a sink (standard error by default) and answers with the
// next scripted answer, or with the default button once the script is used up.
class HeadlessMessageBoxes final : public MessageBoxBackend {
public:
    using Sink = std::function<void(const std::string& line)>;

    void script_answers(std::vector<MessageAnswer> answers);
    void set_sink(Sink sink);
    // Every box shown so far, oldest first.
    std::vector<MessageBoxRequest> shown() const;
    void clear_shown();

private:
    MessageAnswer show_box(const MessageBoxRequest& request) override;

    mutable std::mutex mutex_;
    std::deque<MessageAnswer> script_;
    std::vector<MessageBoxRequest> shown_;
    Sink sink_;
};

// The back end boxes go to: the process's headless one unless another was installed.
MessageBoxBackend& message_box_backend();
HeadlessMessageBoxes& headless_message_boxes();
// Installs a back end (null puts the headless one back). The back end must outlive its use.
void set_message_box_backend(MessageBoxBackend* backend);

MessageAnswer show_message_box(const MessageBoxRequest& request);

}  // namespace platform
