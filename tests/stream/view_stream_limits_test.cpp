// What senders may take from a view: a few connections at once (and none spun on while the
// system has no descriptor), one memory budget for all unfinished frames, an end to streams
// that go quiet, and the sockets of views that are gone cleared away at start.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ChildProcess.h"
#include "StreamServerFixture.h"

namespace
{

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ViewStreamLimits : public StreamServerFixture
{
  protected:
    bool ListeningWatched() const { return watch.watched.count(server->ListeningSocket()) != 0; }

    // A server of this many places whose quiet connections may be closed after 100 ms.
    void StartQuickServer(std::size_t connections)
    {
        StreamLimits limits;
        limits.connections = connections;
        limits.idle = 100ms;
        UseLimits(limits);
        StartServer();
    }

    // Turns the loop a number of times, each waiting at most a millisecond: long enough for
    // anything the server would do with what has arrived.
    void Turn(int turns = 50)
    {
        for (int i = 0; i < turns; ++i)
            watch.RunOnce(1);
    }
};

TEST_F(ViewStreamLimits, AFewConnectionsAreServedAtOnceAndTheRestWaitTheirTurn)
{
    StreamLimits limits;
    limits.connections = 3;
    UseLimits(limits);
    StartServer();
    std::vector<std::unique_ptr<TestSender>> senders;
    for (int i = 0; i < 6; ++i) {
        senders.push_back(std::make_unique<TestSender>(server->SocketPath()));
        senders.back()->SendFrame(9999);
    }
    ASSERT_TRUE(WaitFor([&] {
        watch.RunOnce(1);
        return server->ConnectionCount() >= 3;
    }));
    Turn();
    EXPECT_EQ(server->ConnectionCount(), 3u);
    EXPECT_FALSE(ListeningWatched()) << "nothing more can be taken, so nothing is watched";
    std::size_t answered = 0;
    for (const auto& sender : senders) {
        sender->Collect();
        answered += sender->Answers();
    }
    EXPECT_EQ(answered, 3u);

    // As the first go, the others are served in turn.
    for (const auto& sender : senders)
        if (sender->Answers() == 1)
            sender->Close();
    for (const auto& sender : senders)
        if (sender->fd >= 0) {
            ASSERT_TRUE(WaitFor([&] {
                watch.RunOnce(1);
                sender->Collect();
                return sender->Answers() == 1 || sender->closed;
            }));
            EXPECT_FALSE(sender->closed);
        }
    EXPECT_EQ(view.codes.size(), 6u);
    // With places free again, the socket is watched again.
    senders.clear();
    ASSERT_TRUE(AwaitNoConnection());
    EXPECT_TRUE(ListeningWatched());
}

// Lowers the limit of open descriptors to what is open now, and puts it back.
class NoMoreDescriptors
{
  public:
    NoMoreDescriptors()
    {
        ::getrlimit(RLIMIT_NOFILE, &saved);
        const int next = ::dup(0);
        ::close(next);
        const rlimit lowered{rlim_t(next), saved.rlim_max};
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~NoMoreDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved); }
    NoMoreDescriptors(const NoMoreDescriptors&) = delete;
    NoMoreDescriptors& operator=(const NoMoreDescriptors&) = delete;

  private:
    rlimit saved{};
};

TEST_F(ViewStreamLimits, WhileTheSystemHasNoDescriptorTheListeningSocketIsNotSpunOn)
{
    StreamLimits limits;
    limits.acceptRetry = 20ms;
    UseLimits(limits);
    StartServer();
    TestSender sender(server->SocketPath());
    sender.SendFrame(9999);
    {
        NoMoreDescriptors limit;
        ASSERT_LT(::dup(0), 0) << "the limit did not take";
        watch.RunOnce(1000); // the waiting connection cannot be accepted
        // A socket that stays readable would wake the loop at once, for ever.
        EXPECT_FALSE(ListeningWatched());
        EXPECT_EQ(server->ConnectionCount(), 0u);
    }
    // Once descriptors are to be had again, the connection is taken and served.
    ASSERT_TRUE(WaitFor([&] {
        watch.RunOnce(5);
        sender.Collect();
        return sender.Answers() == 1 || sender.closed;
    }));
    EXPECT_FALSE(sender.closed);
    EXPECT_EQ(view.codes, std::vector<std::uint64_t>{9999});
}

