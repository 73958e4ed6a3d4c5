// The session bus on the real program: where the environment names none (a bare X session with
// no bus), a start launches none, and nothing the program started runs on once it has ended;
// where one exists, named by its address or as the user's bus in the runtime folder, the program
// is one of its clients while it runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_process.hpp"

namespace {

using namespace program_test;

// Carried into the program's environment alone, and so into that of every process it starts,
// however far down: what outlives the program is found by it.
constexpr const char* kMarkName = "ZARVOK_SESSION_BUS_TEST";

// The processes, other than this one, whose environment holds the mark with the value, as
// "pid name".
std::vector<std::pair<pid_t, std::string>> ProcessesMarked(const std::string& value) {
    const std::string wanted = std::string(kMarkName) + "=" + value;
    std::vector<std::pair<pid_t, std::string>> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == getpid()) continue;
        std::ifstream environment(entry.path() / "environ", std::ios::binary);
        bool marked = false;
        for (std::string variable; std::getline(environment, variable, '\0');)
            marked = marked || variable == wanted;
        if (!marked) continue;
        std::ifstream command(entry.path() / "comm");
        std::string comm;
        std::getline(command, comm);
        found.emplace_back(pid, comm);
    }
    return found;
}

// A session bus of the test's own, listening at the address.
class TestBus {
public:
    explicit TestBus(const std::string& socket) : address_("unix:path=" + socket) {
        pid_ = fork();
        if (pid_ == 0) {
            // Its complaints (a root's file limit it may not raise) are none of the test's.
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);
            const std::string listen = "--address=" + address_;
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", listen.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int look = 0; look < 300 && !is_listening(socket); ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~TestBus() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool listens() const { return is_listening(address_.substr(std::string("unix:path=").size())); }
    const std::string& address() const { return address_; }

    // The process ids of the bus's clients, as the bus knows them.
    std::vector<pid_t> client_pids() const {
        std::vector<pid_t> pids;
        const std::string names = ask("org.freedesktop.DBus.ListNames");
        const std::regex unique_name("string \"(:[0-9.]+)\"");
        for (auto it = std::sregex_iterator(names.begin(), names.end(), unique_name);
             it != std::sregex_iterator(); ++it) {
            const std::string answer =
                ask("org.freedesktop.DBus.GetConnectionUnixProcessID string:" + (*it)[1].str());
            std::smatch pid;
            if (std::regex_search(answer, pid, std::regex("uint32 ([0-9]+)")))
                pids.push_back(std::stoi(pid[1]));
        }
        return pids;
    }

private:
    static bool is_listening(const std::string& socket) {
        struct stat info;
        return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
    }
    std::string ask(const std::string& method_and_arguments) const {
        const std::string command = "dbus-send --bus='" + address_ +
                                    "' --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus " +
                                    method_and_arguments + " 2>&1";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
            pclose(pipe);
        }
        return output;
    }

    std::string address_;
    pid_t pid_ = -1;
};

enum class Bus { none, named_by_its_address, the_users_in_the_runtime_folder };

struct BusCase {
    const char* name;
    Bus bus;
};

void PrintTo(const BusCase& c, std::ostream* out) {
    *out << c.name;
}

const BusCase kBusCases[] = {
    {"None", Bus::none},
    {"NamedByItsAddress", Bus::named_by_its_address},
    {"TheUsersInTheRuntimeFolder", Bus::the_users_in_the_runtime_folder},
};

// A variable of this process set (or unset) for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (before_) {
            setenv(name_, before_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

class ProgramSessionBus : public ::testing::TestWithParam<BusCase> {};

TEST_P(ProgramSessionBus, IsUsedWhereOneExistsAndNoneIsStartedWhereNoneDoes) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display to start the program on";
    const BusCase& c = GetParam();
    const test_support::TempHome& home = test_support::current_home();
    const fs::path terminal = home.root() / "terminal.txt";
    const fs::path runtime = home.root() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

    std::optional<TestBus> bus;
    if (c.bus == Bus::named_by_its_address) bus.emplace((home.root() / "bus").string());
    if (c.bus == Bus::the_users_in_the_runtime_folder) bus.emplace((runtime / "bus").string());
    if (bus) {
        ASSERT_TRUE(bus->listens()) << "the test's bus did not start (dbus-daemon)";
    }

    const std::string mark = std::to_string(getpid()) + "-" + c.name;
    std::optional<ProgramProcess> program;
    {
        const ScopedVariable address(
            "DBUS_SESSION_BUS_ADDRESS",
            c.bus == Bus::named_by_its_address ? std::optional<std::string>(bus->address()) : std::nullopt);
        const ScopedVariable runtime_folder("XDG_RUNTIME_DIR", runtime.string());
        const ScopedVariable marked(kMarkName, mark);
        program.emplace(std::vector<std::string>{}, terminal);
    }
    ASSERT_TRUE(program->WaitUntilRunning()) << ReadIfThere(terminal);
    if (bus) {
        const std::vector<pid_t> clients = bus->client_pids();
        EXPECT_NE(std::find(clients.begin(), clients.end(), program->Pid()), clients.end())
            << "the program is no client of the session bus";
    }
    ExpectASignalToEndItAsTheCloseDoes(*program, SIGTERM, terminal);

    // What the program started that runs on: a bus launched for the display would, for as long as
    // the display lives.
    std::vector<std::pair<pid_t, std::string>> left = ProcessesMarked(mark);
    for (int look = 0; look < 100 && !left.empty(); ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        left = ProcessesMarked(mark);
    }
    std::string named;
    for (const auto& [pid, name] : left) {
        named += " " + std::to_string(pid) + " " + name;
        kill(pid, SIGKILL);
    }
    EXPECT_TRUE(left.empty()) << "still running after the program ended:" << named;
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramSessionBus, ::testing::ValuesIn(kBusCases),
                         [](const ::testing::TestParamInfo<BusCase>& info) { return info.param.name; });

}  // namespace
