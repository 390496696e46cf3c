// The HTTP client against a server of the test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/services/http_client.hpp"
#include "services_test_support.hpp"
#include "test_http_server.hpp"

using namespace engine;
using svctest::TestHttpServer;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::current().resetToDefaults(); }
    void TearDown() override { Settings::current().resetToDefaults(); }

    // Polls until `pred` holds (five seconds at most).
    bool pollUntil(const std::function<bool()>& pred) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred() && std::chrono::steady_clock::now() < deadline) {
            client.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }

    std::optional<HttpResult> fetch(HttpRequest req) {
        std::optional<HttpResult> result;
        client.get(std::move(req), [&](const HttpResult& r) { result = r; });
        pollUntil([&] { return result.has_value(); });
        return result;
    }

    TestHttpServer server;
    HttpClient client;
    svctest::TempDir tmp;
};

std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + i * 7 % 26);
    return s;
}

TEST_F(HttpClientTest, ReportsExactProgressThenDeliversTheBody) {
    const std::string body = pattern(1000);
    server.route("/data", {.body = body, .holdAfter = 250});
    std::optional<HttpResult> result;
    std::vector<HttpProgress> seen;
    client.get({.url = server.url("/data")}, [&](const HttpResult& r) { result = r; },
               [&](const HttpProgress& p) { seen.push_back(p); });

    ASSERT_TRUE(pollUntil([&] { return !seen.empty() && seen.back().received == 250 && seen.back().total == 1000; }));
    EXPECT_DOUBLE_EQ(seen.back().fraction(), 0.25);
    EXPECT_FALSE(result);
    server.release();
    ASSERT_TRUE(pollUntil([&] { return result.has_value(); }));

    EXPECT_TRUE(result->ok()) << result->errorText;
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, body);
    EXPECT_EQ(result->bytes, 1000);
    EXPECT_EQ(seen.back().received, 1000);
    EXPECT_DOUBLE_EQ(seen.back().fraction(), 1.0);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].received, seen[i - 1].received);
    EXPECT_EQ(client.pending(), 0u);
}

