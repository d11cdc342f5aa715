// Captures: window read-back sizes, offscreen rules, and the clipboard and
// print blocks byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "render/COPGLImageData.h"
#include "render/ViewCapture.h"
#include "render_test_support.h"

using namespace rendertest;

namespace
{

// Assembles a little-endian 32-bit value, low byte first, so bytes 36 00 00 00 give 54; the last
// byte is cast before its shift so that a top byte of 128 or more is not shifted into the sign bit
// of an int.
std::uint32_t U32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
// Assembles a little-endian 16-bit value, as used by the BMP plane-count and bit-depth fields.
unsigned U16(const unsigned char* p)
{
    return p[0] | p[1] << 8;
}

// Sets only the three colour components, with red at the bottom and blue at the top, so a
// picture's first and last pixels show whether its rows run bottom-up.
void RedBottomBlueTop(COPGLRender& render)
{
    const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
    std::copy(red, red + 3, render.backgroundBottom);
    std::copy(blue, blue + 3, render.backgroundTop);
}

} // namespace

// Requests larger than the window are clamped to the window, and a zero dimension stands for the
// whole window dimension, so (100, 0) yields 100 by 480.
TEST(RenderCapture, NeverLargerThanTheWindow)
{
    WindowRender wr(640, 480);
    std::unique_ptr<COPGLImageData> image(wr.render.CaptureImage(5000, 5000));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 480);
    EXPECT_EQ(image->hasAlpha, 1);
    std::unique_ptr<COPGLImageData> smaller(wr.render.CaptureImage(100, 0));
    EXPECT_EQ(smaller->width, 100);
    EXPECT_EQ(smaller->height, 480);
    EXPECT_EQ(wr.render.windowInfo.viewportWidth, 640); // restored
}

// A renderer that never made a context has nothing to read back, so the capture returns null.
TEST(RenderCapture, NoContextNoCapture)
{
    // A black picture would otherwise be saved as if it were the view.
    COPGLRender render;
    EXPECT_EQ(render.CaptureImage(10, 10), nullptr);
}

// An offscreen frame is refused while MakeCurrent(true) holds the window context; once that is
// released, the offscreen frame succeeds, leaves no context current and leaves the window's
// viewport as it was.
TEST(RenderCapture, OffscreenRefusedWhileAWindowFrameIsDrawn)
{
    WindowRender wr(32, 32);
    ASSERT_EQ(wr.render.MakeCurrent(true), 1);
    EXPECT_EQ(wr.render.RenderOffscreen(16, 16, 0.0), nullptr);
    wr.render.MakeCurrent(false);
    std::unique_ptr<COPGLImageData> image(wr.render.RenderOffscreen(16, 16, 0.0));
    ASSERT_TRUE(image);
    EXPECT_EQ(GLGetCurrentContext(), nullptr);
    EXPECT_EQ(wr.render.windowInfo.viewportWidth, 32);
}

// These requests fail even before any context exists: a zero width, a negative height and an
// oversized width each return null.
TEST(RenderCapture, OffscreenRefusesImpossibleSizes)
{
    COPGLRender render;
    for (auto size : {std::pair{0, 10}, {10, -1}, {20000, 10}})
        EXPECT_EQ(render.RenderOffscreen(size.first, size.second, 0.0), nullptr);
}

// The 801 wide view is cut to 800 so that each 24-bit row is 2400 bytes, a multiple of 4, and the
// block is a 54-byte header followed by 800 × 600 × 3 = 1,440,000 bytes of pixels.
TEST(RenderCapture, ClipboardBlockIsABottomUpBmp)
{
    WindowRender wr(801, 600);
    RedBottomBlueTop(wr.render);
    const PackedBmp block = CaptureForClipboard(wr.render, 801, 600);
    ASSERT_TRUE(block);
    EXPECT_EQ(block.width, 800);
    EXPECT_EQ(block.height, 600);
    ASSERT_EQ(block.bytes.size(), 54u + 1440000u);
    const unsigned char* b = block.data();
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b + 2), 54u + 1440000u);
    EXPECT_EQ(U32(b + 6), 0u);
    EXPECT_EQ(U32(b + 10), 54u);
    // Offset 14 starts the 40-byte info header, which follows the 14-byte file header; a positive
    // height at 22 marks the rows as bottom-up.
    EXPECT_EQ(U32(b + 14), 40u);
    EXPECT_EQ(U32(b + 18), 800u);
    EXPECT_EQ(U32(b + 22), 600u);
    EXPECT_EQ(U16(b + 26), 1u);
    EXPECT_EQ(U16(b + 28), 24u);
    EXPECT_EQ(U32(b + 30), 0u);
    EXPECT_EQ(U32(b + 34), 1440000u);
    // Bytes 38 to 53 hold the two resolutions and the two palette counts, and all four are
    // expected to be zero.
    for (int offset = 38; offset < 54; offset += 4)
        EXPECT_EQ(U32(b + offset), 0u);
    // First pixel: bottom-left, blue green red.
    EXPECT_LT(b[54], 5);
    EXPECT_LT(b[55], 5);
    EXPECT_GT(b[56], 250);
    // Last pixel: top-right, nearly blue.
    const unsigned char* last = b + 54 + 1440000 - 3;
    // The final pixel starts 3 bytes before the end; its first byte is blue and its third byte is
    // red.
    EXPECT_GT(last[0], 250);
    EXPECT_LT(last[2], 5);
}

// Print takes the same cut of 801 to 800 and then doubles it, giving 1600 × 1200 with 1600 × 1200
// × 3 = 5,760,000 bytes of pixels.
TEST(RenderCapture, PrintIsTwiceTheCutClientSize)
{
    WindowRender wr(801, 600);
    RedBottomBlueTop(wr.render);
    const PackedBmp block = CaptureForPrint(wr.render, 801, 600);
    ASSERT_TRUE(block);
    EXPECT_EQ(block.width, 1600);
    EXPECT_EQ(block.height, 1200);
    EXPECT_EQ(U32(block.data() + 18), 1600u);
    EXPECT_EQ(U32(block.data() + 34), 1600u * 1200u * 3u);
}

TEST(RenderCapture, TooNarrowAViewGivesNoBlock)
{
    // Width 3 cuts to 0, which the capture would read as "the whole window"
    // and pack into rows that are not a multiple of 4.
    WindowRender wr(3, 10);
    const PackedBmp clipboard = CaptureForClipboard(wr.render, 3, 10);
    // A refused block tests false and reports a size of 0 by 0, and the print path refuses this
    // size too.
    EXPECT_FALSE(clipboard);
    EXPECT_EQ(clipboard.width, 0);
    EXPECT_EQ(clipboard.height, 0);
    EXPECT_FALSE(CaptureForPrint(wr.render, 3, 10));
}
