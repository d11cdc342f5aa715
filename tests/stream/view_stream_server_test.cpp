// The view's socket over real Unix-domain sockets, driven by a poll loop in place of the GUI
// loop: whole messages reach the dispatcher and are answered after it ran; broken, over-long
// and stalled senders change nothing and block nothing; the socket file comes and goes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "StreamServerFixture.h"

namespace
{

namespace fs = std::filesystem;

class ViewStreamServer : public StreamServerFixture
{
};

TEST_F(ViewStreamServer, AGoodStreamIsHandledMessageByMessageAndEachIsAnswered)
{
    StartServer();
    TestSender sender(server->SocketPath());
    const std::vector<std::uint64_t> codes = {10000, 20000, 20001, 40000};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        sender.SendFrame(codes[i], i == 0 ? PatternPayload(4, 2) : std::vector<unsigned char>{});
        ASSERT_TRUE(AwaitAnswers(sender, i + 1));
        ASSERT_FALSE(sender.closed);
        // The answer comes once the view has handled the message, not before.
        EXPECT_EQ(view.codes.size(), i + 1);
    }
    EXPECT_EQ(view.codes, codes);
    EXPECT_EQ(sender.received, std::vector<unsigned char>(4 * kStreamAnswerBytes, 0));
    EXPECT_EQ(view.lengths[0], 8u + 4 * 2 * 3);
    ASSERT_EQ(view.sources.size(), 1u);
    EXPECT_EQ(view.sources[0].width, 4);
    EXPECT_FALSE(view.m_bBusy);
    EXPECT_EQ(view.arrows, 1);
    // Rows 0 and 1 converted: pixel (3, 1) is red 31, green 103, blue 201.
    const std::vector<unsigned char> buffer = view.Buffer();
    EXPECT_EQ(buffer[1 * 32 + 3 * 4 + 0], 201);
    EXPECT_EQ(buffer[1 * 32 + 3 * 4 + 1], 103);
    EXPECT_EQ(buffer[1 * 32 + 3 * 4 + 2], 31);
}

TEST_F(ViewStreamServer, MessagesSentAtOnceAreStillHandledOneAtATimeInOrder)
{
    StartServer();
    TestSender sender(server->SocketPath());
    sender.SendFrame(10000);
    for (std::uint64_t r = 0; r < 4; ++r)
        sender.SendFrame(20000 + r);
    sender.SendFrame(9999, {1, 2, 3});
    sender.SendFrame(40001);
    ASSERT_TRUE(AwaitAnswers(sender, 7));
    EXPECT_EQ(view.codes,
              (std::vector<std::uint64_t>{10000, 20000, 20001, 20002, 20003, 9999, 40001}));
    EXPECT_FALSE(view.m_bBusy);
}

TEST_F(ViewStreamServer, APictureLargerThanOneReadArrivesWhole)
{
    view.m_nClientWidth = 1000;
    view.m_nClientHeight = 700;
    StartServer();
    TestSender sender(server->SocketPath());
    // 2.1 MB: more than the socket holds and more than one turn of the loop reads, so the
    // sender writes from a thread of its own while the loop turns.
    std::thread writer([&] { sender.SendFrame(10000, PatternPayload(1000, 700)); });
    const bool answered = AwaitAnswers(sender, 1);
    writer.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(view.m_nSourceWidth, 1000);
    EXPECT_EQ(view.m_nSourceHeight, 700);
    const std::vector<unsigned char> expected = PatternPicture(1000, 700);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), view.m_pSourcePixels.get()));
}

TEST_F(ViewStreamServer, ASenderThatReadsNoAnswersIsReadNoFurther)
{
    StartServer();
    const int listening = server->ListeningSocket();
    TestSender sender(server->SocketPath());
    ASSERT_TRUE(WaitFor([&] {
        watch.RunOnce();
        return server->ConnectionCount() == 1;
    }));
    // The view's end of the connection gets the smallest send buffer, so that a few unread
    // answers fill it.
    int served = -1;
    for (const auto& [fd, forWriting] : watch.watched)
        if (fd != listening)
            served = fd;
    const int smallest = 1;
    ASSERT_EQ(::setsockopt(served, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest), 0);
    constexpr std::size_t kMessages = 100;
    for (std::size_t i = 0; i < kMessages; ++i)
        sender.SendFrame(9999);

    for (int turn = 0; turn < 300; ++turn)
        watch.RunOnce(1);
    EXPECT_LT(view.codes.size(), kMessages);
    EXPECT_TRUE(watch.watched.at(served)) << "the view should wait to write, not read";

    // Reading the answers lets the rest through, each answered once.
    ASSERT_TRUE(AwaitAnswers(sender, kMessages));
    EXPECT_EQ(view.codes.size(), kMessages);
    EXPECT_EQ(sender.received, std::vector<unsigned char>(kMessages * kStreamAnswerBytes, 0));
    EXPECT_FALSE(watch.watched.at(served));
}

