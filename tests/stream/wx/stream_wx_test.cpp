// The stream on wx: the view's socket served by the GTK main loop through CWxStreamFdWatch
// (under Xvfb), and the buffer turned into the image that is painted.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "TestSupport.h"
#include "app/stream/StreamBitmapPainter.h"
#include "app/stream/WxStreamFdWatch.h"
#include "stream/StreamTestSupport.h"

namespace
{

class WxStreamLoop : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Kept static so argc and argv outlive this call, since wxEntryStart takes them by
        // reference.
        static char name[] = "stream_wx_tests";
        static char* argv[] = {name, nullptr};
        static int argc = 1;
        wxApp::SetInstance(new wxApp);
        // CallOnInit runs only if wxEntryStart succeeded, and the result is saved so that each
        // test fails with a message instead of the suite crashing.
        s_bStarted = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }
    static void TearDownTestSuite() { wxEntryCleanup(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_bStarted) << "wx could not start (is there a display?)";
        ASSERT_FALSE(scratch.path.empty());
        // The watch is given the server before Start, and every test begins with a running server.
        watch.SetServer(&server);
        std::string reason;
        ASSERT_TRUE(server.Start(&reason)) << reason;
    }

    // Turns the GUI loop until the sender has n answers or its connection is gone.
    bool AwaitAnswers(TestSender& sender, std::size_t n)
    {
        // The wait ends on the sender's closed flag as well as on the count, so callers must check
        // closed themselves.
        return WaitFor([&] {
            // Runs pending GUI events for up to 10 ms, which lets the watch pass socket readiness
            // to the server before Collect reads any replies.
            loop.DispatchTimeout(10);
            sender.Collect();
            return sender.Answers() >= n || sender.closed;
        });
    }

    static inline bool s_bStarted = false;
    TempDir scratch{"triglance-stream-wx"};
    // Declared after scratch, so the directory already exists when the variable is pointed at it.
    ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path.c_str()};
    wxEventLoop loop;
    // Declared after loop, so the loop is inactive again before it is destroyed.
    wxEventLoopActivator active{&loop};
    RecordingView view{8, 4};
    CWxStreamFdWatch watch; // before the server, which it must outlive
    CViewStreamServer server{view, watch};
};

TEST_F(WxStreamLoop, TheMainLoopServesAStream)
{
    TestSender sender(server.SocketPath());
    // Six frames are sent: 10000 with a 4x4 pattern payload, 20000 to 20003, then 40000. Each
    // frame gets one answer, in order.
    sender.SendFrame(10000, PatternPayload(4, 4));
    for (std::uint64_t r = 0; r < 4; ++r)
        sender.SendFrame(20000 + r);
    sender.SendFrame(40000);
    ASSERT_TRUE(AwaitAnswers(sender, 6));
    EXPECT_FALSE(sender.closed);
    EXPECT_EQ(view.codes, (std::vector<std::uint64_t>{10000, 20000, 20001, 20002, 20003, 40000}));
    // After 40000 the view is no longer busy, whereas after 10000 alone it is, as the next test
    // shows.
    EXPECT_FALSE(view.m_bBusy);
}

TEST_F(WxStreamLoop, ASenderGoneMidStreamIsNoticedByTheLoop)
{
    {
        TestSender sender(server.SocketPath());
        sender.SendFrame(10000);
        ASSERT_TRUE(AwaitAnswers(sender, 1));
        ASSERT_TRUE(view.m_bBusy);
    }
    ASSERT_TRUE(WaitFor([&] {
        loop.DispatchTimeout(10);
        return server.ConnectionCount() == 0;
    }));
    EXPECT_FALSE(view.m_bBusy);
    // Connections come and go without upsetting the watch.
    for (int i = 0; i < 3; ++i) {
        TestSender next(server.SocketPath());
        next.SendFrame(9999);
        ASSERT_TRUE(AwaitAnswers(next, 1));
    }
}

TEST_F(WxStreamLoop, AnOverLongFrameIsClosedInTheLoop)
{
    TestSender sender(server.SocketPath());
    // The header claims one byte over the limit and no payload follows. The wait therefore ends on
    // closed, with no answer sent.
    sender.SendHeader(10000, kStreamMaxPayloadBytes + 1);
    ASSERT_TRUE(AwaitAnswers(sender, 1));
    EXPECT_TRUE(sender.closed);
    EXPECT_EQ(sender.Answers(), 0u);
    EXPECT_TRUE(view.codes.empty());
}

TEST(StreamBitmapImage, IsTheBuffersPixelsAsRgbWithoutTheFourthByte)
{
    StreamBitmap bitmap;
    bitmap.bmWidth = 2;
    bitmap.bmHeight = 2;
    // Each row is 8 bytes, which is two pixels of four bytes.
    bitmap.bmWidthBytes = 8;
    bitmap.bmBits = std::make_unique<unsigned char[]>(16);
    // Each pixel is stored as B, G, R, X, so the first pixel 3,2,1 becomes RGB 1,2,3 and the 9 is
    // dropped.
    const unsigned char bgrx[] = {3, 2, 1, 9, 6, 5, 4, 9, 30, 20, 10, 9, 60, 50, 40, 9};
    std::copy(bgrx, bgrx + 16, bitmap.bmBits.get());

    const wxImage image = StreamBitmapImage(bitmap, 0, 2);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 2);
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6, 10, 20, 30, 40, 50, 60};
    EXPECT_TRUE(std::equal(rgb, rgb + 12, image.GetData()));
    EXPECT_FALSE(image.HasAlpha());

    // Only the rows asked for.
    const wxImage second = StreamBitmapImage(bitmap, 1, 1);
    ASSERT_TRUE(second.IsOk());
    EXPECT_EQ(second.GetHeight(), 1);
    // Row 1 alone is the last two pixels, which start at byte 6 of the RGB data.
    EXPECT_TRUE(std::equal(rgb + 6, rgb + 12, second.GetData()));

    EXPECT_FALSE(StreamBitmapImage(StreamBitmap(), 0, 1).IsOk());
    // Rows 1 to 2 of a two-row buffer run past its end. A negative first row or a count of zero
    // also gives an invalid image.
    EXPECT_FALSE(StreamBitmapImage(bitmap, 1, 2).IsOk());
    EXPECT_FALSE(StreamBitmapImage(bitmap, -1, 1).IsOk());
    EXPECT_FALSE(StreamBitmapImage(bitmap, 0, 0).IsOk());
}

} // namespace