TEST_F(ViewStreamLimits, UnfinishedFramesShareOneBudgetAndTheOneBeyondItIsClosed)
{
    StreamLimits limits;
    limits.bufferBytes = std::size_t(1) << 20;
    UseLimits(limits);
    StartServer();
    // A frame of 900 kB of which 600 kB have come, held while the rest is awaited.
    constexpr std::uint32_t kFrame = 900 << 10;
    const std::vector<unsigned char> bytes(kFrame, 5);
    TestSender first(server->SocketPath());
    std::atomic<bool> firstSent = false;
    std::thread firstWriter([&] {
        first.SendHeader(10000, kFrame);
        first.SendBytes(bytes.data(), 600 << 10);
        firstSent = true;
    });
    const bool held = WaitFor([&] {
        watch.RunOnce(1);
        return firstSent && server->BufferedBytes() >= kFrame;
    });
    firstWriter.join();
    ASSERT_TRUE(held);
    Turn(); // whatever of it was still on the way is read too
    // A second frame of the same length does not fit beside it.
    TestSender second(server->SocketPath());
    std::thread secondWriter([&] {
        unsigned char header[kStreamFrameHeaderBytes];
        EncodeStreamFrameHeader({10000, kFrame}, header);
        if (second.TrySendBytes(header, sizeof header))
            second.TrySendBytes(bytes.data(), bytes.size());
    });
    bool withinBudget = true;
    const bool closed = WaitFor([&] {
        watch.RunOnce(1);
        withinBudget = withinBudget && server->BufferedBytes() <= limits.bufferBytes;
        second.Collect();
        return second.closed;
    });
    secondWriter.join();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(withinBudget);
    EXPECT_EQ(second.Answers(), 0u);

    // The first is read to its end and handled.
    std::thread rest([&] { first.SendBytes(bytes.data(), kFrame - (600 << 10)); });
    const bool answered = WaitFor([&] {
        watch.RunOnce(1);
        first.Collect();
        return first.Answers() == 1 || first.closed;
    });
    rest.join();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(first.closed);
    EXPECT_EQ(view.lengths, std::vector<std::uint32_t>{kFrame});
    EXPECT_EQ(server->BufferedBytes(), 0u);
}

// The address space the process has now, in bytes.
std::size_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST_F(ViewStreamLimits, AFrameTheSystemHasNoMemoryForClosesItsConnectionNotTheView)
{
    if (!kAddressSpaceCanBeLimited)
        GTEST_SKIP() << "a sanitized build cannot run under an address-space limit";
    // In a child of its own, under an address-space limit 100 MB above what it has: a frame
    // of the longest length, sent in full, cannot be held.
    const ChildOutcome outcome = RunInChild(
        [&] {
            const rlimit limit{AddressSpaceInUse() + (100u << 20), RLIM_INFINITY};
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                return 3;
            std::string reason;
            if (!server->Start(&reason))
                return 4;
            TestSender sender(server->SocketPath());
            ::fcntl(sender.fd, F_SETFL, O_NONBLOCK);
            unsigned char header[kStreamFrameHeaderBytes];
            EncodeStreamFrameHeader({10000, kStreamMaxPayloadBytes}, header);
            if (::send(sender.fd, header, sizeof header, MSG_NOSIGNAL) != sizeof header)
                return 5;
            const std::vector<unsigned char> chunk(1 << 20, 1);
            for (std::size_t sent = 0; sent < kStreamMaxPayloadBytes;) {
                const ssize_t n =
                    ::send(sender.fd, chunk.data(),
                           std::min(chunk.size(), kStreamMaxPayloadBytes - sent), MSG_NOSIGNAL);
                if (n > 0)
                    sent += std::size_t(n);
                else if (errno != EAGAIN)
                    break; // closed by the view
                watch.RunOnce(1);
            }
            sender.Collect();
            // Served to the end: the view is still there, with no connection and no frame.
            return sender.closed && server->ConnectionCount() == 0 && view.codes.empty() ? 0 : 1;
        },
        60s);
    ASSERT_TRUE(outcome.finished && outcome.exited) << Describe(outcome);
    EXPECT_EQ(outcome.status, 0);
}

struct QuietCase {
    const char* name;
    std::vector<unsigned char> sent; // after which the sender goes quiet
    bool busy;                       // the view is busy meanwhile
};

std::vector<unsigned char> Frame(std::uint64_t code, std::uint32_t length)
{
    std::vector<unsigned char> bytes(kStreamFrameHeaderBytes);
    EncodeStreamFrameHeader({code, length}, bytes.data());
    return bytes;
}

