// Report mode's three windows drawn by the engine itself in the application's own window: the
// error window with the report, the details window with an input box, and the progress window
// with its status and "Abort". Each is one of the application's dialogs, so a test answers them
// through the dialogs it makes.
#pragma once

#include <string>

namespace Lyra {

class Dialog;
class EditWidget;
class LyraAppBase;

class CrashReportWindows {
public:
    static constexpr int kErrorWindowId = 9100;
    static constexpr int kDetailsWindowId = 9101;
    static constexpr int kProgressWindowId = 9102;
    static constexpr int kDetailsInputId = 9103;
    static constexpr int kMaxUserText = 8191;

    explicit CrashReportWindows(LyraAppBase& application) : mApp(application) {}
    ~CrashReportWindows();
    CrashReportWindows(const CrashReportWindows&) = delete;
    CrashReportWindows& operator=(const CrashReportWindows&) = delete;

    // Where the error window's buttons begin, and where its report's lines end on the right
    // (the scroll bar's left edge), in a window of that size: no line is drawn past either.
    static int ErrorWindowButtonTop(int windowHeight);
    static int ErrorWindowTextRight(int windowWidth);

    // True when the player pressed "Send Report"; false for "Close Now" or a closed window.
    bool RunErrorWindow(const std::string& text, bool offerSend);
    // True when the player pressed "Continue", with what they typed; false for "Abort".
    bool RunDetailsWindow(std::string& userText);
    void OpenProgressWindow();
    // Shows the status and runs the window's loop once; false once "Abort" was pressed or the
    // window is gone.
    bool RunProgressStep(const std::string& status);
    void CloseProgressWindow();

private:
    // Runs the loop until the dialog has an answer or leaves the screen; the answer or kNoResult.
    int WaitFor(Dialog* dialog);
    void SetWindowTitle(const std::string& title);

    LyraAppBase& mApp;
    Dialog* mProgress = nullptr;
    EditWidget* mInput = nullptr;  // owned while the details window is up
};

}  // namespace Lyra
