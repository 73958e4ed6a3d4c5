// Demos: a run recorded from scripted input plays back to the same updates, the same input, the
// same registry, file and clipboard answers and the same final frame, also after jumps to a
// marker and to a time; a damaged, cut or foreign demo stops with its message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <fstream>
#include <limits>

#include "app_fixture.hpp"
#include "engine/app/crash_upload.hpp"
#include "engine/app/demo_file.hpp"
#include "engine/support/paths.hpp"
#include "engine/display/d3d_tester.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/graphics.hpp"
#include "http_test_server.hpp"
#include "platform/display_surface.hpp"
#include "platform/headless/headless_display.hpp"
#include "platform/paths.hpp"
#include "platform/registry_store.hpp"
#include "test_support/temp_home.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;
namespace wm = platform::wm;
using platform::make_point_lparam;

// The two names lead to the same place: the application takes its key without the SOFTWARE prefix,
// while the tests open the store directly and need the full path. If one changes alone,
// LoadRegistryInt no longer finds the value a test stored, and the log says "registry none".
constexpr const char* kRegKey = "Tolvarin\\ZarvokDemoTest";
constexpr const char* kRegPath = "SOFTWARE\\Tolvarin\\ZarvokDemoTest";

// The application under test with its dialogs answered from fields, so that a jump needs no user.
// It also notes the demo input it is handed, which lets a test compare the two runs from the
// application's side as well as from the widget's.
class DemoApp : public TestApp {
public:
    // The version must stay equal to the one ReadContents passes to ParseDemoFile, and must keep
    // its five characters, since the test of damaged files changes its last digit at a fixed place
    // in the file.
    explicit DemoApp(const std::string& commandLine) {
        mRegKey = kRegKey;
        mProductVersion = "1.2.3";
        SetCommandLine(commandLine);
    }
    // Keeps the lines for the test to check and picks the first marker; -1 stands for no choice
    // when there are none.
    int ChooseDemoMarker(const std::vector<std::string>& lines) override {
        markerLines = lines;
        return lines.empty() ? -1 : 0;
    }
    bool AskDemoJumpTime(std::string& text) override {
        text = jumpText;
        return true;
    }
    // The number written is that of the update still to come, so with 12 updates done the entry
    // ends in "before update 13". Equal lists therefore mean the same input at the same point of
    // the run, not just the same input in the same order.
    void OnDemoInput(const platform::Message& message) override {
        handedOver.push_back(std::to_string(message.msg) + " " + std::to_string(message.wparam) + " at " +
                             std::to_string(platform::low_word_signed(message.lparam)) + "," +
                             std::to_string(platform::high_word_signed(message.lparam)) + " before update " +
                             std::to_string(mUpdateCount + 1));
    }
    std::vector<std::string> markerLines;
    std::string jumpText;
    // The demo's input as it was handed to the application, with the update it came before.
    std::vector<std::string> handedOver;
};

// Logs its updates among the input, asks the outside world on some keys, and draws a mark where
// the mouse is in a colour that counts the keys.
class ProbeWidget : public RecordingWidget {
public:
    // The application is held by reference, so the probe may be called only while that application
    // lives; a new start builds a new probe to go with the new application.
    ProbeWidget(DemoApp& app, std::string probeFile) : mApp(app), mProbeFile(std::move(probeFile)) {}

    // Update numbers go into the same log as the input, so two equal logs also prove that each
    // input fell between the same two updates.
    void Update() override {
        RecordingWidget::Update();
        log.push_back("update " + std::to_string(mApp.mUpdateCount));
        if (mPolling) {
            // The ended transfer is asked first, so a playback meets the other one's records
            // first and must leave them for it.
            mWaited.GetResult();
            // Only a change of the result is logged. How many updates see the transfer running
            // depends on real time while recording, and the playback must show the change at that
            // same update for the logs to agree.
            const int result = mPolled.GetResult();
            if (result != mPolledResult) log.push_back("polled " + std::to_string(result) + " " + mPolled.GetContent());
            mPolledResult = result;
        }
    }
    // Moves with and without a button arrive by different calls, and both must store the point, or
    // the mark in the final frame would stand where the last plain move ended.
    void MouseMove(int x, int y) override {
        RecordingWidget::MouseMove(x, y);
        mX = x;
        mY = y;
    }
    void MouseDrag(int x, int y) override {
        RecordingWidget::MouseDrag(x, y);
        mX = x;
        mY = y;
    }
    // The keys are the probe's way to ask the outside world from inside an input message. The
    // count goes up before the key is looked at, so when R is the first key of a session it saves
    // 1 under "Written".
    void KeyDown(int key) override {
        RecordingWidget::KeyDown(key);
        ++mKeys;
        // One key makes both a read and a write, so a playback has to answer the first from the
        // demo and report the second as done without touching the store.
        if (key == 'R') {
            int value = 0;
            const bool found = mApp.LoadRegistryInt("Probe", value);
            log.push_back("registry " + (found ? std::to_string(value) : std::string("none")));
            log.push_back(std::string("saved ") + (mApp.SaveRegistryInt("Written", mKeys) ? "yes" : "no"));
        } else if (key == 'F') {
            Lyra::Buffer buffer;
            const bool read = mApp.ReadBufferFromFile(mProbeFile, buffer, false);
            log.push_back("file " + (read ? std::string(reinterpret_cast<const char*>(buffer.GetData()),
                                                        buffer.GetDataLength())
                                          : std::string("none")));
        } else if (key == 'C') {
            log.push_back("clipboard " + mApp.GetClipboardText());
        } else if (key == 'K') {
            mApp.AddDemoMarker("bridge");
        } else if (key == 'T') {
            // The transfer is waited for within the key press, so its result is logged before the
            // next update. The U key below takes the other way: it only starts a transfer and
            // leaves the asking to later updates.
            mWaited.PostRequestText(transferHost, "GET / HTTP/1.1\r\n\r\n");
            mWaited.WaitUntilDone();
            log.push_back("waited " + std::to_string(mWaited.GetResult()) + " " + mWaited.GetContent());
        } else if (key == 'U') {
            mPolled.PostRequestText(pollHost, "GET / HTTP/1.1\r\n\r\n");
            mPolling = true;
        }
    }
    // The frame depends on the whole session through the key count and the last mouse point. Four
    // keys give 4 * 37 % 256 = 148 as the red part; as 37 and 256 share no factor, the colour
    // repeats only after 256 keys. Painting the whole area first keeps older marks out of the
    // hash.
    void Draw(Lyra::Graphics* graphics) override {
        graphics->SetColor(Lyra::Color(10, 20, 30));
        graphics->FillRect(0, 0, 800, 600);
        graphics->SetColor(Lyra::Color(mKeys * 37 % 256, 90, 200));
        graphics->FillRect(mX - 8, mY - 8, 16, 16);
    }

