// What a dialog tells its listener about its two buttons, 1000 (yes or ok) and 1001 (no or
// cancel). The application object implements it and turns the answers into button ids.
#pragma once

namespace Lyra {

class DialogListener {
public:
    static constexpr int kYesButton = 1000;
    static constexpr int kNoButton = 1001;

    virtual ~DialogListener() = default;

    virtual void OnDialogButtonDown(int dialogId, int buttonId) {
        (void)dialogId;
        (void)buttonId;
    }
    // The button was released over itself: clicked.
    virtual void OnDialogButtonUp(int dialogId, int buttonId) {
        (void)dialogId;
        (void)buttonId;
    }
};

}  // namespace Lyra