// Straight, and through a redirect whose own page has a length: that length once stood as the size
// of the answer it led to (a fraction of 20 after 100 bytes).
class UnknownSize : public HttpClientTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnknownSize, ReportsNoFractionUntilDone) {
    server.route("/stream", {.body = pattern(300), .sendLength = false, .holdAfter = 100});
    server.route("/moved", {.status = 302, .body = "moved", .extraHeaders = "Location: /stream\r\n"});
    std::optional<HttpResult> result;
    std::vector<HttpProgress> seen;
    client.get({.url = server.url(GetParam())}, [&](const HttpResult& r) { result = r; },
               [&](const HttpProgress& p) { seen.push_back(p); });
    ASSERT_TRUE(pollUntil([&] { return !seen.empty() && seen.back().received == 100; }));
    EXPECT_EQ(seen.back().fraction(), -1.0);
    server.release();
    ASSERT_TRUE(pollUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->ok()) << result->errorText;
    EXPECT_EQ(result->body.size(), 300u);
    EXPECT_DOUBLE_EQ(seen.back().fraction(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Paths, UnknownSize, ::testing::Values("/stream", "/moved"),
                         [](const auto& info) { return std::string(info.param).substr(1); });

TEST_F(HttpClientTest, AFileDownloadAppearsUnderItsNameOnlyWhenComplete) {
    const std::string body = pattern(5000);
    server.route("/pack", {.body = body, .holdAfter = 1000});
    const auto file = tmp / "sub/pack.bin";
    std::optional<HttpResult> result;
    int64_t received = 0;
    client.get({.url = server.url("/pack"), .toFile = file}, [&](const HttpResult& r) { result = r; },
               [&](const HttpProgress& p) { received = p.received; });
    ASSERT_TRUE(pollUntil([&] { return received == 1000; }));
    EXPECT_FALSE(std::filesystem::exists(file));
    server.release();
    ASSERT_TRUE(pollUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->ok()) << result->errorText;
    EXPECT_EQ(result->file, file);
    EXPECT_TRUE(result->body.empty());
    EXPECT_EQ(svctest::readFile(file), body);
    EXPECT_FALSE(std::filesystem::exists(tmp / "sub/pack.bin.part"));
}

struct FailureCase {
    const char* name;
    std::function<void(TestHttpServer&, HttpRequest&)> setUp;
    HttpError error;
    int status;
    const char* text;   // in errorText
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class HttpFailures : public HttpClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HttpFailures, FailWithAClearErrorAndLeaveNoFile) {
    const FailureCase& c = GetParam();
    HttpRequest req;
    req.toFile = tmp / "out.bin";
    c.setUp(server, req);
    const auto start = std::chrono::steady_clock::now();
    const auto result = fetch(req);
    ASSERT_TRUE(result) << "no answer";
    EXPECT_EQ(result->error, c.error) << httpErrorName(result->error) << ": " << result->errorText;
    EXPECT_EQ(result->status, c.status);
    EXPECT_NE(result->errorText.find(c.text), std::string::npos) << result->errorText;
    EXPECT_FALSE(std::filesystem::exists(tmp / "out.bin"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "out.bin.part"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    server.release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpFailures,
    ::testing::Values(
        FailureCase{"NotFound", [](TestHttpServer& s, HttpRequest& r) { r.url = s.url("/missing"); }, HttpError::HttpStatus,
                    404, "HTTP 404"},
        FailureCase{"ServerError",
                    [](TestHttpServer& s, HttpRequest& r) {
                        s.route("/boom", {.status = 503, .body = "busy"});
                        r.url = s.url("/boom");
                    },
                    HttpError::HttpStatus, 503, "HTTP 503"},
        FailureCase{"OverTheLimitByItsLength",
                    [](TestHttpServer& s, HttpRequest& r) {
                        s.route("/big", {.body = std::string(3 << 20, 'x')});
                        r.url = s.url("/big");
                        r.maxBytes = 1 << 20;
                    },
                    HttpError::TooLarge, 200, "limit of 1048576 bytes"},
        FailureCase{"OverTheLimitWithoutALength",
                    [](TestHttpServer& s, HttpRequest& r) {
                        s.route("/big", {.body = std::string(3 << 20, 'x'), .sendLength = false});
                        r.url = s.url("/big");
                        r.maxBytes = 1 << 20;
                    },
                    HttpError::TooLarge, 200, "limit of 1048576 bytes"},
        FailureCase{"StalledServerTimesOut",
                    [](TestHttpServer& s, HttpRequest& r) {
                        s.route("/slow", {.body = "never sent", .holdAfter = 0});
                        r.url = s.url("/slow");
                        r.timeoutSeconds = 0.2;
                    },
                    HttpError::Timeout, 200, "timed out"},
        FailureCase{"ConnectionRefused",
                    [](TestHttpServer&, HttpRequest& r) {
                        r.url = "http://127.0.0.1:" + std::to_string(svctest::closedPort()) + "/x";
                    },
                    HttpError::Network, 0, "127.0.0.1"},
        FailureCase{"FtpIsRefused", [](TestHttpServer&, HttpRequest& r) { r.url = "ftp://127.0.0.1/file"; },
                    HttpError::InvalidUrl, 0, "only http and https"},
        FailureCase{"FileIsRefused", [](TestHttpServer&, HttpRequest& r) { r.url = "file:///etc/passwd"; },
                    HttpError::InvalidUrl, 0, "only http and https"},
        FailureCase{"NoHost", [](TestHttpServer&, HttpRequest& r) { r.url = "http:///path"; }, HttpError::InvalidUrl, 0,
                    "no host"},
        FailureCase{"RedirectToFileIsRefused",
                    [](TestHttpServer& s, HttpRequest& r) {
                        s.route("/jump", {.status = 302, .body = "", .extraHeaders = "Location: file:///etc/passwd\r\n"});
                        r.url = s.url("/jump");
                    },
                    HttpError::InvalidUrl, 302, "not http or https"},
        // Once reported as a redirect to an address that is not http or https.
        FailureCase{"AnswerThatIsNotHttp",
                    [](TestHttpServer& s, HttpRequest& r) {
                        s.route("/noise", {.body = std::string("\x8f\x02zq\x00\xffrandom bytes\n\n", 18), .raw = true});
                        r.url = s.url("/noise");
                    },
                    HttpError::Network, 0, "did not answer in HTTP"},
        // curl calls an answer cut off inside its headers complete: these read as successes once.
        FailureCase{"ErrorStatusWhoseHeadersNeverEnd",
                    [](TestHttpServer& s, HttpRequest& r) {
                        s.route("/cut", {.body = "HTTP/1.1 404 Not Found\r\nX-Reason: gone", .raw = true});
                        r.url = s.url("/cut");
                    },
                    HttpError::HttpStatus, 404, "HTTP 404"},
        FailureCase{"AnswerCutInsideItsHeaders",
                    [](TestHttpServer& s, HttpRequest& r) {
                        s.route("/cut", {.body = "HTTP/1.1 200 OK\r\nContent-Type: application/octet", .raw = true});
                        r.url = s.url("/cut");
                    },
                    HttpError::Network, 200, "inside the headers"},
        FailureCase{"SwitchingProtocolsUnasked",
                    [](TestHttpServer& s, HttpRequest& r) {
                        s.route("/up", {.body = "HTTP/1.1 101 Switching Protocols\r\n\r\nanother protocol", .raw = true});
                        r.url = s.url("/up");
                    },
                    HttpError::HttpStatus, 101, "HTTP 101"},
        FailureCase{"RedirectWithoutAnAddress",
                    [](TestHttpServer& s, HttpRequest& r) {
                        s.route("/jump", {.status = 302, .body = "moved somewhere"});
                        r.url = s.url("/jump");
                    },
                    HttpError::HttpStatus, 302, "HTTP 302"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, ErrorTextsCarryNoCredentialsOrQuery) {
    const std::string url = "http://player:hunter2@127.0.0.1:" + std::to_string(server.port()) + "/missing?token=s3cret";
    const auto result = fetch({.url = url});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error, HttpError::HttpStatus);
    EXPECT_EQ(result->errorText.find("hunter2"), std::string::npos) << result->errorText;
    EXPECT_EQ(result->errorText.find("s3cret"), std::string::npos) << result->errorText;
    EXPECT_NE(result->errorText.find("/missing"), std::string::npos) << result->errorText;
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsBack) {
    server.route("/held", {.body = pattern(100), .holdAfter = 10});
    int calls = 0;
    int64_t received = 0;
    const auto id = client.get({.url = server.url("/held")}, [&](const HttpResult&) { ++calls; },
                               [&](const HttpProgress& p) { received = p.received; });
    ASSERT_TRUE(pollUntil([&] { return received == 10; }));
    client.cancel(id);
    server.release();
    EXPECT_EQ(client.pending(), 0u);
    for (int i = 0; i < 50; ++i) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, RequestsRunSideBySide) {
    server.route("/held", {.body = pattern(100), .holdAfter = 0});
    server.route("/quick", {.body = "quick"});
    std::optional<HttpResult> held, quick;
    client.get({.url = server.url("/held")}, [&](const HttpResult& r) { held = r; });
    client.get({.url = server.url("/quick")}, [&](const HttpResult& r) { quick = r; });
    ASSERT_TRUE(pollUntil([&] { return quick.has_value(); }));
    EXPECT_EQ(quick->body, "quick");
    EXPECT_FALSE(held);
    server.release();
    ASSERT_TRUE(pollUntil([&] { return held.has_value(); }));
    EXPECT_EQ(held->body.size(), 100u);
}

TEST(RedactUrl, DropsUserAndQuery) {
    EXPECT_EQ(redactUrl("https://u:p@host.example/a/b?x=1#f"), "https://host.example/a/b");
    EXPECT_EQ(redactUrl("http://host/a@b"), "http://host/a@b");
    EXPECT_EQ(redactUrl("http://host"), "http://host");
}

} // namespace