    // Two values mean that there is no result yet: -1 before the first poll, and TRANSFER_RUNNING
    // while the worker is busy. Any other value counts as ended.
    bool PolledTransferEnded() { return mPolledResult != Lyra::TRANSFER_RUNNING && mPolledResult != -1; }
    std::string transferHost;
    std::string pollHost;

private:
    DemoApp& mApp;
    std::string mProbeFile;
    Lyra::HTTPTransfer mWaited;
    Lyra::HTTPTransfer mPolled;
    bool mPolling = false;
    int mPolledResult = -1;
    int mX = 0;
    int mY = 0;
    int mKeys = 0;
};

// What a recorded and a played run are compared by: what the widget saw, what it draws at the end,
// and how many updates it took.
struct RunResult {
    std::vector<std::string> log;
    std::uint64_t frameHash = 0;
    int updates = 0;
};

// Holds one application and its probe at a time and runs them on the fake clock. A test records,
// resets demoApp, which writes the demo file, and starts again with "-play" on the same file; the
// damage tests change that file in between.
class Demo : public AppTest {
protected:
    // The base fixture's application is dropped at once, because each start here builds a DemoApp
    // with a command line of its own.
    Demo() {
        const fs::path folder = test_support::current_home().tmp();
        fs::create_directories(folder);
        demoPath = (folder / "run.dmo").string();
        probePath = (folder / "probe.txt").string();
        app.reset();
    }
    // The manager holds a bare pointer to the probe, so the probe is taken out first and the
    // application goes before it. Left to the members' own order, the probe would be destroyed
    // first, being declared later. The null checks cover tests that have already reset demoApp.
    ~Demo() override {
        if (demoApp != nullptr && demoApp->mWidgetManager != nullptr) demoApp->mWidgetManager->RemoveWidget(probe.get());
        demoApp.reset();
    }