TEST_F(ViewStreamServer, AFrameCutShortIsNeverHandledAndBlocksNoOtherSender)
{
    StartServer();
    TestSender stalled(server->SocketPath());
    stalled.SendFrame(10000);
    ASSERT_TRUE(AwaitAnswers(stalled, 1));
    ASSERT_TRUE(view.m_bBusy);
    // A frame that says 100 bytes and brings 10, then nothing.
    stalled.SendHeader(10000, 100);
    stalled.SendBytes(std::vector<unsigned char>(10, 7).data(), 10);

    // Meanwhile another sender is served.
    TestSender other(server->SocketPath());
    other.SendFrame(9999);
    ASSERT_TRUE(AwaitAnswers(other, 1));
    ASSERT_FALSE(other.closed);
    EXPECT_EQ(view.codes, (std::vector<std::uint64_t>{10000, 9999}));

    // The stalled sender goes: its half frame is dropped, and its stream with it.
    stalled.Close();
    ASSERT_TRUE(WaitFor([&] {
        watch.RunOnce();
        return server->ConnectionCount() == 1;
    }));
    EXPECT_EQ(view.codes.size(), 2u);
    EXPECT_EQ(view.m_nSourceWidth, 0);
    EXPECT_FALSE(view.m_bBusy);
    EXPECT_EQ(view.arrows, 1);
}

TEST_F(ViewStreamServer, AHeaderCutShortIsDroppedToo)
{
    StartServer();
    TestSender sender(server->SocketPath());
    const unsigned char half[5] = {0x10, 0x27, 0, 0, 0}; // the first bytes of code 10000
    sender.SendBytes(half, sizeof half);
    sender.Close();
    ASSERT_TRUE(AwaitNoConnection());
    EXPECT_TRUE(view.codes.empty());
    EXPECT_FALSE(view.m_bBusy);
}

TEST_F(ViewStreamServer, AnOverLongFrameClosesItsConnectionAndChangesNothing)
{
    StartServer();
    TestSender sender(server->SocketPath());
    sender.SendHeader(10000, kStreamMaxPayloadBytes + 1);
    ASSERT_TRUE(AwaitClosed(sender));
    EXPECT_EQ(sender.Answers(), 0u);
    EXPECT_TRUE(view.codes.empty());
    EXPECT_FALSE(view.m_bBusy);
    EXPECT_EQ(view.arrows, 0);
    EXPECT_EQ(view.m_bmStream.bmBits, nullptr);
    // The view still listens.
    TestSender next(server->SocketPath());
    next.SendFrame(10000);
    ASSERT_TRUE(AwaitAnswers(next, 1));
    EXPECT_TRUE(view.m_bBusy);
}

TEST_F(ViewStreamServer, AFrameOfTheLongestLengthIsRead)
{
    StartServer();
    TestSender sender(server->SocketPath());
    sender.SendHeader(10000, kStreamMaxPayloadBytes);
    sender.SendBytes(std::vector<unsigned char>(4096).data(), 4096);
    for (int turn = 0; turn < 20; ++turn)
        watch.RunOnce(1);
    sender.Collect();
    EXPECT_FALSE(sender.closed);
    EXPECT_EQ(server->ConnectionCount(), 1u);
    EXPECT_TRUE(view.codes.empty());
}

TEST_F(ViewStreamServer, AnOverLongFrameInTheMiddleOfAStreamEndsItsBusyState)
{
    StartServer();
    TestSender sender(server->SocketPath());
    sender.SendFrame(10000);
    ASSERT_TRUE(AwaitAnswers(sender, 1));
    ASSERT_TRUE(view.m_bBusy);
    sender.SendHeader(20000, 0xFFFFFFFFu);
    ASSERT_TRUE(AwaitClosed(sender));
    EXPECT_EQ(view.codes, std::vector<std::uint64_t>{10000});
    EXPECT_FALSE(view.m_bBusy);
}

TEST_F(ViewStreamServer, ASenderThatGoesInTheMiddleOfItsStreamLeavesTheViewNotBusy)
{
    StartServer();
    TestSender sender(server->SocketPath());
    sender.SendFrame(10000, PatternPayload(8, 4));
    sender.SendFrame(20000);
    ASSERT_TRUE(AwaitAnswers(sender, 2));
    ASSERT_TRUE(view.m_bBusy);
    sender.Close();
    ASSERT_TRUE(AwaitNoConnection());
    EXPECT_FALSE(view.m_bBusy);
    EXPECT_EQ(view.arrows, 1);
}

TEST_F(ViewStreamServer, OnlyTheConnectionThatStartedAStreamEndsItByGoing)
{
    StartServer();
    TestSender finished(server->SocketPath());
    finished.SendFrame(10000);
    finished.SendFrame(40000);
    ASSERT_TRUE(AwaitAnswers(finished, 2));
    TestSender streaming(server->SocketPath());
    streaming.SendFrame(10000);
    ASSERT_TRUE(AwaitAnswers(streaming, 1));
    ASSERT_TRUE(view.m_bBusy);
    const int arrows = view.arrows;

    finished.Close();
    ASSERT_TRUE(WaitFor([&] {
        watch.RunOnce();
        return server->ConnectionCount() == 1;
    }));
    EXPECT_TRUE(view.m_bBusy);
    EXPECT_EQ(view.arrows, arrows);
}

