/*
 * Tests the update checker against a local HTTP server that serves a chosen appcast or error. A
 * newer release is announced with its link, and an equal release is reported only when asked.
 * Failures stay silent in background checks but show a box when asked. A missing feed answers at
 * once, and destroying the updater mid-check shows nothing. Message boxes are collected in a list,
 * and the JUCE message loop is run by hand until each check ends.
 */
#include "foundation/update/Updater.h"

#include "tests/foundation/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace quenlark::foundation {
namespace {

// A minimal HTTP server on 127.0.0.1 that answers every request with one fixed response.
class LocalHttpServer {
  public:
    LocalHttpServer() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed address leaves the port at 0, so the system picks a free port, which
        // getsockname reads back.
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        listen(listener, 8);
        // Started last, once the socket listens and port is known.
        thread = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() {
        // Shutting the socket down makes the blocked accept fail, which ends serve so join can
        // return.
        shutdown(listener, SHUT_RDWR);
        close(listener);
        thread.join();
    }

    void respond(int status, const std::string& body) {
        std::lock_guard lock(mutex);
        // The reason phrase is always Status whatever the code; Content-Length and Connection:
        // close tell the client where the body ends.
        response = "HTTP/1.1 " + std::to_string(status) +
                   " Status\r\nContent-Type: application/xml\r\n"
                   "Content-Length: " +
                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    std::string url() const {
        // The path only shapes the updater's URL; serve never looks at it.
        return "http://127.0.0.1:" + std::to_string(port) + "/v1/appcast/feed/linux-x64";
    }

  private:
    void serve() {
        for (;;) {
            const int connection = accept(listener, nullptr, nullptr);
            if (connection < 0)
                return;
            std::string request;
            char buffer[4096];
            // Reads only up to the blank line ending the headers, then answers the same whatever
            // was asked.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const auto received = recv(connection, buffer, sizeof buffer, 0);
                if (received <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(received));
            }
            std::string reply;
            {
                std::lock_guard lock(mutex);
                // Copied under the lock, so respond may change the answer between connections.
                reply = response;
            }
            // MSG_NOSIGNAL stops a client that already hung up from raising SIGPIPE in the test
            // process.
            send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(connection);
        }
    }

    int listener = -1;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::string response;
};

std::string appcastWith(const std::string& items) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel><title>Lumatrope</title>)" +
           items + "</channel></rss>";
}

// The first item matches the running build (293, 2.1.9). The second is newer (301, 2.2.0), carries
// its version on the enclosure and has its release page as link.
const std::string olderAndNewerReleases = appcastWith(R"(
    <item><title>2.1.9</title><sparkle:version>293</sparkle:version>
      <sparkle:shortVersionString>2.1.9</sparkle:shortVersionString>
      <link>https://example.invalid/releases/2.1.9</link></item>
    <item><title>2.2.0</title><link>https://example.invalid/releases/2.2.0</link>
      <enclosure url="https://example.invalid/Lumatrope-2.2.0.tar.gz" sparkle:version="301"
                 sparkle:shortVersionString="2.2.0" length="1" type="application/octet-stream"/></item>)");