    void Start(const std::string& options) { StartWithCommandLine("zarvok " + options + " -demofile=" + demoPath); }
    // Replaces the application, the desktop and the probe together. An application still recording
    // writes its demo when it is reset here, before the new one looks for a file. Whatever a test
    // puts on the desktop or into the probe, such as clipboard text or transfer hosts, has to be
    // set again after each start.
    void StartWithCommandLine(const std::string& commandLine) {
        if (demoApp != nullptr && demoApp->mWidgetManager != nullptr) demoApp->mWidgetManager->RemoveWidget(probe.get());
        demoApp.reset();
        auto windows = std::make_unique<FakeTimeDesktop>(clock);
        // The bare pointer is taken before the desktop is moved into the application, which owns
        // it from then on; it is good for as long as that application lives.
        desktop = windows.get();
        demoApp = std::make_unique<DemoApp>(commandLine);
        demoApp->SetWindowSystem(std::move(windows));
        // The display is built on the application's window system, so this has to follow
        // SetWindowSystem.
        demoApp->SetDisplay(std::make_unique<platform::HeadlessDisplay>(demoApp->GetWindowSystem()));
        probe = std::make_unique<ProbeWidget>(*demoApp, probePath);
        probe->Resize(0, 0, 800, 600);
        // In place before the run starts, so that both runs hand it the same messages.
        demoApp->mWidgetManager->AddWidget(probe.get());
        // Without the focus the scripted keys and characters would not reach the probe.
        demoApp->mWidgetManager->SetFocus(probe.get());
        demoApp->Init();
        headless().show_window(demoApp->mMainWindow, platform::ShowCommand::show_normal);
    }
    platform::Message At(std::uint32_t msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) const {
        return platform::Message{demoApp->mMainWindow, msg, wparam, lparam, 0};
    }
    // Steps the application until the fake clock has moved by ms or the run has shut down. The
    // steps themselves have to move the clock; the limit on passes turns a clock that stands still
    // into a failed expectation instead of a hang.
    void Run(std::uint32_t ms) {
        const std::uint32_t end = clock.now_ms() + ms;
        for (int pass = 0; pass < 200000 && platform::ms_difference(end, clock.now_ms()) > 0 && !demoApp->mShutdown;
             ++pass) {
            demoApp->ProcessOneStep(nullptr);
        }
    }
    void Key(int key) {
        headless().script({At(wm::kKeyDown, static_cast<std::uintptr_t>(key)), At(wm::kKeyUp, static_cast<std::uintptr_t>(key))});
    }
    // The scripted session: moves near and far, clicks, a drag, the wheel, typing, and the keys
    // that ask the registry, a file and the clipboard, spread over a few seconds.
    RunResult Record() {
        // The value is 7, low byte first. The explicit length of 4 is needed because the string
        // would otherwise end at its first zero byte.
        platform::RegistryStore(platform::default_registry_path()).set(kRegPath, "Probe", platform::RegistryType::dword,
                                                                      std::string("\x07\0\0\0", 4));
        test_support::write_file(probePath, "first");
        Start("-record");
        // Set after the start, since each start brings a new desktop with its own clipboard.
        headless().set_clipboard_text("copied");
        Run(50);
        // The steps lie on both sides of the limit between the two ways to store a move: from
        // 100,100 to 131,69 is 31 each way and is stored relative, while from 131,69 to 163,69 is
        // 32 and is stored as a position.
        headless().script({At(wm::kMouseMove, 0, make_point_lparam(100, 100)),
                           At(wm::kMouseMove, 0, make_point_lparam(131, 69)),
                           At(wm::kMouseMove, 0, make_point_lparam(163, 69))});
        Run(170);
        // Press, move and release at one go make a drag from 163,69 to 300,400. The double click
        // then falls on the point where the drag ended, so its place in the demo comes from the
        // move before it.
        headless().script({At(wm::kLeftButtonDown, platform::kMkLeftButton, make_point_lparam(163, 69)),
                           At(wm::kMouseMove, platform::kMkLeftButton, make_point_lparam(300, 400)),
                           At(wm::kLeftButtonUp, 0, make_point_lparam(300, 400)),
                           At(wm::kRightButtonDoubleClick, platform::kMkRightButton, make_point_lparam(300, 400)),
                           At(wm::kRightButtonUp, 0, make_point_lparam(300, 400))});
        Run(400);
        Key('R');
        Run(90);
        Key('K');
        Run(300);
        Key('F');
        // The wheel's turn is in the high word: 0xFF88 is -120 as a signed 16-bit number, one
        // notch, which the probe logs as "wheel -1".
        headless().script({At(wm::kChar, 'z'), At(wm::kMouseWheel, static_cast<std::uintptr_t>(0xFF88) << 16)});
        Run(1200);
        Key('C');
        headless().script({At(wm::kMouseMove, 0, make_point_lparam(790, 590))});
        Run(700);
        // The close is recorded like other input, so a playback shuts down by it too.
        headless().script({At(wm::kClose)});
        Run(1000);
        EXPECT_TRUE(demoApp->mShutdown);
        return Finish();
    }
    // Call this while the application still exists: it draws a frame and reads the update count
    // from it.
    RunResult Finish() {
        RunResult result{probe->log, FrameHash(), demoApp->mUpdateCount};
        return result;
    }
    // The frame the widgets draw from where the run ended, as a hash of its pixels.
    std::uint64_t FrameHash() {
        // Everything is marked for drawing, so the hash covers a whole new frame and not what
        // earlier partial draws left on the surface.
        demoApp->mWidgetManager->InvalidateAll();
        demoApp->mWidgetManager->DrawFrame();
        platform::Surface* surface = demoApp->mDDInterface->GetDrawSurface();
        std::uint64_t hash = 1469598103934665603ull;
        // Rows are hashed by their visible bytes alone, since a surface may keep unused bytes
        // between rows whose content says nothing about the picture.
        const int rowBytes = surface->width() * surface->format().bytes_per_pixel;
        for (int y = 0; y < surface->height(); ++y) {
            const std::uint8_t* row = surface->row(y);
            for (int i = 0; i < rowBytes; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
        }
        return hash;
    }
    // Changes every outside answer, so that a playback reading them would differ.
    void ChangeTheWorld() {
        // The value goes from 7 to 9 and the file disappears, so a playback that asked this
        // machine would log "registry 9" and "file none". The clipboard is changed by the test
        // itself after the start, because it belongs to the new desktop.
        platform::RegistryStore(platform::default_registry_path()).set(kRegPath, "Probe", platform::RegistryType::dword,
                                                                      std::string("\x09\0\0\0", 4));
        fs::remove(probePath);
    }
    // Reads the demo file back into its parts. A file that does not parse fails the test but does
    // not stop it, so callers check what they look for in the contents.
    Lyra::DemoFileContents ReadContents() const {
        const std::string bytes = DemoBytes();
        Lyra::DemoFileContents contents;
        std::string error;
        EXPECT_TRUE(Lyra::ParseDemoFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "1.2.3",
                                        contents, error))
            << error;
        return contents;
    }
    // Builds the file anew around changed contents, so damage made to the records leaves the rest
    // of the file well formed and the start accepts it.
    void WriteContents(const Lyra::DemoFileContents& contents) const {
        const auto bytes = Lyra::BuildDemoFile(contents);
        WriteDemoBytes(std::string(bytes.begin(), bytes.end()));
    }
    // The bit where the kind of the first long record of `kind` starts; -1 when there is none.
    static int FindLongRecordKindBit(const Lyra::DemoFileContents& contents, int kind) {
        // Walks the records from the start, as their lengths differ and none can be found without
        // reading those before it. The place is noted before the header is read; the kind follows
        // the delta and the one bit that tells short records from long ones. Payloads are read
        // just to get past them.
        Lyra::Buffer stream;
        stream.SetData(contents.records.data(), static_cast<int>(contents.records.size()));
        for (;;) {
            const int start = stream.GetReadBitPos();
            Lyra::DemoRecordHeader header;
            if (Lyra::ReadDemoHeader(stream, header) != Lyra::DemoReadStatus::ok) return -1;
            if (!header.isShort && header.kind == kind) return start + Lyra::kDemoDeltaBits + 1;
            Lyra::DemoPayload payload;
            if (Lyra::ReadDemoPayload(stream, header, payload) != Lyra::DemoReadStatus::ok) return -1;
        }
    }
    std::string DemoBytes() const { return test_support::read_file(demoPath); }
    void WriteDemoBytes(const std::string& bytes) const { test_support::write_file(demoPath, bytes); }

