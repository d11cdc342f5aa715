// `triglance --send-picture` and `triglance --list-views` run as processes against a view
// socket of the test's own, served by a poll loop while the program runs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "StreamTestSupport.h"
#include "TestSupport.h"
#include "render/COPGLImageData.h"
#include "render/PngWriter.h"

namespace
{

namespace fs = std::filesystem;

class SendPicture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // An empty path means the scratch folder could not be made, and every test here works
        // inside it.
        ASSERT_FALSE(scratch.path.empty());
        // The poll loop calls the server on each readable or writable descriptor, so it needs the
        // server before its first turn.
        watch.server = &server;
    }

    void StartView()
    {
        std::string reason;
        // Start must succeed before any test that expects a view to be found; tests that want no
        // view simply leave it out.
        ASSERT_TRUE(server.Start(&reason)) << reason;
    }

    // Runs the program with these arguments while turn() keeps the view served.
    ProgramOutput Run(std::vector<std::string> arguments, const std::function<void()>& turn)
    {
        // The program's own path goes first, as the first argument of any command line.
        arguments.insert(arguments.begin(), TRIGLANCE_BINARY);
        const ProgramOutput outcome =
            RunCapturing(arguments, {}, scratch.path, std::chrono::seconds(60), turn);
        // A program that outlives the sixty seconds is reported here, and its outcome is still
        // returned for the test's own checks.
        EXPECT_FALSE(outcome.timedOut) << "the program did not end";
        return outcome;
    }

    ProgramOutput Run(std::vector<std::string> arguments)
    {
        // By default each turn is one pass of the poll loop, waiting at most 10 ms, so the server
        // reads and answers while the program sends.
        return Run(std::move(arguments), [&] { watch.RunOnce(); });
    }

    // A PNG of the pattern picture, its top row first as any PNG.
    std::string WritePattern(int width, int height)
    {
        COPGLImageData image;
        // The picture is filled right below, row by row, from the same pattern the view's copy is
        // later compared with.
        EXPECT_TRUE(image.Allocate(width, height, 0));
        const std::vector<unsigned char> rgb = PatternPicture(width, height);
        const std::size_t row = std::size_t(width) * 3;
        // Row y of the pattern, counted from the top, goes to row height - 1 - y of the image; for
        // a height of 5, row 0 lands in row 4.
        for (int y = 0; y < height; ++y) // the image keeps its bottom row first
            std::memcpy(image.pixels + row * (height - 1 - y), rgb.data() + row * y, row);
        // Always the same name, so a second call in one test replaces the first picture.
        const std::string path = scratch.File("picture.png");
        EXPECT_TRUE(WritePngFile(path.c_str(), image));
        return path;
    }

    // A socket that listens and never answers, as a view of process pid.
    int ListenAs(pid_t pid)
    {
        std::string reason;
        // With true the folder is made when it is not there yet, so a socket can be bound in it
        // before any server has started.
        EXPECT_NE(OpenViewSocketDirectory(true, &reason), "") << reason;
        sockaddr_un address;
        // The folder lies under the scratch folder, because the runtime folder is set to it below.
        EXPECT_TRUE(MakeViewSocketAddress(scratch.File("triglance/" + ViewSocketName(pid)),
                                          &address, &reason));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // Connections are queued in the backlog and never accepted, so a connect succeeds while
        // nothing is ever read or answered; the caller closes the descriptor.
        EXPECT_EQ(::listen(fd, 4), 0);
        return fd;
    }

    // The order matters: the runtime folder is set from the scratch path, so scratch must be made
    // first, and the server takes the view and the watch, so both come before it.
    TempDir scratch{"triglance-send"};
    // The server here and the program it runs look for view sockets under this folder, so both
    // meet in the test's own scratch space.
    ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path.c_str()};
    RecordingView view{40, 30};
    PollWatch watch;
    CViewStreamServer server{view, watch};
};

TEST_F(SendPicture, StreamsThePictureRowByRowIntoTheView)
{
    // The view's socket is named after this process, which is why the program is told this process
    // id.
    StartView();
    const std::string png = WritePattern(12, 5);
    const ProgramOutput outcome =
        Run({"--send-picture", png, "--view", std::to_string(::getpid())});
    EXPECT_EQ(outcome.status, 0) << outcome.err;

    // One start code, a row code for each of the five rows, then the end code.
    std::vector<std::uint64_t> expected = {10000};
    for (std::uint64_t r = 0; r < 5; ++r)
        expected.push_back(20000 + r);
    expected.push_back(40000);
    EXPECT_EQ(view.codes, expected);
    // The start payload is 8 bytes of sizes followed by 12 x 5 pixels of 3 bytes: 8 + 180 = 188.
    EXPECT_EQ(view.lengths[0], 8u + 12 * 5 * 3);
    ASSERT_EQ(view.sources.size(), 1u);
    EXPECT_EQ(view.sources[0].width, 12);
    EXPECT_EQ(view.sources[0].height, 5);
    EXPECT_EQ(view.sources[0].rgb, PatternPicture(12, 5));
    // After the end code the view is no longer busy.
    EXPECT_FALSE(view.m_bBusy);
    // The last row painted is the last even one (4); row 4's pixel (11, 4): red 114, green
    // 111, blue 204, in the buffer as blue, green, red.
    const std::vector<unsigned char>& painted = view.screen;
    // The offsets take 160 bytes a row, the 40 pixels of the 40-wide view at 4 bytes each, and 4
    // bytes a pixel: row 4, pixel 11 starts at 640 + 44.
    EXPECT_EQ(painted[4 * 160 + 11 * 4 + 0], 204);
    EXPECT_EQ(painted[4 * 160 + 11 * 4 + 1], 111);
    EXPECT_EQ(painted[4 * 160 + 11 * 4 + 2], 114);
}