TEST_F(ViewStreamLimits, AConnectionThatGoesQuietMidStreamOrMidFrameEndsAsIfItsSenderWent)
{
    std::vector<unsigned char> midFrame = Frame(10000, 0);
    const std::vector<unsigned char> header = Frame(20000, 100);
    midFrame.insert(midFrame.end(), header.begin(), header.end());
    midFrame.resize(midFrame.size() + 10, 7);
    const QuietCase cases[] = {
        {"after the start", Frame(10000, 0), true},
        {"in the middle of a frame", midFrame, true},
        {"in the middle of a header", {0x10, 0x27, 0, 0}, false},
    };
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingView fresh;
        PollWatch freshWatch;
        StreamLimits limits;
        limits.idle = 100ms;
        CViewStreamServer quick(fresh, freshWatch, limits);
        freshWatch.server = &quick;
        std::string reason;
        ASSERT_TRUE(quick.Start(&reason)) << reason;
        TestSender sender(quick.SocketPath());
        sender.SendBytes(c.sent.data(), c.sent.size());
        ASSERT_TRUE(WaitFor([&] {
            freshWatch.RunOnce();
            return quick.ConnectionCount() == 1 && fresh.m_bBusy == c.busy;
        }));
        // Nothing more comes: the connection is closed and the view is free again.
        ASSERT_TRUE(WaitFor([&] {
            freshWatch.RunOnce();
            sender.Collect();
            return sender.closed;
        }));
        EXPECT_EQ(quick.ConnectionCount(), 0u);
        EXPECT_FALSE(fresh.m_bBusy);
        EXPECT_EQ(fresh.arrows, c.busy ? 1 : 0);
        // The view answers the next sender.
        TestSender next(quick.SocketPath());
        next.SendFrame(40000);
        ASSERT_TRUE(WaitFor([&] {
            freshWatch.RunOnce();
            next.Collect();
            return next.Answers() == 1 || next.closed;
        }));
        EXPECT_FALSE(next.closed);
    }
}

TEST_F(ViewStreamLimits, AQuietConnectionThatHoldsNothingStaysWhilePlacesAreFree)
{
    StartQuickServer(8);
    TestSender quiet(server->SocketPath());
    quiet.SendFrame(9999);
    ASSERT_TRUE(AwaitAnswers(quiet, 1));
    TestSender stalled(server->SocketPath());
    stalled.SendFrame(10000);
    ASSERT_TRUE(AwaitAnswers(stalled, 1));
    // Once the stalled stream has been ended, the quiet connection, quiet as long, is still
    // there: it keeps nothing from anyone.
    ASSERT_TRUE(AwaitClosed(stalled));
    quiet.Collect();
    EXPECT_FALSE(quiet.closed);
    EXPECT_EQ(server->ConnectionCount(), 1u);
    quiet.SendFrame(40000);
    ASSERT_TRUE(AwaitAnswers(quiet, 2));
    EXPECT_FALSE(quiet.closed);
}

TEST_F(ViewStreamLimits, WhileEveryPlaceIsTakenAQuietConnectionGivesItsPlaceUp)
{
    StartQuickServer(1);
    TestSender quiet(server->SocketPath());
    quiet.SendFrame(9999);
    ASSERT_TRUE(AwaitAnswers(quiet, 1));
    TestSender waiting(server->SocketPath());
    waiting.SendFrame(40000);
    ASSERT_TRUE(AwaitAnswers(waiting, 1));
    EXPECT_FALSE(waiting.closed);
    quiet.Collect();
    EXPECT_TRUE(quiet.closed);
}

// The id of a process that has just ended: no process has it now.
pid_t GonePid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(ViewStreamLimits, SocketsOfViewsThatAreGoneAreRemovedAtStart)
{
    std::string reason;
    const std::string folder = OpenViewSocketDirectory(true, &reason);
    ASSERT_NE(folder, "") << reason;
    const auto at = [&](pid_t pid) { return folder + "/" + ViewSocketName(pid); };
    const pid_t gone = GonePid(), goneListening = GonePid(), goneFile = GonePid();
    MakeStaleSocket(at(gone));
    // A process of that id still runs: it may be a view that is only busy.
    MakeStaleSocket(at(::getppid()));
    // Someone listens on it, whatever its name says (a view in another process namespace).
    sockaddr_un address;
    ASSERT_TRUE(MakeViewSocketAddress(at(goneListening), &address, &reason));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 1), 0);
    // Not a socket: not ours to remove.
    std::ofstream(at(goneFile)) << "x";

    StartServer();
    EXPECT_FALSE(fs::exists(at(gone)));
    EXPECT_TRUE(fs::exists(at(::getppid())));
    EXPECT_TRUE(fs::exists(at(goneListening)));
    EXPECT_TRUE(fs::exists(at(goneFile)));
    EXPECT_TRUE(fs::exists(server->SocketPath()));
    ::close(listening);
}

} // namespace