    std::unique_ptr<DemoApp> demoApp;
    std::unique_ptr<ProbeWidget> probe;
    std::string demoPath;
    std::string probePath;
};

TEST_F(Demo, PlaybackRepeatsTheRecordedRunWithItsOutsideAnswers) {
    const RunResult recorded = Record();
    demoApp.reset();  // writes the demo
    ChangeTheWorld();
    // The inode changes when the file is replaced by a new one, and the time in nanoseconds when
    // it is written in place, so the pair shows either way of saving even if the content is the
    // same.
    const auto settingsFileNow = [] {
        struct stat status {};
        EXPECT_EQ(stat(platform::default_registry_path().c_str(), &status), 0);
        return std::pair(status.st_ino, std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec);
    };
    // Taken after ChangeTheWorld, which writes the settings file itself.
    const auto settingsBefore = settingsFileNow();

    Start("-play");
    headless().set_clipboard_text("something else");
    // Longer than the whole recorded session, which takes at most 3910 ms, so the run has to end
    // by the recorded close and not by this limit.
    Run(10000);
    const RunResult played = Finish();

    EXPECT_TRUE(demoApp->mShutdown) << "the recorded close ends the playback";
    // The player's volumes are back after the playback, demo sound toggled or not.
    EXPECT_DOUBLE_EQ(demoApp->mMusicVolume, 0.85);
    EXPECT_DOUBLE_EQ(demoApp->mSfxVolume, 0.85);
    EXPECT_FALSE(demoApp->mDemoFailed);
    EXPECT_EQ(played.updates, recorded.updates);
    EXPECT_EQ(played.log, recorded.log);
    EXPECT_EQ(played.frameHash, recorded.frameHash);
    // What the recording saw, not what the world holds now.
    const auto has = [&](const std::string& entry) {
        return std::find(played.log.begin(), played.log.end(), entry) != played.log.end();
    };
    EXPECT_TRUE(has("registry 7"));
    EXPECT_TRUE(has("saved yes"));
    EXPECT_TRUE(has("file first"));
    EXPECT_TRUE(has("clipboard copied"));
    EXPECT_TRUE(has("wheel -1"));
    EXPECT_TRUE(has("char 122"));
    // The played run wrote nothing into this machine's settings, not even the same values again.
    demoApp.reset();
    // Looked at again after the application is gone, so that a write during its destruction would
    // show as well.
    EXPECT_EQ(settingsFileNow(), settingsBefore) << "the playback wrote the settings file";
    // The recording wrote 1, as R was its first key, and this value is still the recording's.
    EXPECT_EQ(platform::RegistryStore(platform::default_registry_path()).get_dword(kRegPath, "Written"), 1u);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Demo, TheApplicationIsHandedTheSameInputBeforeTheSameUpdatesInBothRuns) {
    Record();
    // The list belongs to the application, so it is copied before the reset.
    const std::vector<std::string> recorded = demoApp->handedOver;
    demoApp.reset();
    ChangeTheWorld();
    Start("-play");
    Run(10000);
    EXPECT_EQ(demoApp->handedOver, recorded);
    // Buttons and the wheel at the demo's mouse point; keys and characters without one.
    const auto has = [&](const std::string& start) {
        // Entries are matched by their beginning, which leaves out the number of the update.
        return std::any_of(recorded.begin(), recorded.end(), [&](const std::string& entry) { return entry.rfind(start, 0) == 0; });
    };
    // The script sent the left button's flag as wparam, yet the entry says 0: the application is
    // handed the button without its flags.
    EXPECT_TRUE(has(std::to_string(wm::kLeftButtonDown) + " 0 at 163,69 "));
    EXPECT_TRUE(has(std::to_string(wm::kRightButtonDoubleClick) + " 0 at 300,400 "));
    EXPECT_TRUE(has(std::to_string(wm::kChar) + " 122 at 0,0 "));
    // The wheel keeps its wparam with the turn in the high word, unsigned here: 0xFF88 << 16 is
    // 4287102976.
    EXPECT_TRUE(has(std::to_string(wm::kMouseWheel) + " " + std::to_string(std::uintptr_t{0xFF88} << 16) + " at 300,400 "));
    EXPECT_TRUE(has(std::to_string(wm::kKeyDown) + " 82 at 0,0 "));
}

