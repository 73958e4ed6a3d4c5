// How HTTP transfers meet the application's demos: a recording keeps every change of a transfer's
// result; a playback hands the recorded results back, each at the update it was seen, and the
// transfer starts no connection.
#include "engine/app/crash_upload.hpp"
#include "engine/app/lyra_app_base.hpp"

namespace Lyra {
namespace {

class AppTransferDemoLink : public TransferDemoLink {
public:
    explicit AppTransferDemoLink(LyraAppBase& app) : mApp(app) {}

    bool IsPlayingDemo() override { return mApp.mPlayingDemo; }
    bool IsRecordingDemo() override { return mApp.mRecordingDemo; }
    bool TakeRecordedResult(std::uint32_t transferId, int& result, std::string& content) override {
        return mApp.TakeDemoTransferResult(transferId, result, content);
    }
    void RecordResult(std::uint32_t transferId, int result, const std::string& content) override {
        std::string text = content;
        mApp.SyncDemoTransfer(transferId, result, text);
    }

private:
    LyraAppBase& mApp;
};

}  // namespace

std::unique_ptr<TransferDemoLink> MakeAppTransferDemoLink(LyraAppBase& app) {
    return std::make_unique<AppTransferDemoLink>(app);
}

}  // namespace Lyra
