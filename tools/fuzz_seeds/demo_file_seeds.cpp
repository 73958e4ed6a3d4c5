// Seeds of the demo file, recorded by the application object's own recorder: scripted input of
// every kind, outside answers (registry, file, clipboard-style buffers, a transfer, screen state),
// long quiet gaps and markers; and a recording with no input at all.
#include <filesystem>
#include <string>

#include "engine/app/demo_file.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "platform/messages.hpp"
#include "seeds.hpp"

namespace {

namespace wm = platform::wm;

// The using lines make the base's recording calls public, so a session can be scripted by plain
// calls without running the application.
class Recorder : public Lyra::LyraAppBase {
public:
    explicit Recorder(const std::filesystem::path& path) {
        mRecordingDemo = true;
        // Version and random seed are constants, so neither makes one run's recording differ from
        // the next.
        mProductVersion = "fuzz-1";
        mRandSeed = 12345;
        mDemoFileName = path.string();
    }
    void Input(std::uint32_t msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) {
        RecordDemoInput(platform::Message{0, msg, wparam, lparam, 0});
    }
    using LyraAppBase::RecordDemoFileRead;
    using LyraAppBase::RecordDemoKey;
    using LyraAppBase::RecordDemoRegistryRead;
    using LyraAppBase::RecordDemoRegistryWrite;
    using LyraAppBase::WriteDemoLongRecord;
};

std::filesystem::path Record(const std::filesystem::path& path, bool withInput) {
    {
        // The inner block destroys the recorder before the path is returned, so the caller takes
        // in the file only once the recorder is gone.
        Recorder demo(path);
        demo.WriteDemoLongRecord(Lyra::DEMO_SCREEN_STATE);
        // These two values are the body of the screen state record just begun, so they must follow
        // it directly, before any other record.
        demo.mDemoBuffer.WriteBool(true);
        demo.mDemoBuffer.WriteByte(60);
        if (withInput) {
            // The explicit length keeps the three zero bytes; built from the bare literal, the
            // string would end after its first byte.
            demo.RecordDemoRegistryRead(true, 4, std::string("\x01\0\0\0", 4));
            demo.RecordDemoRegistryRead(false, 0, "");
            demo.mUpdateCount = 3;
            demo.Input(wm::kMouseMove, 0, platform::make_point_lparam(100, 100));
            // The press lies 10 right of and 10 above the last move, so it brings a position
            // change of its own; the release at the same point brings none.
            demo.Input(wm::kLeftButtonDown, 0, platform::make_point_lparam(110, 90));
            demo.Input(wm::kLeftButtonUp, 0, platform::make_point_lparam(110, 90));
            demo.mUpdateCount = 45;
            demo.Input(wm::kRightButtonDoubleClick, 0, platform::make_point_lparam(700, 500));
            demo.RecordDemoKey(Lyra::DEMO_KEY_DOWN, 'A');
            demo.Input(wm::kChar, 'a');
            demo.Input(wm::kKeyUp, 'A');
            // The wheel's turn is the signed high word: 0xFF88 is -120, one notch backwards. The
            // cast comes before the shift because the result would not fit a 32-bit int.
            demo.Input(wm::kMouseWheel, static_cast<std::uintptr_t>(0xFF88) << 16);
            demo.AddDemoMarker("middle");
            demo.mUpdateCount = 50;
            Lyra::Buffer file;
            file.WriteString("level data");
            demo.RecordDemoFileRead(true, file);
            demo.RecordDemoFileRead(false, file);
            std::string clipboard = "clip";
            demo.SyncDemoString(clipboard);
            bool fresh = true;
            demo.SyncDemoBool(fresh);
            int result = 1;
            std::string text = "HTTP/1.1 200 OK";
            demo.SyncDemoTransfer(7, result, text);
            demo.Input(wm::kActivateApp, 0);
            demo.Input(wm::kSize, platform::kSizeMinimized);
            demo.Input(wm::kSize, 0);
            demo.mUpdateCount = 51;
            demo.WriteDemoLongRecord(Lyra::DEMO_MOUSE_LEAVE);
            demo.WriteDemoLongRecord(Lyra::DEMO_LOADING_DONE);
            demo.RecordDemoRegistryWrite(true);
            demo.Input(wm::kClose);
        }
        // Moves the count on with no record after it: 29 updates past the last input of the full
        // session.
        demo.mUpdateCount = 80;
    }  // the recorder writes its file as it goes
    return path;
}

}  // namespace

ZARVOK_SEEDS(demo_file) {
    seeds.add_file("session.dmo", Record(seeds.scratch() / "session.dmo", true));
    seeds.add_file("quiet.dmo", Record(seeds.scratch() / "quiet.dmo", false));
}