TEST_F(Demo, NumberedDemosAreKeptAndFoundInTheDataFolder) {
    // Each recording types its own number of keys, so a playback shows which one it plays.
    std::vector<std::vector<std::string>> recorded;
    // Three recordings with room for two: the third start has to drop number 1, while the numbers
    // go on counting and are not reused.
    for (int keys = 1; keys <= 3; ++keys) {
        StartWithCommandLine("zarvok -recnum=2 -record");
        Run(50);
        for (int key = 0; key < keys; ++key) Key('A');
        Run(50);
        headless().script({At(wm::kClose)});
        Run(100);
        recorded.push_back(Finish().log);
        demoApp.reset();  // writes the demo
    }
    const fs::path folder = platform::all_users_folder();
    const auto kept = [&](int number) { return fs::exists(folder / ("lyraapp" + std::to_string(number) + ".dmo")); };
    EXPECT_FALSE(kept(1)) << "two are kept: the oldest of three goes";
    EXPECT_TRUE(kept(2));
    EXPECT_TRUE(kept(3));

    // Counts back from the newest, so 1 is demo 3 and 2 is demo 2. The logs are kept from number 1
    // on, hence the index number - 1 below.
    const struct {
        const char* option;
        int number;
    } plays[] = {{"-playnum=1", 3}, {"-playnum=2", 2}};
    for (const auto& play : plays) {
        StartWithCommandLine(std::string("zarvok ") + play.option);
        EXPECT_EQ(demoApp->mDemoFileName, (folder / ("lyraapp" + std::to_string(play.number) + ".dmo")).string());
        Run(300);
        EXPECT_TRUE(demoApp->mShutdown) << play.option;
        EXPECT_FALSE(demoApp->mDemoFailed) << play.option;
        EXPECT_EQ(Finish().log, recorded[static_cast<std::size_t>(play.number - 1)]) << play.option;
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Demo, TransferResultsComeFromTheDemoAndNoConnectionIsMade) {
    // One transfer waited for inside a key press, one polled by later updates while its worker runs.
    // Each test server answers one connection.
    const auto session = [&](HttpTestServer& waited, HttpTestServer& polled, bool recording) {
        // Transfer ids start over in both sessions, so the probe's two transfers have the same ids
        // in the playback as in the recording and can be told apart by them.
        Lyra::HTTPTransfer::RestartTransferIds();
        Start(recording ? "-record" : "-play");
        probe->transferHost = waited.host();
        probe->pollHost = polled.host();
        Run(50);
        // The keys are pressed while recording only; in the playback they come from the demo, and
        // pressing them again would start transfers the recording never had.
        if (recording) Key('T');
        Run(100);
        if (recording) Key('U');
        // While recording, the worker needs real time that the fake clock does not give it, hence
        // the short sleeps. The playback takes the result from the demo and needs none.
        for (int pass = 0; pass < 400 && !probe->PolledTransferEnded(); ++pass) {
            Run(10);
            if (recording) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Run(200);
        if (recording) headless().script({At(wm::kClose)});
        Run(1000);
        EXPECT_TRUE(demoApp->mShutdown);
        return Finish();
    };
    const std::string fresh = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfresh";
    HttpTestServer recordedWait(fresh), recordedPoll(fresh);
    const RunResult recorded = session(recordedWait, recordedPoll, true);
    ASSERT_TRUE(recordedWait.served() && recordedPoll.served());
    demoApp.reset();

    const std::string stale = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstale";
    // These servers would answer with "stale", so a playback that connected would show it twice:
    // in served() and in the log.
    HttpTestServer playedWait(stale), playedPoll(stale);
    const RunResult played = session(playedWait, playedPoll, false);
    EXPECT_FALSE(demoApp->mDemoFailed);
    EXPECT_FALSE(playedWait.served() || playedPoll.served());
    EXPECT_EQ(played.log, recorded.log);
    const auto has = [&](const std::string& entry) {
        return std::find(played.log.begin(), played.log.end(), entry) != played.log.end();
    };
    EXPECT_TRUE(has("waited 0 fresh"));
    EXPECT_TRUE(has("polled 0 fresh"));
}

TEST_F(Demo, JumpsToAMarkerAndToATimeBeforeTheEnd) {
    const RunResult recorded = Record();
    // The update count at the recording's end is the demo's length, from which the times in the
    // marker list and the jump targets are counted back.
    const int length = demoApp->mUpdateCount;
    demoApp.reset();
    ChangeTheWorld();

    Start("-play");
    ASSERT_EQ(demoApp->mDemoMarkers.size(), 1u);
    const int markerUpdate = demoApp->mDemoMarkers.front().mUpdateCount;
    ASSERT_GT(markerUpdate, 50);
    // An update stands for 10 ms, so 320 updates before the end are 320 * 10 / 1000 = 3 whole
    // seconds, shown as "(00:00:03)".
    const int secondsBefore = (length - markerUpdate) * 10 / 1000;
    char expectedLine[64];
    std::snprintf(expectedLine, sizeof expectedLine, "bridge (00:00:%02d)", secondsBefore);

    // L brings up the marker list, and DemoApp answers it with the first line, so this one
    // character makes the whole jump within the short run below.
    headless().script({At(wm::kChar, 'L')});
    const std::uint32_t before = clock.now_ms();
    Run(1);
    ASSERT_EQ(demoApp->markerLines, std::vector<std::string>{expectedLine});
    // The jump runs the updates without waiting for their time.
    EXPECT_GE(demoApp->mUpdateCount, markerUpdate);
    EXPECT_LT(platform::ms_difference(clock.now_ms(), before), 100);

    // Two seconds' worth before the end: "0:1" means the second before the last one.
    demoApp->jumpText = "0:1";
    headless().script({At(wm::kChar, 'j')});
    Run(1);
    EXPECT_GE(demoApp->mUpdateCount, length - 200);
    EXPECT_EQ(demoApp->mDemoJumpTarget, length - 200);
    Run(10000);
    const RunResult played = Finish();
    // The jumps ran the updates in between rather than leaving them out, so the log has no gap and
    // equals that of the recording.
    EXPECT_EQ(played.log, recorded.log);
    EXPECT_EQ(played.frameHash, recorded.frameHash);
}

TEST_F(Demo, TheHardwareTestsFindingsComeFromTheDemo) {
    // A stored 3D choice has the display set-up run the hardware test, whose findings are fresh.
    platform::RegistryStore(platform::default_registry_path())
        .set(kRegPath, "Is3D", platform::RegistryType::dword, std::string("\x01\0\0\0", 4));
    Start("-record");
    ASSERT_NE(demoApp->mDDInterface->mD3DTester, nullptr);
    const Lyra::D3DTester& tested = *demoApp->mDDInterface->mD3DTester;
    ASSERT_TRUE(tested.mFreshResults);
    // Copies, because the tester belongs to the application that is reset below.
    const std::string failureReason = tested.mFailureReason;
    const std::string warning = tested.mWarning;
    const bool recorded3D = demoApp->Is3DAccelerated();
    headless().script({At(wm::kClose)});
    Run(100);
    demoApp.reset();
    // The played run runs no test of its own and takes the recording's findings.
    Start("-play");
    ASSERT_NE(demoApp->mDDInterface->mD3DTester, nullptr);
    const Lyra::D3DTester& played = *demoApp->mDDInterface->mD3DTester;
    EXPECT_TRUE(played.mFreshResults);
    EXPECT_EQ(played.mFailureReason, failureReason);
    EXPECT_EQ(played.mWarning, warning);
    EXPECT_EQ(demoApp->Is3DAccelerated(), recorded3D);
    Run(1000);
    EXPECT_TRUE(demoApp->mShutdown);
    EXPECT_FALSE(demoApp->mDemoFailed);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Demo, AfterTheLastRecordUpdatesRunOnWithoutInputUntilTheDemosLengthEndsThePlayback) {
    // A recording that ends without a close: the program was ended from outside. Played back, it
    // reaches no close of its own, as a run that does not follow its demo reaches none.
    test_support::write_file(probePath, "first");
    Start("-record");
    Run(100);
    // The one input comes early, so the records end soon and about a second of quiet updates
    // follows that is known only from the demo's length.
    headless().script({At(wm::kMouseMove, 0, make_point_lparam(10, 20))});
    Run(1000);
    const int recordedUpdates = demoApp->mUpdateCount;
    demoApp.reset();

    Start("-play");
    // Half of the recorded time: past the last record, but well before the end.
    Run(500);
    EXPECT_FALSE(demoApp->mDemoFailed);
    EXPECT_EQ(probe->log.back().rfind("update ", 0), 0u);
    EXPECT_NE(std::find(probe->log.begin(), probe->log.end(), "move 10,20"), probe->log.end());
    EXPECT_FALSE(demoApp->mShutdown);
    EXPECT_GT(demoApp->mUpdateCount, 30);
    EXPECT_LT(demoApp->mUpdateCount, recordedUpdates);
    // The time still to run shows in its opaque black box above the bottom right corner.
    demoApp->mWidgetManager->InvalidateAll();
    demoApp->mForcePresent = true;
    demoApp->Redraw();
    const platform::Surface& frame = *demoApp->mDDInterface->GetDrawSurface();
    int black = 0;
    // The area is 14 rows of 40 pixels, 560 in all. More than 300 black ones show the box while
    // leaving room for the text on it. The probe fills its background with 10, 20, 30, so black
    // cannot come from there.
    for (int y = 570; y < 584; ++y) {
        for (int x = 745; x < 785; ++x) black += (frame.pixel(x, y) & 0xFFFFFF) == 0;
    }
    EXPECT_GT(black, 300);
    EXPECT_NE(frame.pixel(745, 595) & 0xFFFFFF, 0u) << "nothing below the box";

    Run(5000);
    EXPECT_TRUE(demoApp->mShutdown) << "the playback ends where the recording did";
    EXPECT_EQ(demoApp->mUpdateCount, recordedUpdates);
    // The recording's own shutdown answers are left behind: this run's shutdown asks quietly.
    EXPECT_FALSE(demoApp->mDemoFailed);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Demo, ADemoCutInsideARecordStopsWithAMessage) {
    Record();
    demoApp.reset();
    Lyra::DemoFileContents contents = ReadContents();
    // Cut in the middle of the file's recorded bytes.
    const int fileRecordBit = FindLongRecordKindBit(contents, Lyra::DEMO_FILE_READ);
    ASSERT_GE(fileRecordBit, 0);
    // Keeps the kind, the 33 bits after it and 24 bits of the file's content. "first" has five
    // bytes, so the cut falls inside it; rounding down to whole bytes takes away seven more bits
    // at most and still leaves more than two of the five.
    contents.records.resize(static_cast<std::size_t>((fileRecordBit + Lyra::kDemoLongKindBits + 1 + 32 + 24) / 8));
    WriteContents(contents);

    Start("-play");
    Run(10000);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "The demo file is damaged: a record is cut off.");
    EXPECT_TRUE(demoApp->mDemoFailed);
    EXPECT_TRUE(demoApp->mShutdown);
}

TEST_F(Demo, ARecordOfTheWrongKindStopsWithAMessage) {
    Record();
    demoApp.reset();
    Lyra::DemoFileContents contents = ReadContents();
    const int fileRecordBit = FindLongRecordKindBit(contents, Lyra::DEMO_FILE_READ);
    ASSERT_GE(fileRecordBit, 0);
    // Kind 15 becomes 12, a registry write, where the program asks for the file.
    for (int bit : {0, 1}) {
        // Bits are counted from the lowest of each byte: position 21 is in byte 2 under the mask 1
        // << 5. Flipping the kind's two lowest bits turns 01111 into 01100. The record keeps its
        // place, so the playback meets it just when it asks for the file.
        const int position = fileRecordBit + bit;
        contents.records[position / 8] ^= static_cast<std::uint8_t>(1u << (position % 8));
    }
    WriteContents(contents);

    Start("-play");
    Run(10000);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Searched for as a part, since the message has more to say after these words.
    EXPECT_NE(boxes.shown()[0].text.find("The demo is out of step with the program"), std::string::npos)
        << boxes.shown()[0].text;
    EXPECT_TRUE(demoApp->mShutdown);
}

TEST_F(Demo, AFileThatIsNoDemoOfThisVersionEndsTheStart) {
    Record();
    demoApp.reset();
    const std::string good = DemoBytes();
    std::string otherVersion = good;
    // The version's text starts at byte 14 of the file, so its fifth character is byte 18; the
    // marker block's size follows in bytes 19 to 22, which the last case below overwrites with
    // 65535.
    otherVersion[18] = '4';  // "1.2.3" becomes "1.2.4"
    const struct {
        std::string bytes;
        std::string message;
    } cases[] = {
        {good.substr(0, 6), "Invalid demo file."},
        {"XXXX" + good.substr(4), "Invalid demo file."},
        {otherVersion, "This demo file appears to be for '1.2.4'"},
        // The marker block claims more bytes than the file holds.
        {good.substr(0, 19) + std::string("\xFF\xFF\x00\x00", 4) + good.substr(23), "Invalid demo file."},
    };
    for (const auto& c : cases) {
        WriteDemoBytes(c.bytes);
        boxes.clear_shown();
        // The start itself has to end the program, after a single message and before any update
        // runs.
        EXPECT_THROW(Start("-play"), ExitRequested);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Cannot play the demo file " + demoPath + ":\n" + c.message);
    }
    // A missing file is told apart from a bad one and gets a message of its own.
    fs::remove(demoPath);
    boxes.clear_shown();
    EXPECT_THROW(Start("-play"), ExitRequested);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Demo file not found: " + demoPath);
}

// "-playnum" counting back past the first numbered demo names no file: the player is told there
// is no such demo, not that a file nobody made is missing.
TEST_F(Demo, PlaynumPastTheOldestNumberedDemoSaysThereIsNoSuchDemo) {
    const std::string prefix = (fs::path(platform::all_users_folder()) / "lyraapp").string();
    const std::string named = "\nNumbered demos are named " + prefix + "<number>.dmo";
    // The case without demos has to come first, as the files made for the later ones stay in the
    // folder. The 11 is there for its ending: it is "11th", where the last digit alone would give
    // "11st".
    const struct {
        int demos;
        const char* option;
        std::string message;
    } cases[] = {
        {0, "-playnum=3", "There is no such demo: -playnum=3 asks for the 3rd newest numbered demo, and there are none." + named},
        {2, "-playnum=3",
         "There is no such demo: -playnum=3 asks for the 3rd newest numbered demo, and the newest is number 2." + named},
        {2, "-playnum=11",
         "There is no such demo: -playnum=11 asks for the 11th newest numbered demo, and the newest is number 2." + named},
    };
    for (const auto& c : cases) {
        // Empty files are enough, since the newest number is found from the names and no demo is
        // opened here.
        for (int number = 1; number <= c.demos; ++number) test_support::write_file(prefix + std::to_string(number) + ".dmo", "");
        boxes.clear_shown();
        EXPECT_THROW(StartWithCommandLine(std::string("zarvok ") + c.option), ExitRequested) << c.option;
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.message);
    }
}

