// Sending a crash report: the engine's minimal HTTP client (one ready-made request to one host on
// a worker thread of its own, the reply read by status line, headers and a body given by length,
// in chunks or up to the end of the connection) and the multipart request the report travels in.
// Sockets come from the platform layer; every wait is a 100 ms slice under an overall limit.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Lyra {

class LyraAppBase;

enum TransferResult {
    TRANSFER_DONE = 0,
    TRANSFER_IDLE = 1,
    TRANSFER_RUNNING = 2,
    TRANSFER_NOT_FOUND = 3,
    TRANSFER_HTTP_ERROR = 4,
    TRANSFER_ABORTED = 5,
    TRANSFER_SOCKET_ERROR = 6,
    TRANSFER_BAD_HOST = 7,
    TRANSFER_CONNECT_FAILED = 8,
    TRANSFER_SEND_FAILED = 9,
};

// Where a transfer meets a demo: while one plays back the result comes from it and no thread runs;
// while one is recorded every new result goes into it. The application provides it.
class TransferDemoLink {
public:
    virtual ~TransferDemoLink() = default;
    virtual bool IsPlayingDemo() = 0;
    virtual bool IsRecordingDemo() = 0;
    // The recorded result of this transfer when its record is due now.
    virtual bool TakeRecordedResult(std::uint32_t transferId, int& result, std::string& content) = 0;
    virtual void RecordResult(std::uint32_t transferId, int result, const std::string& content) = 0;
};

// The link every transfer uses while the application object exists (app_demo_transfer.cpp).
std::unique_ptr<TransferDemoLink> MakeAppTransferDemoLink(LyraAppBase& app);

class HTTPTransfer {
public:
    static constexpr int kWaitSliceMs = 100;
    static constexpr int kDefaultOverallLimitMs = 60000;

    HTTPTransfer();
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    void PostRequestText(const std::string& hostText, const std::string& requestText);
    void SetTarget(const std::string& url);
    void LaunchWorker();
    void Cancel();
    void Clear();
    void WaitUntilDone();
    int GetResult();
    void SyncWithDemo();

    // Without one of its own a transfer goes through the application object's link, and past no
    // demo when there is no application.
    void SetDemoLink(TransferDemoLink* link) { mDemoLink = link; }
    // No transfer lasts longer than this, whatever the peer does.
    void SetOverallLimitMs(int limitMs) { mOverallLimitMs = limitMs; }

    std::uint32_t GetTransferId() const { return mTransferId.load(); }
    // Ids come from a process-wide count from 1, so that a played demo's transfers meet the ids
    // of the recording's. A test that records and plays in one process restarts the count.
    static void RestartTransferIds();
    std::string GetContent() const;
    int GetContentLength() const { return mContentLength.load(); }
    std::string GetHost() const;
    int GetPort() const { return mPort; }
    std::string GetPath() const { return mPath; }
    std::string GetScheme() const { return mScheme; }
    bool IsPending() const { return mTransferPending.load(); }

private:
    TransferDemoLink* DemoLink() const;
    bool PlayingDemo() const;
    // True when the demo handed a result over.
    bool SyncWithDemoNow();
    void WorkerMain();
    void FailWith(int result);
    void AppendContent(const std::string& bytes);
    void JoinWorker();

    std::atomic<std::uint32_t> mTransferId;
    std::string mSendText;
    std::string mUrl;
    std::string mScheme;
    std::string mHost;
    int mPort = 80;
    std::string mPath;
    std::atomic<int> mContentLength{0};
    mutable std::mutex mContentLock;
    std::string mContent;
    std::atomic<bool> mTransferPending{false};
    std::atomic<bool> mWorkerRunning{false};
    std::atomic<bool> mExiting{false};
    std::atomic<bool> mAborted{false};
    std::atomic<int> mResult{TRANSFER_IDLE};
    std::atomic<int> mLastRecordedResult{TRANSFER_IDLE};
    std::atomic<int> mOverallLimitMs{kDefaultOverallLimitMs};
    TransferDemoLink* mDemoLink = nullptr;
    std::thread mWorker;
};

// What a crash report sends besides the application's own fields.
struct CrashReportForm {
    std::map<std::string, std::string> extraFields;  // sent first, in byte order of the names
    std::string productName;
    std::string productVersion;
    std::string userText;
    std::string errorTitle;
    std::string errorText;
    bool hasAttachment = false;
    std::string attachmentBytes;  // raw, zero bytes included
};

inline constexpr char kCrashReportBoundary[] = "---------------------------7d3e1f30eec";

// The whole POST of the report to the submit host, headers and multipart body.
std::string BuildCrashReportRequest(const CrashReportForm& form, const std::string& submitHost);

}  // namespace Lyra
