// links: zarvok_engine_app
// A ".dmo" demo file as playback reads it: the file is parsed; a parsed file written again parses
// to the same contents; and its record stream is replayed by the application object itself, record
// by record and update by update, which must end, stop with a message, or run out, never crash.
#include <memory>
#include <string>

#include "engine/support/debug_trace.hpp"
#include "engine/app/demo_file.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "platform/headless/headless_window_system.hpp"
#include "platform/message_box.hpp"
#include "support/fuzz_support.hpp"

namespace {

// The product version the seeds are recorded under.
constexpr const char* kVersion = "fuzz-1";

bool SameContents(const Lyra::DemoFileContents& a, const Lyra::DemoFileContents& b) {
    return a.version == b.version && a.randomSeed == b.randomSeed && a.productVersion == b.productVersion &&
           a.markers == b.markers && a.demoLength == b.demoLength && a.records == b.records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The engine's traces (a stopped playback says why there too) would only slow the run.
    static const Lyra::ScopedDebugTraceSink quiet([](std::string_view) {});
    static platform::HeadlessMessageBoxes boxes;
    boxes.set_sink([](const std::string&) {});
    platform::set_message_box_backend(&boxes);
    boxes.clear_shown();

    Lyra::DemoFileContents contents;
    std::string error;
    if (!Lyra::ParseDemoFile(data, size, kVersion, contents, error)) {
        if (error.empty()) zarvok_fuzz::fail("a refused demo gave no message");
        return 0;
    }
    const std::vector<std::uint8_t> rebuilt = Lyra::BuildDemoFile(contents);
    Lyra::DemoFileContents again;
    if (!Lyra::ParseDemoFile(rebuilt.data(), rebuilt.size(), kVersion, again, error)) {
        zarvok_fuzz::fail("a demo written from parsed contents was refused: " + error);
    }
    if (!SameContents(contents, again)) zarvok_fuzz::fail("a demo written from parsed contents reads back otherwise");

    Lyra::LyraAppBase app;
    app.SetWindowSystem(std::make_unique<platform::HeadlessWindowSystem>());
    app.mPlayingDemo = true;
    app.mDemoLength = contents.demoLength;
    app.mDemoBuffer.WriteBytes(contents.records.data(), static_cast<int>(contents.records.size()));
    app.mDemoBuffer.RewindRead();
    // Every record takes at least six bits and moves the cursor by at most fifteen updates.
    const long long bound = static_cast<long long>(contents.records.size()) * 8 * 16 + 16;
    long long steps = 0;
    // Until the demo ends, stops, or leaves an answer behind that nothing asks for.
    while (!app.mShutdown && !app.mDemoEnded && app.mUpdateCount <= app.mDemoNextRecordUpdate) {
        if (++steps > bound) zarvok_fuzz::fail("playback neither ended nor stopped");
        app.PlayDemoRecords();
        if (!app.DemoRecordDue()) ++app.mUpdateCount;
    }
    if (app.mDemoFailed && boxes.shown().size() != 1) zarvok_fuzz::fail("a stopped playback did not say why once");
    return 0;
}