// Makes RecordDemoInput public, so a test can record one message without a window or a running
// loop.
class RecordingApp : public TestApp {
public:
    using LyraAppBase::RecordDemoInput;
};

TEST(DemoFileName, ARelativeNameIsWrittenInThePlayersFolderNeverTheCurrentOne) {
    const fs::path inCurrentFolder = fs::current_path() / "lyraapp.dmo";
    // A file left by an earlier run would make the last check fail for no reason.
    fs::remove(inCurrentFolder);
    Lyra::SetAppDataFolder("");  // other tests may have named one
    {
        // The inner block matters: the application writes its demo when it is destroyed at the
        // closing brace, before the checks look for the file.
        TestApp app;  // never initialised: the data folder is not known yet
        app.mRecordingDemo = true;
    }
    EXPECT_TRUE(fs::exists(platform::user_data_folder() + "lyraapp.dmo"));
    EXPECT_FALSE(fs::exists(inCurrentFolder));
}

TEST(DemoStream, LongGapsAreFilledAndSmallMovesAreRelative) {
    platform::FakeClock clock{5};
    platform::ScopedClock scoped{clock};
    RecordingApp app;
    app.mRecordingDemo = true;
    // Forty quiet updates: two fillers of fifteen, then the record's own delta of ten.
    app.mUpdateCount = 40;
    // The delta has four bits and ends at 15, so a longer gap is bridged by filler records: 40 =
    // 15 + 15 + 10. The two fillers are read back whole, and then just the delta of the record
    // that was asked for.
    app.WriteDemoRecordHeader();
    Lyra::Buffer& stream = app.mDemoBuffer;
    stream.RewindRead();
    for (int filler = 0; filler < 2; ++filler) {
        Lyra::DemoRecordHeader header;
        ASSERT_EQ(Lyra::ReadDemoHeader(stream, header), Lyra::DemoReadStatus::ok);
        EXPECT_EQ(header.delta, 15);
        EXPECT_FALSE(header.isShort);
        EXPECT_EQ(header.kind, Lyra::DEMO_FILLER);
    }
    EXPECT_EQ(stream.ReadBits(4, false), 10);

    // A move by 31 is stored relative, by 32 as a position.
    for (const int distance : {31, 32, -31, -32}) {
        app.mDemoBuffer.Clear();
        // The next record counts from the current update, so its delta is 0 and no filler comes
        // before it; a filler would be read below in place of the move.
        app.mDemoNextRecordUpdate = app.mUpdateCount;
        app.mDemoMouseX = 100;
        app.mDemoMouseY = 100;
        app.RecordDemoInput(platform::Message{0, wm::kMouseMove, 0, make_point_lparam(100, 100 + distance), 0});
        app.mDemoBuffer.RewindRead();
        Lyra::DemoRecordHeader header;
        ASSERT_EQ(Lyra::ReadDemoHeader(app.mDemoBuffer, header), Lyra::DemoReadStatus::ok);
        Lyra::DemoPayload payload;
        ASSERT_EQ(Lyra::ReadDemoPayload(app.mDemoBuffer, header, payload), Lyra::DemoReadStatus::ok);
        EXPECT_EQ(header.isShort, std::abs(distance) == 31) << distance;
        // The second value is the vertical one: 31 and -31 come back as they are, while 32 comes
        // back as the position 132 and -32 as 68.
        EXPECT_EQ(payload.b, header.isShort ? distance : 100 + distance) << distance;
        // The remembered point follows the mouse in both forms, as the next relative move is
        // counted from it.
        EXPECT_EQ(app.mDemoMouseY, 100 + distance);
    }
}