TEST_F(ViewStreamServer, APeerTheCheckRefusesIsClosedUnheard)
{
    // Credentials of another user, as the check sees them: only uid 12345 may send.
    server->m_acceptPeer = [](uid_t uid) { return uid == 12345; };
    StartServer();
    TestSender sender(server->SocketPath());
    sender.SendFrame(10000);
    ASSERT_TRUE(AwaitClosed(sender));
    EXPECT_EQ(sender.Answers(), 0u);
    EXPECT_TRUE(view.codes.empty());
    EXPECT_EQ(server->ConnectionCount(), 0u);
}

// The child becomes user "nobody" but keeps its capabilities, so that it can reach our 0700
// folder: the server sees uid 65534 in the peer's credentials and must refuse it. Exits 0
// when refused unheard, 1 when answered, 77 when the change of user is not possible here.
int ConnectAsAnotherUser(const std::string& path)
{
    if (::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0 ||
        ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
        return 77;
    // A plain connection: the other user's sender need not be ours, which would refuse a
    // view of another user in turn.
    sockaddr_un address;
    std::string reason;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!MakeViewSocketAddress(path, &address, &reason) || fd < 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 77;
    unsigned char frame[kStreamFrameHeaderBytes];
    EncodeStreamFrameHeader({10000, 0}, frame);
    if (::send(fd, frame, sizeof frame, MSG_NOSIGNAL) != ssize_t(sizeof frame))
        return 0; // already closed
    unsigned char answer[kStreamAnswerBytes];
    return ::recv(fd, answer, sizeof answer, MSG_WAITALL) == ssize_t(sizeof answer) ? 1 : 0;
}

TEST_F(ViewStreamServer, AnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second user needs root; the check itself is shown with an injected one";
    StartServer();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(ConnectAsAnotherUser(server->SocketPath()));
    int status = 0;
    ASSERT_TRUE(WaitFor([&] {
        watch.RunOnce();
        return ::waitpid(child, &status, WNOHANG) == child;
    }));
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "this machine does not let a process change its user and keep access";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's message was answered";
    EXPECT_TRUE(view.codes.empty());
    EXPECT_FALSE(view.m_bBusy);
}

TEST_F(ViewStreamServer, AStaleSocketOfOurNameIsReplacedAtStart)
{
    std::string reason;
    ASSERT_NE(OpenViewSocketDirectory(true, &reason), "") << reason;
    MakeStaleSocket(OurSocketPath());
    ASSERT_FALSE(ViewSocketListens(OurSocketPath()));

    StartServer();
    EXPECT_EQ(server->SocketPath(), OurSocketPath());
    TestSender sender(server->SocketPath());
    sender.SendFrame(40000);
    ASSERT_TRUE(AwaitAnswers(sender, 1));
    EXPECT_FALSE(sender.closed);
}

TEST_F(ViewStreamServer, ALiveSocketOfOurNameIsLeftAlone)
{
    std::string reason;
    ASSERT_NE(OpenViewSocketDirectory(true, &reason), "") << reason;
    sockaddr_un address;
    ASSERT_TRUE(MakeViewSocketAddress(OurSocketPath(), &address, &reason));
    const int other = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(other, 1), 0);

    EXPECT_FALSE(server->Start(&reason));
    EXPECT_NE(reason.find("another process listens"), std::string::npos) << reason;
    EXPECT_TRUE(ViewSocketListens(OurSocketPath()));
    ::close(other);
}

TEST_F(ViewStreamServer, AFolderOthersMayUseIsNotListenedIn)
{
    fs::create_directory(scratch.File("triglance"));
    ::chmod(scratch.File("triglance").c_str(), 0755);
    std::string reason;
    EXPECT_FALSE(server->Start(&reason));
    EXPECT_NE(reason.find("0700"), std::string::npos) << reason;
    EXPECT_FALSE(fs::exists(OurSocketPath()));
}

TEST_F(ViewStreamServer, TheSocketFileGoesWhenTheViewCloses)
{
    StartServer();
    const std::string path = server->SocketPath();
    TestSender sender(path);
    sender.SendFrame(10000);
    ASSERT_TRUE(AwaitAnswers(sender, 1));

    server->Stop();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(watch.watched.empty());
    sender.Collect();
    EXPECT_TRUE(sender.closed);
    EXPECT_TRUE(fs::is_empty(scratch.File("triglance")));
}

TEST_F(ViewStreamServer, TheSocketFileGoesWithTheServer)
{
    std::string path;
    {
        RecordingView other;
        PollWatch otherWatch;
        CViewStreamServer shortLived(other, otherWatch);
        std::string reason;
        ASSERT_TRUE(shortLived.Start(&reason)) << reason;
        path = shortLived.SocketPath();
        ASSERT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ViewStreamServer, ASocketPutInOurPlaceByAnotherIsNotRemoved)
{
    StartServer();
    const std::string path = server->SocketPath();
    fs::remove(path);
    MakeStaleSocket(path);
    server->Stop();
    EXPECT_TRUE(fs::exists(path));
}

} // namespace
