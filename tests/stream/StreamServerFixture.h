// The fixture of the socket server's tests: a view that records, a poll loop in place of the
// GUI loop, and the server on a runtime folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "StreamTestSupport.h"
#include "TestSupport.h"

class StreamServerFixture : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_FALSE(scratch.path.empty()); }

    // A server of other limits in place of the one of the usual limits (before it starts).
    void UseLimits(const StreamLimits& limits)
    {
        server = std::make_unique<CViewStreamServer>(view, watch, limits);
        watch.server = server.get();
    }

    void StartServer()
    {
        std::string reason;
        ASSERT_TRUE(server->Start(&reason)) << reason;
        ASSERT_TRUE(std::filesystem::exists(server->SocketPath()));
    }

    // Turns the loop until the sender has n answers in all, or its connection is gone.
    bool AwaitAnswers(TestSender& sender, std::size_t n)
    {
        return WaitFor([&] {
            watch.RunOnce();
            sender.Collect();
            return sender.Answers() >= n || sender.closed;
        });
    }

    bool AwaitClosed(TestSender& sender)
    {
        return WaitFor([&] {
            watch.RunOnce();
            sender.Collect();
            return sender.closed;
        });
    }

    // Turns the loop until the server has dropped every connection.
    bool AwaitNoConnection()
    {
        return WaitFor([&] {
            watch.RunOnce();
            return server->ConnectionCount() == 0;
        });
    }

    std::string OurSocketPath() const
    {
        return scratch.File("triglance/" + ViewSocketName(::getpid()));
    }

    TempDir scratch{"triglance-stream"};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path.c_str()};
    RecordingView view{8, 4};
    PollWatch watch;
    std::unique_ptr<CViewStreamServer> server = [this] {
        auto made = std::make_unique<CViewStreamServer>(view, watch);
        watch.server = made.get();
        return made;
    }();
};

// A socket file bound and closed, as a killed process leaves it.
inline void MakeStaleSocket(const std::string& path)
{
    sockaddr_un address;
    std::string reason;
    ASSERT_TRUE(MakeViewSocketAddress(path, &address, &reason)) << reason;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}