TEST(DemoStream, RecordsEndingOnAByteBoundaryEndThePlaybackSoUpdatesRunOn) {
    platform::FakeClock clock{5};
    platform::ScopedClock scoped{clock};
    TestApp app;
    app.mPlayingDemo = true;
    // A key press (18 bits) and three mouse entries (10 bits each): six whole bytes.
    Lyra::Buffer& stream = app.mDemoBuffer;
    // Writes a long record's head by hand in the order it is read: four bits of delta, a 0 for
    // "not short", five bits of kind, ten bits in all.
    const auto longRecord = [&stream](int delta, int kind) {
        stream.WriteBits(delta, 4);
        stream.WriteBits(0, 1);
        stream.WriteBits(kind, 5);
    };
    // The key is due two updates in, and the three records after it have a delta of 0, so all four
    // belong to the same update.
    longRecord(2, Lyra::DEMO_KEY_DOWN);
    stream.WriteBits('Q', 8);
    for (int i = 0; i < 3; ++i) longRecord(0, Lyra::DEMO_MOUSE_ENTER);
    ASSERT_EQ(stream.GetBitLength(), 48);
    stream.RewindRead();

    // Updates 0 and 1 have no record due, so playing does nothing and the updates may run. At
    // count 2 the call after the loop plays all four records and finds the stream at its end, with
    // no spare bits that could pass for another record.
    for (int update = 0; update < 2; ++update) {
        app.PlayDemoRecords();
        EXPECT_FALSE(app.DemoRecordDue());
        ++app.mUpdateCount;
    }
    app.PlayDemoRecords();
    EXPECT_TRUE(app.mDemoEnded);
    EXPECT_FALSE(app.DemoRecordDue()) << "no update may wait for a record that is not there";
    EXPECT_TRUE(app.mMouseInWindow);
    EXPECT_FALSE(app.mDemoFailed);
}

