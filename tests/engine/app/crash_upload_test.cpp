// The crash report's request and the HTTP transfer that carries it, against a peer on 127.0.0.1:
// the exact multipart bytes, the reply forms (length, chunks, to the end of the connection), the
// status codes, and the failures (refused, silent, unresolvable, cancelled).
#include "engine/app/crash_upload.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "http_test_server.hpp"

namespace {

using Lyra::HTTPTransfer;
using namespace std::chrono_literals;

// Polls as the progress window does, with a bound so a hang fails the test instead of stalling it.
int WaitForResult(HTTPTransfer& transfer, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int result = transfer.GetResult();
    // A final result may be visible while the worker is still finishing, so both conditions have
    // to clear before the wait ends.
    while ((result == Lyra::TRANSFER_RUNNING || transfer.IsPending()) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(5ms);
        result = transfer.GetResult();
    }
    // After the time limit this is the last result seen, normally TRANSFER_RUNNING, which fails
    // the caller's comparison.
    return result;
}

TEST(CrashReportRequest, IsTheExactMultipartPostWithFieldsInOrderAndRawAttachment) {
    Lyra::CrashReportForm form;
    // The extra fields are held in a map, so they are sent in the order of their names: "alpha"
    // comes before "zeta" although it is listed second.
    form.extraFields = {{"zeta", "1"}, {"alpha", "2"}};
    form.productName = "Zarvok";
    form.productVersion = "1.0";
    form.userText = "it broke";
    form.errorTitle = "Exception at 0002:00000010";
    form.errorText = "line1\r\nline2";
    form.hasAttachment = true;
    form.attachmentBytes = std::string("A\0B", 3);

    // Each part starts with two more dashes in front of this boundary, and the last line of the
    // body has another two behind it.
    const std::string b = "---------------------------7d3e1f30eec";
    // The length 916 counts the body alone: 713 bytes for the seven text fields, 159 for the
    // attachment's part and 44 for the closing boundary line. Changing any field value, name or
    // the boundary changes this number as well.
    const std::string expected =
        "POST /crash_report.php HTTP/1.1\r\n"
        "Content-Type: multipart/form-data; boundary=---------------------------7d3e1f30eec\r\n"
        "User-Agent: Mozilla/4.0 (compatible; lyra)\r\n"
        "Host: example.test:8080\r\n"
        "Content-Length: 916\r\n"
        "Connection: close\r\n"
        "\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"alpha\"\r\n\r\n2\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"zeta\"\r\n\r\n1\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"prod\"\r\n\r\nZarvok\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n1.0\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"usertext\"\r\n\r\nit broke\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"errortitle\"\r\n\r\nException at 0002:00000010\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"errortext\"\r\n\r\nline1\r\nline2\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"lyra.dmo\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n" + std::string("A\0B", 3) + "\r\n"
        "--" + b + "--\r\n";
    EXPECT_EQ(Lyra::BuildCrashReportRequest(form, "example.test:8080"), expected);

    // Without an attachment the whole part is left out; it is not sent as an empty file.
    form.hasAttachment = false;
    EXPECT_EQ(Lyra::BuildCrashReportRequest(form, "h").find("demofile"), std::string::npos);
}

TEST(HttpTransferTarget, SplitsSchemeHostPortAndPath) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"reports.example", "", "reports.example", 80, "/"},
        {"reports.example:8080", "", "reports.example", 8080, "/"},
        {"http://reports.example/up/load", "http", "reports.example", 80, "/up/load"},
        {"http://10.0.0.1:81/x", "http", "10.0.0.1", 81, "/x"},
    };
    for (const Case& c : cases) {
        HTTPTransfer transfer;
        transfer.SetTarget(c.url);
        EXPECT_EQ(transfer.GetScheme(), c.scheme) << c.url;
        EXPECT_EQ(transfer.GetHost(), c.host) << c.url;
        EXPECT_EQ(transfer.GetPort(), c.port) << c.url;
        EXPECT_EQ(transfer.GetPath(), c.path) << c.url;
        // Setting a target already moves the result from idle to running, although nothing has
        // been posted; Clear takes it back.
        EXPECT_EQ(transfer.GetResult(), Lyra::TRANSFER_RUNNING);
        transfer.Clear();
        EXPECT_EQ(transfer.GetResult(), Lyra::TRANSFER_IDLE);
    }
}

