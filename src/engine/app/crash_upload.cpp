// HTTPTransfer's worker and the crash report's request text. The worker is the only writer of the
// socket and the content while it runs; the flags and the result are atomic because the window
// thread polls and cancels while the worker runs.
#include "engine/app/crash_upload.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/support/strings.hpp"
#include "platform/tcp_client.hpp"

namespace Lyra {
namespace {

// Demos match results by id, so how many ids a transfer draws counts: the first one takes 1 when
// constructed, 2 in Clear and 3 in SetTarget, and its first request is recorded under 3. An added
// or dropped draw would leave older recordings without a match.
std::atomic<std::uint32_t> gNextTransferId{1};

std::uint32_t NextTransferId() { return gNextTransferId.fetch_add(1); }

constexpr std::size_t kReceiveChunk = 256;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void AppendPart(std::string& body, const std::string& name, const std::string& value) {
    body += "--";
    body += kCrashReportBoundary;
    body += "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n" + "\r\n" + value + "\r\n";
}

}  // namespace

HTTPTransfer::HTTPTransfer() : mTransferId(NextTransferId()) {}

// The thread works on this object's members, so it must be gone before they are; destroying a
// joinable std::thread would also end the process. Blocks until the worker sees the flag.
HTTPTransfer::~HTTPTransfer() {
    Cancel();
    JoinWorker();
}

void HTTPTransfer::JoinWorker() {
    if (mWorker.joinable()) mWorker.join();
    mWorkerRunning = false;
}

std::string HTTPTransfer::GetContent() const {
    std::lock_guard<std::mutex> hold(mContentLock);
    return mContent;
}

std::string HTTPTransfer::GetHost() const { return mHost; }

void HTTPTransfer::AppendContent(const std::string& bytes) {
    std::lock_guard<std::mutex> hold(mContentLock);
    mContent += bytes;
}

// SetTarget has to come first: its Clear stops any worker still using mSendText and then empties
// it.
void HTTPTransfer::PostRequestText(const std::string& hostText, const std::string& requestText) {
    SetTarget(hostText);
    mSendText = requestText;
    LaunchWorker();
}

void HTTPTransfer::SetTarget(const std::string& url) {
    Clear();
    mTransferId = NextTransferId();
    mUrl = url;
    mExiting = false;
    mAborted = false;
    mResult = TRANSFER_RUNNING;
    {
        std::lock_guard<std::mutex> hold(mContentLock);
        mContent.clear();
    }
    mContentLength = 0;
    mPort = 80;
    mScheme.clear();

    std::size_t hostStart = 0;
    const std::size_t slashes = url.find("//");
    if (slashes != std::string::npos) {
        hostStart = slashes + 2;
        mScheme = slashes > 0 ? url.substr(0, slashes - 1) : std::string();
    }
    const std::size_t pathStart = url.find('/', hostStart);
    if (pathStart != std::string::npos) {
        mHost = url.substr(hostStart, pathStart - hostStart);
        mPath = url.substr(pathStart);
    } else {
        mHost = url.substr(hostStart);
        mPath.assign(1, '/');
    }
    const std::size_t colon = mHost.find(':');
    if (colon != std::string::npos) {
        mPort = std::atoi(mHost.c_str() + colon + 1);
        mHost.erase(colon);
    }
}

TransferDemoLink* HTTPTransfer::DemoLink() const {
    if (mDemoLink != nullptr) return mDemoLink;
    return gApplication != nullptr ? gApplication->GetTransferDemoLink() : nullptr;
}

bool HTTPTransfer::PlayingDemo() const {
    TransferDemoLink* link = DemoLink();
    return link != nullptr && link->IsPlayingDemo();
}

void HTTPTransfer::RestartTransferIds() { gNextTransferId = 1; }

// The flags are raised before the thread starts, because the worker lowers them as its last act;
// raised afterwards they could stay up for good. JoinWorker lowers mWorkerRunning, so it must also
// run first, and it frees mWorker for the new thread.
void HTTPTransfer::LaunchWorker() {
    mTransferPending = true;
    if (PlayingDemo()) return;  // the demo gives the result
    JoinWorker();
    mWorkerRunning = true;
    mWorker = std::thread([this] { WorkerMain(); });
}

// The latest failure wins: a connect wait that times out first sets TRANSFER_SOCKET_ERROR, and
// WorkerMain then replaces it with TRANSFER_CONNECT_FAILED.
void HTTPTransfer::FailWith(int result) {
    mResult = result;
    mExiting = true;
}

void HTTPTransfer::Cancel() {
    mAborted = true;
    mExiting = true;
}

void HTTPTransfer::Clear() {
    if (mWorkerRunning) {
        Cancel();
        WaitUntilDone();
    }
    // Joining comes before the resets: the worker uses the strings without a lock, and lowering
    // mExiting earlier could let a cancelled transfer carry on.
    JoinWorker();
    mTransferPending = false;
    mResult = TRANSFER_IDLE;
    mLastRecordedResult = TRANSFER_IDLE;
    mTransferId = NextTransferId();
    {
        std::lock_guard<std::mutex> hold(mContentLock);
        mContent.clear();
    }
    mExiting = false;
    mAborted = false;
    mUrl.clear();
    mSendText.clear();
    mPath.clear();
}

void HTTPTransfer::WaitUntilDone() {
    while (mTransferPending) {
        const bool tookRecord = SyncWithDemoNow();
        // A played-back result comes only from records due at this update, and no update runs
        // while this waits: once they are used up, waiting on would never end.
        if (PlayingDemo() ? !tookRecord : !mWorkerRunning) break;
        // In playback the loop goes straight round, since a TRANSFER_RUNNING record leaves the
        // transfer pending and the next record may be due already.
        if (!PlayingDemo()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int HTTPTransfer::GetResult() {
    SyncWithDemo();
    return mResult;
}

void HTTPTransfer::SyncWithDemo() { SyncWithDemoNow(); }

// Playback copies a due record into the transfer; recording writes a result when it differs from
// the last one written. A request polled while it runs thus gives a TRANSFER_RUNNING record
// without content, then a final one with the reply. Recording returns false, as nothing was handed
// over.
bool HTTPTransfer::SyncWithDemoNow() {
    TransferDemoLink* link = DemoLink();
    if (link == nullptr) return false;
    if (link->IsPlayingDemo()) {
        int result = 0;
        std::string content;
        if (!link->TakeRecordedResult(mTransferId, result, content)) return false;
        {
            std::lock_guard<std::mutex> hold(mContentLock);
            mContent = content;
        }
        mResult = result;
        mLastRecordedResult = result;
        if (result != TRANSFER_RUNNING) mTransferPending = false;
        return true;
    }
    if (link->IsRecordingDemo() && mResult != mLastRecordedResult) {
        const int result = mResult;
        link->RecordResult(mTransferId, result, result == TRANSFER_RUNNING ? std::string() : GetContent());
        mLastRecordedResult = result;
    }
    return false;
}

// Runs connect, send and receive in order. A failure raises mExiting, which skips the stages left
// and falls through to the common end, where the socket is closed and the flags come down.
void HTTPTransfer::WorkerMain() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(mOverallLimitMs.load());
    platform::TcpClient socket;

    // Waits in slices until the socket is ready; a cancel or a failure ends the wait at once, and
    // the overall limit ends it as a socket failure.
    auto waitOnSocket = [&](bool forReading, bool forWriting) {
        while (!mExiting) {
            if (Clock::now() >= deadline) {
                FailWith(TRANSFER_SOCKET_ERROR);
                return false;
            }
            const platform::WaitResult waited = socket.wait(forReading, forWriting, kWaitSliceMs);
            if (waited == platform::WaitResult::failed) {
                FailWith(TRANSFER_SOCKET_ERROR);
                return false;
            }
            if (waited == platform::WaitResult::ready) return true;
        }
        // A cancel also returns true, so mExiting is tested again before further socket work;
        // false is kept for failures that have already set a result.
        return true;
    };

    if (!socket.open()) FailWith(TRANSFER_SOCKET_ERROR);
    platform::Ipv4Address address;
    if (!mExiting && !platform::resolve_ipv4(mHost, address)) FailWith(TRANSFER_BAD_HOST);

    if (!mExiting) {
        const platform::ConnectStart started = socket.start_connect(address, mPort);
        if (started == platform::ConnectStart::failed) FailWith(TRANSFER_CONNECT_FAILED);
        else if (started == platform::ConnectStart::in_progress && !waitOnSocket(false, true))
            FailWith(TRANSFER_CONNECT_FAILED);
    }

    while (!mSendText.empty() && !mExiting) {
        if (!waitOnSocket(false, true) || mExiting) break;
        const long sent = socket.send_some(mSendText.data(), mSendText.size());
        if (sent < 1) {
            FailWith(TRANSFER_SEND_FAILED);
            break;
        }
        mSendText.erase(0, static_cast<std::size_t>(sent));
    }

    std::string received;
    std::size_t readPos = 0;
    std::size_t previousPos = std::string::npos;
    bool headersDone = false;
    bool chunked = false;
    long chunkRemaining = 0;
    std::size_t chunkEndToSkip = 0;  // the "\r\n" after a chunk, which may not have come yet
    long contentRemaining = 0;
    while (!mExiting) {
        // More bytes are fetched only when the last pass used none, so everything at hand is
        // parsed first. previousPos starts at npos, so the first pass finds no line in the empty
        // buffer and the second one reads.
        if (readPos == previousPos) {
            if (!waitOnSocket(true, false) || mExiting) break;
            char chunk[kReceiveChunk];
            const long got = socket.receive_some(chunk, sizeof chunk);
            // No failure is set here, since the end of the connection is how a body without a
            // length ends; the result then becomes TRANSFER_DONE.
            if (got < 1) break;
            received.append(chunk, static_cast<std::size_t>(got));
        }
        previousPos = readPos;
        if (!headersDone) {
            const std::size_t end = received.find("\r\n", readPos);
            if (end == std::string::npos) continue;
            const std::string line = received.substr(readPos, end - readPos);
            readPos = end + 2;
            if (line.compare(0, 7, "HTTP/1.") == 0) {
                // In "HTTP/1.1 200 OK" the code is the three characters from index 9; a line too
                // short for one gives an empty status and so TRANSFER_HTTP_ERROR.
                const std::string status = line.size() > 9 ? line.substr(9, 3) : std::string();
                if (status == "404") FailWith(TRANSFER_NOT_FOUND);
                else if (status != "200") FailWith(TRANSFER_HTTP_ERROR);
            } else if (StartsWith(line, "Transfer-Encoding: ")) {
                chunked = line.substr(19) != "identity";
            } else if (StartsWith(line, "Content-Length: ")) {
                contentRemaining = std::atoi(line.c_str() + 16);
                mContentLength = static_cast<int>(contentRemaining);
            } else if (line.empty()) {
                headersDone = true;
            }
            continue;
        }
        if (chunked) {
            if (chunkEndToSkip > 0) {
                // The two bytes may come in separate receives: with one at hand, one is skipped
                // and the count stays at 1 until the next arrives.
                const std::size_t skipped = std::min(chunkEndToSkip, received.size() - readPos);
                readPos += skipped;
                chunkEndToSkip -= skipped;
                if (chunkEndToSkip > 0) continue;
            }
            if (chunkRemaining == 0) {
                const std::size_t end = received.find("\r\n", readPos);
                if (end == std::string::npos) continue;
                int length = 0;
                // Sizes are hexadecimal, hence the prefix: "1a" gives 26. The closing chunk's size
                // of 0 ends the body, as does a size that cannot be read.
                if (!StringToInt("0x" + Trim(received.substr(readPos, end - readPos)), length) || length <= 0) break;
                chunkRemaining = length;
                readPos = end + 2;
            }
            const long available = static_cast<long>(received.size() - readPos);
            const long take = std::min(chunkRemaining, available);
            if (take < 1) continue;
            AppendContent(received.substr(readPos, static_cast<std::size_t>(take)));
            readPos += static_cast<std::size_t>(take);
            chunkRemaining -= take;
            if (chunkRemaining == 0) chunkEndToSkip = 2;
            continue;
        }
        // No length, or a length of 0, means reading until the connection ends. A body with a
        // length does not reach this after its last byte, because the loop breaks in that same
        // pass.
        if (contentRemaining < 1) {
            if (readPos < received.size()) AppendContent(received.substr(readPos));
            readPos = received.size();
            continue;
        }
        const long available = readPos < received.size() ? static_cast<long>(received.size() - readPos) : 0;
        const long take = std::min(contentRemaining, available);
        if (take > 0) {
            AppendContent(received.substr(readPos, static_cast<std::size_t>(take)));
            readPos += static_cast<std::size_t>(take);
            contentRemaining -= take;
        }
        if (contentRemaining == 0) break;
    }

    socket.close();
    if (mAborted) FailWith(TRANSFER_ABORTED);
    else {
        int running = TRANSFER_RUNNING;
        // Only a result still at TRANSFER_RUNNING becomes TRANSFER_DONE, so a failure set earlier,
        // such as a 404, survives.
        mResult.compare_exchange_strong(running, TRANSFER_DONE);
    }
    // These come down after the result is stored, so a poller that sees the transfer no longer
    // pending reads its final result.
    mWorkerRunning = false;
    mTransferPending = false;
}

// The body is built first because the Content-Length header needs its size in bytes.
std::string BuildCrashReportRequest(const CrashReportForm& form, const std::string& submitHost) {
    std::string body;
    for (const auto& [name, value] : form.extraFields) AppendPart(body, name, value);
    AppendPart(body, "prod", form.productName);
    AppendPart(body, "version", form.productVersion);
    AppendPart(body, "usertext", form.userText);
    AppendPart(body, "errortitle", form.errorTitle);
    AppendPart(body, "errortext", form.errorText);
    if (form.hasAttachment) {
        body += "--";
        body += kCrashReportBoundary;
        body += "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"lyra.dmo\"\r\n"
                "Content-Type: application/octet-stream\r\n"
                "\r\n";
        body += form.attachmentBytes;
        body += "\r\n";
    }
    body += "--";
    body += kCrashReportBoundary;
    body += "--\r\n";

    std::string request = "POST /crash_report.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=";
    request += kCrashReportBoundary;
    request += "\r\nUser-Agent: Mozilla/4.0 (compatible; lyra)\r\n";
    request += "Host: " + submitHost + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // Asks the server to hang up after replying, which also ends a reply that gives no length.
    request += "Connection: close\r\n\r\n";
    return request + body;
}

}  // namespace Lyra