TEST(DemoFileDamage, ALengthOrUpdateCountAboveTheIntRangeIsADamagedDemo) {
    // The file's 32 bits can hold twice the range of an int. The largest int is still accepted;
    // the next value, 0x80000000, would come out negative and is refused, both as the length and
    // as a marker's update.
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kWrapped = std::numeric_limits<int>::min();  // stored as 0x80000000
    const struct {
        int length;
        int marker;
        bool valid;
    } cases[] = {{kMax, kMax, true}, {kWrapped, 5, false}, {100, kWrapped, false}};
    for (const auto& c : cases) {
        Lyra::DemoFileContents contents;
        contents.productVersion = "1.2.3";
        contents.markers = {{"bridge", c.marker}};
        contents.demoLength = c.length;
        // The records play no part here: one byte stands in for them so that the file is complete.
        contents.records = {0x10};
        const std::vector<std::uint8_t> bytes = Lyra::BuildDemoFile(contents);
        Lyra::DemoFileContents parsed;
        std::string error;
        EXPECT_EQ(Lyra::ParseDemoFile(bytes.data(), bytes.size(), "1.2.3", parsed, error), c.valid) << c.length;
        if (!c.valid) {
            EXPECT_EQ(error, "Invalid demo file.");
        }
    }
}

TEST(DemoFileDamage, DemoTimesAreWorkedOutWithoutOverflow) {
    TestApp app;
    app.mDemoLength = std::numeric_limits<int>::max();
    // A marker at the very end has no time left, so its line says zero. Turning either count into
    // milliseconds first would give 21474836470, more than an int holds.
    app.mDemoMarkers = {{"end", std::numeric_limits<int>::max()}};
    ASSERT_EQ(app.DemoMarkerListEntries().size(), 1u);
    EXPECT_EQ(app.DemoMarkerListEntries().front().first, "end (00:00:00)");
    // A typed time of many fields would pass any 64-bit count of seconds; it jumps nowhere.
    std::string text = "99999";
    // This makes 21 fields. With each field worth 60 times the next, the first alone counts for
    // 99999 * 60^20 seconds, far above the 64-bit limit of about 9.2 * 10^18.
    for (int i = 0; i < 20; ++i) text += ":99999";
    app.mDemoLength = 1000;
    app.JumpToDemoTime(text);
    // A target below zero means that no jump is under way.
    EXPECT_LT(app.mDemoJumpTarget, 0);
    // A proper time still works after the refused one: from a length of 1000 updates, "0:1" goes
    // back 200, two seconds of 100 updates each, to 800.
    app.JumpToDemoTime("0:1");
    EXPECT_EQ(app.mDemoJumpTarget, 800);
}

}  // namespace
}  // namespace app_test