TEST_F(SendPicture, AfterAnOddLastRowAnEvenRowCodeShowsIt)
{
    StartView();
    // Without --view the program finds the single running view itself.
    const ProgramOutput outcome = Run({"--send-picture", WritePattern(12, 4)});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Four rows bring five row codes: after the odd last row 3 comes 20004, the code of an even
    // row.
    EXPECT_EQ(view.codes,
              (std::vector<std::uint64_t>{10000, 20000, 20001, 20002, 20003, 20004, 40000}));
    // Row 3 is on screen: pixel (11, 3) is red 113, green 111, blue 203.
    const std::vector<unsigned char>& painted = view.screen;
    // Pixel (11, 3): red 10 * 11 + 3 = 113, green 100 + 11 = 111, blue 200 + 3 = 203, stored blue
    // first.
    EXPECT_EQ(painted[3 * 160 + 11 * 4 + 0], 203);
    EXPECT_EQ(painted[3 * 160 + 11 * 4 + 1], 111);
    EXPECT_EQ(painted[3 * 160 + 11 * 4 + 2], 113);
}

TEST_F(SendPicture, FindsTheOnlyRunningViewByItself)
{
    StartView();
    const ProgramOutput outcome = Run({"--send-picture", WritePattern(2, 2)});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(view.codes, (std::vector<std::uint64_t>{10000, 20000, 20001, 20002, 40000}));
}

TEST_F(SendPicture, WithoutAViewSaysSoAndExits2)
{
    // No server has started yet, so the program finds no socket at all.
    const ProgramOutput outcome = Run({"--send-picture", WritePattern(2, 2)});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("no view is running"), std::string::npos) << outcome.err;

    StartView();
    // Now a view runs, but not one of the process named, so it still gets nothing.
    const ProgramOutput named = Run({"--send-picture", WritePattern(2, 2), "--view", "999999999"});
    EXPECT_EQ(named.status, 2);
    EXPECT_NE(named.err.find("no view of process 999999999"), std::string::npos) << named.err;
    EXPECT_TRUE(view.codes.empty());
}

TEST_F(SendPicture, ASocketLeftByADeadViewIsNoView)
{
    // The socket file is bound and then closed, so a connect to it is refused; the program must
    // count it as no view.
    const int stale = ListenAs(999999);
    ::close(stale); // no one listens any more; the file stays
    const ProgramOutput outcome = Run({"--send-picture", WritePattern(2, 2)});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("no view is running"), std::string::npos) << outcome.err;
}

TEST_F(SendPicture, WithSeveralViewsAsksWhichOne)
{
    StartView();
    // A second listener beside our view makes two candidates, and the program must not choose
    // between them.
    const int other = ListenAs(999999);
    const ProgramOutput outcome = Run({"--send-picture", WritePattern(2, 2)});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("--view PID"), std::string::npos) << outcome.err;
    // The message names both process ids, ours and the listener's.
    EXPECT_NE(outcome.err.find(std::to_string(::getpid())), std::string::npos);
    EXPECT_NE(outcome.err.find("999999"), std::string::npos);
    EXPECT_TRUE(view.codes.empty());
    ::close(other);
}

TEST_F(SendPicture, APictureThatCannotBeReadIsNamedAndExits2)
{
    StartView();
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the program reads it.
        std::ofstream(scratch.File("not.png")) << "not a picture";
    }
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {scratch.File("missing.png"), "No such file"},
        {scratch.File("not.png"), "PNG"},
        {scratch.path, "directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ProgramOutput outcome = Run({"--send-picture", c.path});
        EXPECT_EQ(outcome.status, 2);
        // Each message must name both the path and the reason.
        EXPECT_NE(outcome.err.find(c.path), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
    }
    EXPECT_TRUE(view.codes.empty());
}

TEST_F(SendPicture, APictureWiderThanTheLargestViewIsRefused)
{
    StartView();
    // One pixel wider than the 8192 x 8192 the largest frame is built for; the program refuses it
    // before sending anything.
    const ProgramOutput outcome = Run({"--send-picture", WritePattern(8193, 1)});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("8192 x 8192"), std::string::npos) << outcome.err;
    EXPECT_TRUE(view.codes.empty());
}