const std::string currentRelease = appcastWith(R"(
    <item><sparkle:version>293</sparkle:version><sparkle:shortVersionString>2.1.9</sparkle:shortVersionString>
      <link>https://example.invalid/releases/2.1.9</link></item>)");

struct Box {
    std::string title;
    std::string text;
};

class UpdaterTest : public ::testing::Test {
  protected:
    std::unique_ptr<Updater> makeUpdater(const std::string& url) {
        // Name and versions match the 2.1.9 / 293 item, so each feed decides between newer and the
        // same.
        auto updater =
            std::make_unique<Updater>(url, "Lumatrope", "2.1.9", std::optional<std::string>("293"));
        updater->setMessageBox([this](const std::string& title, const std::string& text) {
            boxes.push_back({title, text});
        });
        return updater;
    }

    void waitFor(Updater& updater) {
        // Runs the loop, up to the 20 second default, until the check ends, so its answer is
        // dispatched before the boxes are read.
        ASSERT_TRUE(loop.runUntil([&] { return !updater.isChecking(); }));
    }

    // Declared first, so JUCE is set up before, and torn down after, the server and the list.
    testing::MessageLoop loop;
    LocalHttpServer server;
    std::vector<Box> boxes;
};

TEST_F(UpdaterTest, NamesANewerReleaseAndItsLink) {
    server.respond(200, olderAndNewerReleases);
    const auto updater = makeUpdater(server.url());
    updater->checkInBackground();
    waitFor(*updater);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Update Available");
    // The expected link is the item's page, not the enclosure's archive.
    EXPECT_NE(boxes[0].text.find("Lumatrope 2.2.0 is available"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("https://example.invalid/releases/2.2.0"), std::string::npos)
        << boxes[0].text;
}

TEST_F(UpdaterTest, TheSameReleaseIsUpToDateWhenAskedAndSilentOtherwise) {
    server.respond(200, currentRelease);
    const auto updater = makeUpdater(server.url());
    updater->checkInBackground();
    waitFor(*updater);
    // A background check that finds nothing newer shows no box; the asked check below does.
    EXPECT_TRUE(boxes.empty());

    updater->checkForUpdates();
    waitFor(*updater);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "No Update Available");
    EXPECT_EQ(boxes[0].text, "Lumatrope 2.1.9 is the newest version available.");
}

TEST_F(UpdaterTest, AFailedCheckAnswersOnlyWhenAsked) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    // Malformed XML, a document that is not an appcast, an unreadable version and an HTTP error
    // must all count as failed checks.
    const std::vector<Case> cases = {
        {"not XML", 200, "<rss><channel><item>"},
        {"not an appcast", 200, "<html><body>Moved</body></html>"},
        {"no readable version", 200, appcastWith("<item><sparkle:version>beta</sparkle:version></item>")},
        {"missing feed", 404, "not found"},
    };
    for (const auto& testCase : cases) {
        boxes.clear();
        server.respond(testCase.status, testCase.body);
        // A fresh updater for each case, made after its answer is set.
        const auto updater = makeUpdater(server.url());
        updater->checkInBackground();
        waitFor(*updater);
        EXPECT_TRUE(boxes.empty()) << testCase.name;

        updater->checkForUpdates();
        waitFor(*updater);
        ASSERT_EQ(boxes.size(), 1u) << testCase.name;
        EXPECT_EQ(boxes[0].title, "Update Check Failed") << testCase.name;
    }
}

TEST_F(UpdaterTest, AServerThatIsDownIsAFailedCheck) {
    std::string url;
    {
        // Destroyed at once, so the URL names a port that nothing listens on any more.
        LocalHttpServer stopped;
        url = stopped.url();
    }
    const auto updater = makeUpdater(url);
    updater->checkForUpdates();
    waitFor(*updater);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Update Check Failed");
}

TEST_F(UpdaterTest, WithoutAFeedItSaysSo) {
    const auto updater = makeUpdater("");
    updater->checkInBackground();
    // Turning automatic checks on without a feed starts no check either.
    updater->setAutomaticallyCheckForUpdates(true);
    EXPECT_FALSE(updater->isChecking());
    EXPECT_TRUE(boxes.empty());

    updater->checkForUpdates();
    // Answered at once, with no loop run, since there is nothing to fetch.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("no update feed configured"), std::string::npos);
}

TEST_F(UpdaterTest, DestroyingTheUpdaterDuringACheckIsSafe) {
    server.respond(200, olderAndNewerReleases);
    auto updater = makeUpdater(server.url());
    updater->checkForUpdates();
    updater.reset(); // the check's answer is posted by now
    // Dispatches whatever the destroyed updater posted; the empty list shows no box came of it.
    ASSERT_TRUE(loop.runPending());
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace quenlark::foundation