TEST(HttpTransfer, PostsTheRequestAndStopsAtContentLengthWithoutWaitingForClose) {
    // The peer keeps the connection open: only the announced length can end the transfer.
    app_test::HttpTestServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, false);
    Lyra::CrashReportForm form;
    form.productName = "Zarvok";
    form.errorText = "text";
    const std::string request = Lyra::BuildCrashReportRequest(form, server.host());
    HTTPTransfer transfer;
    transfer.PostRequestText(server.host(), request);
    EXPECT_EQ(WaitForResult(transfer, 5s), Lyra::TRANSFER_DONE);
    EXPECT_EQ(transfer.GetContent(), "hello");
    EXPECT_EQ(transfer.GetContentLength(), 5);
    // The server must have received the request text byte for byte, with nothing added by the
    // transfer.
    EXPECT_EQ(server.request(), request);
}

TEST(HttpTransfer, ReadsEveryReplyFormAndStatus) {
    struct Case {
        const char* name;
        std::string reply;
        int result;
        std::string content;
    };
    // In the first reply the sizes 5 and 3 take "hello" and "abc", and size 0 ends the body. A
    // size line with an extension, "3;x=1", ends it early yet still counts as done, and so does a
    // connection closed after 3 of 10 announced bytes.
    const Case cases[] = {
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3\r\nabc\r\n0\r\n\r\n", 0,
         "helloabc"},
        {"chunk extension ends the body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3;x=1\r\nabc\r\n0\r\n\r\n",
         0, "hello"},
        {"gzip is taken as chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n2\r\nok\r\n0\r\n\r\n", 0, "ok"},
        {"identity is not chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\n2\r\nok", 0, "2\r\nok"},
        {"lower-case length is not a length", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nokmore", 0, "okmore"},
        {"not found", "HTTP/1.0 404 Not Found\r\n\r\n", 3, ""},
        {"server error", "HTTP/1.1 500 Oops\r\n\r\n", 4, ""},
        {"no status line", "Hello\r\n\r\nbody", 0, "body"},
        {"closed before the length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 0, "abc"},
    };
    for (const Case& c : cases) {
        // Each case has its own server and transfer, so no content or status carries over from the
        // reply before.
        app_test::HttpTestServer server(c.reply);
        HTTPTransfer transfer;
        transfer.PostRequestText(server.host(), "GET / HTTP/1.1\r\n\r\n");
        EXPECT_EQ(WaitForResult(transfer), c.result) << c.name;
        EXPECT_EQ(transfer.GetContent(), c.content) << c.name;
    }
}

TEST(HttpTransfer, RefusedConnectionGivesConnectFailed) {
    app_test::RefusingPort refusing;
    HTTPTransfer transfer;
    transfer.PostRequestText("127.0.0.1:" + std::to_string(refusing.port()), "x");
    EXPECT_EQ(WaitForResult(transfer), Lyra::TRANSFER_CONNECT_FAILED);
}

TEST(HttpTransfer, UnresolvableHostGivesBadHost) {
    HTTPTransfer transfer;
    // The ending .invalid is reserved and never resolves. The wait is longer than elsewhere
    // because a resolver may take its time to give up.
    transfer.PostRequestText("no-such-host.invalid", "x");
    EXPECT_EQ(WaitForResult(transfer, 30s), Lyra::TRANSFER_BAD_HOST);
}

TEST(HttpTransfer, CancelDuringASilentServerEndsAbortedBeforeTheOverallLimit) {
    app_test::HttpTestServer server("", true);
    HTTPTransfer transfer;
    transfer.PostRequestText(server.host(), "GET / HTTP/1.1\r\n\r\n");
    // Cancelling must hit the wait for a reply, not the connecting, so the test first waits until
    // the server has been reached, again with a bound.
    const auto servedBy = std::chrono::steady_clock::now() + 5s;
    while (!server.served() && std::chrono::steady_clock::now() < servedBy) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(server.served());
    std::this_thread::sleep_for(250ms);  // the worker is now between its waits on the silent peer
    EXPECT_EQ(transfer.GetResult(), Lyra::TRANSFER_RUNNING);

    transfer.Cancel();
    // Aborted, not the socket error of the overall limit (a minute), which the wait never reaches.
    EXPECT_EQ(WaitForResult(transfer), Lyra::TRANSFER_ABORTED);
}

TEST(HttpTransfer, SilentServerEndsAtTheOverallLimit) {
    app_test::HttpTestServer server("", true);
    HTTPTransfer transfer;
    // The shortened limit is set before posting, so that it applies to this request. Running out
    // of time gives a socket error, which keeps it distinct from a cancelled transfer.
    transfer.SetOverallLimitMs(300);
    transfer.PostRequestText(server.host(), "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(WaitForResult(transfer, 10s), Lyra::TRANSFER_SOCKET_ERROR);
}

TEST(HttpTransfer, ResetStopsARunningWorkerAndReturnsToIdle) {
    app_test::HttpTestServer server("", true);
    HTTPTransfer transfer;
    transfer.PostRequestText(server.host(), "GET / HTTP/1.1\r\n\r\n");
    const std::uint32_t firstId = transfer.GetTransferId();
    // The checks follow at once without polling, so Clear must have stopped the worker by the time
    // it returns.
    transfer.Clear();
    EXPECT_EQ(transfer.GetResult(), Lyra::TRANSFER_IDLE);
    EXPECT_FALSE(transfer.IsPending());
    // A new id keeps a result that belongs to the old transfer from being taken for one of the
    // next.
    EXPECT_NE(transfer.GetTransferId(), firstId);
}

// A demo link that plays back one recorded result for one transfer id.
class PlaybackLink : public Lyra::TransferDemoLink {
public:
    bool IsPlayingDemo() override { return true; }
    bool IsRecordingDemo() override { return false; }
    bool TakeRecordedResult(std::uint32_t id, int& result, std::string& content) override {
        // Returning false leaves the transfer running, so it asks again at the next poll. A record
        // is handed out once and only to the id it was recorded for.
        if (!due || id != recordedId) return false;
        result = 0;
        content = "recorded";
        due = false;
        return true;
    }
    void RecordResult(std::uint32_t, int, const std::string&) override {}
    bool due = false;
    std::uint32_t recordedId = 0;
};

TEST(HttpTransfer, DuringPlaybackTheResultComesFromTheDemoAndNoConnectionIsMade) {
    app_test::HttpTestServer server("HTTP/1.1 200 OK\r\n\r\n");
    // The link is declared before the transfer, so it outlives the transfer that keeps a pointer
    // to it.
    PlaybackLink link;
    HTTPTransfer transfer;
    transfer.SetDemoLink(&link);
    transfer.PostRequestText(server.host(), "x");
    // A connection made in spite of the playback would reach the server within this time and be
    // seen by the check below.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(transfer.GetResult(), Lyra::TRANSFER_RUNNING);
    EXPECT_FALSE(server.served());
    link.recordedId = transfer.GetTransferId() + 1;  // another transfer's record waits
    link.due = true;
    EXPECT_EQ(transfer.GetResult(), Lyra::TRANSFER_RUNNING);
    link.recordedId = transfer.GetTransferId();
    // GetResult itself asks the link, so the recorded result arrives with this very call and no
    // worker takes part.
    EXPECT_EQ(transfer.GetResult(), Lyra::TRANSFER_DONE);
    EXPECT_EQ(transfer.GetContent(), "recorded");
    EXPECT_FALSE(transfer.IsPending());
}

}  // namespace