TEST_F(SendPicture, AViewThatGoesBeforeTheEndExits1)
{
    // A view that takes each connection, reads what comes first and closes it (the first one
    // is the sender's probe, which brings nothing).
    const int listener = ListenAs(::getpid());
    // Connections that were accepted but have not yet sent anything wait here for a later turn.
    std::vector<int> taken;
    const ProgramOutput outcome = Run({"--send-picture", WritePattern(2, 2)}, [&] {
        pollfd p{listener, POLLIN, 0};
        // The listener is polled with a 10 ms timeout, so this turn does not block the loop for
        // longer than that.
        if (::poll(&p, 1, 10) == 1)
            taken.push_back(::accept(listener, nullptr, nullptr));
        std::erase_if(taken, [](int fd) {
            unsigned char header[kStreamFrameHeaderBytes];
            // Nothing there yet keeps the connection for the next turn; anything else, bytes or
            // the end of the stream, closes it.
            if (::recv(fd, header, sizeof header, MSG_DONTWAIT) < 0)
                return false;
            ::close(fd);
            return true;
        });
    });
    // The sender exits 1 when the view closes the connection in the middle of the picture, not 2
    // as for the errors found before sending.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("closed the connection"), std::string::npos) << outcome.err;
    ::close(listener);
}

TEST_F(SendPicture, AViewSocketOfAnotherUserGetsNoPicture)
{
    // Listening as another user needs seteuid, which only root may call.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a listener of another user needs root";
    // A socket in our folder, listened on as user 65534, as one that another user put in
    // its place between the folder's check and the connection: its credentials are theirs.
    std::string reason;
    ASSERT_NE(OpenViewSocketDirectory(true, &reason), "") << reason;
    sockaddr_un address;
    ASSERT_TRUE(MakeViewSocketAddress(scratch.File("triglance/" + ViewSocketName(4242)), &address,
                                      &reason));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The credentials of a listening socket are taken when listen is called, so they are user
    // 65534's even though the file was bound as root.
    ASSERT_EQ(::seteuid(65534), 0);
    const int listened = ::listen(listener, 4);
    // Root is restored before the outcome of listen is checked, so a failed assertion never leaves
    // the test running as the other user.
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(listened, 0);

    // Whatever reaches the listener is counted, and its connection closed.
    std::size_t received = 0;
    std::vector<int> taken;
    const ProgramOutput outcome =
        Run({"--send-picture", WritePattern(2, 2), "--view", "4242"}, [&] {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 10) == 1)
                taken.push_back(::accept(listener, nullptr, nullptr));
            // Each connection is closed once anything or its end arrives, and the bytes it brought
            // are added up.
            std::erase_if(taken, [&](int fd) {
                unsigned char bytes[64];
                const ssize_t got = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
                if (got < 0)
                    return false;
                received += std::size_t(got);
                ::close(fd);
                return true;
            });
        });
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("another user"), std::string::npos) << outcome.err;
    // Not a byte of the picture may reach a listener owned by another user, a probe included.
    EXPECT_EQ(received, 0u);
    for (const int fd : taken)
        ::close(fd);
    ::close(listener);
}

TEST_F(SendPicture, WrongArgumentsShowTheUsage)
{
    // A missing picture, --view without a value, a value that is not a number, a negative one, and
    // a second picture.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--send-picture"},
                                               {"--send-picture", "a.png", "--view"},
                                               {"--send-picture", "a.png", "--view", "x1"},
                                               {"--send-picture", "a.png", "--view", "-5"},
                                               {"--send-picture", "a.png", "b.png"}}) {
        const ProgramOutput outcome = Run(arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find("Usage"), std::string::npos) << outcome.err;
    }
}

TEST_F(SendPicture, ListViewsPrintsEachRunningViewAndLeavesOutDeadOnes)
{
    StartView();
    // One live listener besides our view, and one whose socket file stays with no one listening.
    const int other = ListenAs(999999);
    ::close(ListenAs(999998)); // dead
    const ProgramOutput outcome = Run({"--list-views"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string folder = scratch.File("triglance/");
    // The expected output has a line for each live view, its id then a tab then its socket path,
    // with our view first; the dead one is left out.
    EXPECT_EQ(outcome.out, std::to_string(::getpid()) + "\t" + folder + ViewSocketName(::getpid()) +
                               "\n999999\t" + folder + "view-999999.sock\n");
    ::close(other);
}

TEST_F(SendPicture, ListViewsWithNoViewSaysSoAndExits1)
{
    const ProgramOutput none = Run({"--list-views"});
    // Finding no view is exit status 1 here, where --send-picture gives 2; only the error stream
    // says why.
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no view is running"), std::string::npos);
}

} // namespace
