// The nested loops that wait for a dialog's answer. Dialogs close through the application and are
// deleted later, so a dialog pointer is only ever compared with what the application still lists.
#include "engine/app/dialog_wait.hpp"

#include "engine/app/lyra_app_base.hpp"
#include "engine/widgets/dialog.hpp"
#include "platform/messages.hpp"
#include "platform/termination_signals.hpp"

namespace Lyra {
namespace {

bool StillWaiting(LyraAppBase& app, Dialog* dialog) {
    return !app.mShutdown && app.GetDialog(dialog->mId) == dialog && dialog->mResult == Dialog::kNoResult;
}

// One pass with nothing timed: the window's messages, the input they queued, a frame, and a wait
// for more input. False once the window was closed.
bool StandStillStep(LyraAppBase& app) {
    platform::WindowSystem* windows = app.GetWindowSystem();
    if (windows == nullptr) return false;
    if (const int signal = platform::take_termination_request(); signal != 0) {
        // The window's close is left queued for the main loop, so that the program ends as it does
        // on a close, not only the dialog.
        app.CloseForTermination(signal);
        return false;
    }
    platform::Message message;
    while (windows->peek_message(message)) {
        if (message.msg == platform::wm::kClose && message.window == app.mMainWindow) return false;
        app.WindowProc(message);
    }
    app.ProcessDeferredMessages(false);
    app.Redraw();
    windows->wait_for_message(static_cast<std::uint32_t>(app.mUpdatePeriod));
    return true;
}

}  // namespace

int WaitForDialogAnswer(LyraAppBase& app, Dialog* dialog, UnderDialog underDialog) {
    while (StillWaiting(app, dialog)) {
        const bool stepped =
            underDialog == UnderDialog::runs ? app.ProcessOneStep(nullptr) : StandStillStep(app);
        if (!stepped) break;
    }
    return app.GetDialog(dialog->mId) == dialog ? dialog->mResult : Dialog::kNoResult;
}

}  // namespace Lyra
