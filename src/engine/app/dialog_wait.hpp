// Waiting for an answer from one of the application's own dialogs inside a nested loop, either
// with the program running on under the dialog or with it standing still (only the window's
// messages handled and frames drawn). Leans on the application's loop and its dialog list.
#pragma once

namespace Lyra {

class Dialog;
class LyraAppBase;

enum class UnderDialog { runs, stands_still };

// Loops until the dialog has an answer, leaves the screen or the program shuts down; the answer,
// or Dialog::kNoResult. While the program stands still, closing its window closes the dialog; a
// termination signal closes the dialog and then the program.
int WaitForDialogAnswer(LyraAppBase& app, Dialog* dialog, UnderDialog underDialog);

}  // namespace Lyra
