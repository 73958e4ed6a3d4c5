// The program's run from the entry: the start file check, the game application built, initialised
// and run inside one exception guard, and the actions after a normal exit.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tolva::orx {

class GameApp;

// The start's own loading failed after the run began (a picture of the game's that does not
// decode, met by the loading screen): ended as a failed start, told on the terminal and in the
// box, with nothing of the run's written.
class StartFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ProgramSetup {
    // The executable's folder; it becomes the current folder.
    std::string program_folder;
    // Builds the application with its window system, display and sound attached. Anything it
    // throws is reported like a failure of the run.
    std::function<std::unique_ptr<GameApp>()> make_app;
    // Called just before the application is destroyed (whatever ended the run), so that
    // nothing keeps pointing at it.
    std::function<void()> before_app_destroyed;
};

// 0 after a normal run; 1 when the start file is missing (the installation is broken, and the
// shell must see that the game did not run); -1 when an exception ended the run, after one
// message box with its text and after the application wrote what it could.
int run_program(const ProgramSetup& setup);

// Where the program sends the engine's trace. The trace speaks to developers (the modes asked
// for, windows destroyed, the loop's figures), so it goes into the log, which the settings file
// beside the program opens; the player's terminal keeps only the program's one-line notices.
void trace_into_log(std::string_view text);

// The box shown when "play.url" is missing.
extern const char* const kCorruptInstallationText;

}  // namespace tolva::orx
