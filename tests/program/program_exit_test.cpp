// The program as a real process on the virtual display: a termination signal (a logout, a kill,
// Ctrl+C) ends it as the window's close does, with its settings written, exit code 0 and nothing of
// the engine's trace on its terminal; and on a machine without a sound device its terminal says so
// in one line, without the sound library's own. A folder in place of its start file ends it as
// any other end.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "data_copy.hpp"
#include "program_process.hpp"

namespace {

using namespace program_test;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) {
            GTEST_SKIP() << reason << ": the program needs a virtual X display";
        }
    }
    fs::path mOutput = test_support::current_home().root() / "terminal.txt";
};

class TerminationSignal : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(TerminationSignal, EndsTheProgramAsTheWindowCloseDoesWithItsSettingsWritten) {
    ProgramProcess program({"SDL_AUDIODRIVER"}, mOutput);
    ASSERT_TRUE(program.WaitUntilRunning()) << ReadIfThere(mOutput);
    ExpectASignalToEndItAsTheCloseDoes(program, GetParam(), mOutput);
    if (HasFatalFailure()) return;
    // What the close writes at the end of the run besides: the sound settings stand.
    const std::string settings = ReadIfThere(SettingsFile());
    EXPECT_NE(settings.find("\"MusicVolume\"="), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"Muted\"="), std::string::npos) << settings;
    // The engine's trace of the run (the mode asked for, windows destroyed, the loop's figures)
    // goes to the log, not to the player's terminal.
    const std::string terminal = ReadIfThere(mOutput);
    for (const char* trace : {"Application requests", "DESTROYED HWND", "Update Count"}) {
        EXPECT_EQ(terminal.find(trace), std::string::npos) << terminal;
    }
}

INSTANTIATE_TEST_SUITE_P(Program, TerminationSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "Term"
                                                : info.param == SIGINT ? "Int"
                                                                       : "Hup");
                         });

// A folder where "play.url" lies beside the program: the installation counts as whole, as the name
// is there, and the game runs; as it ends, the folder names no address to open, the log says so,
// and the end is as any other's.
TEST_F(ProgramTest, WithAFolderForItsStartFileEndsAsAnyOtherWithItsSettingsWritten) {
    const fs::path program_file = ProgramInAFolderOfItsOwn("game");
    const fs::path beside = program_file.parent_path();
    fs::create_directory(beside / "play.url");
    test_support::write_file(beside / "zarvok.log.ini", "[!] +*\n[*] +*\n");
    ProgramProcess program({"SDL_AUDIODRIVER"}, mOutput, {}, nullptr, program_file);
    ASSERT_TRUE(program.WaitUntilRunning()) << ReadIfThere(mOutput);
    ExpectASignalToEndItAsTheCloseDoes(program, SIGTERM, mOutput);
    const std::string log = ReadIfThere(beside / "zarvok.log");
    EXPECT_NE(log.find("play.url\" is a folder; it names no address"), std::string::npos) << log;
}

TEST_F(ProgramTest, WithoutASoundDeviceTheTerminalSaysSoInOneLineOnly) {
    ProgramProcess program({"SDL_AUDIODRIVER", "AUDIODEV"}, mOutput);
    ASSERT_TRUE(program.WaitUntilRunning()) << ReadIfThere(mOutput);
    kill(program.Pid(), SIGTERM);
    ASSERT_TRUE(program.WaitForEnd(60s).has_value());
    const std::string terminal = ReadIfThere(mOutput);
    std::istringstream lines(terminal);
    std::vector<std::string> noSound;
    std::vector<std::string> soundLibrary;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("zarvok: no sound: ", 0) == 0) noSound.push_back(line);
        if (line.rfind("ALSA lib ", 0) == 0) soundLibrary.push_back(line);
    }
    if (noSound.empty()) GTEST_SKIP() << "this machine has a sound device";
    EXPECT_EQ(noSound.size(), 1u) << terminal;
    // The one line keeps the real reason.
    EXPECT_GT(noSound.front().size(), std::string("zarvok: no sound: ").size() + 10) << terminal;
    EXPECT_TRUE(soundLibrary.empty()) << terminal;
}

}  // namespace
