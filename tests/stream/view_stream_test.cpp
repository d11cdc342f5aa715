// The view's side of the stream: the dispatcher's codes, the buffer, the row conversion and
// the source picture a start code carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "StreamTestSupport.h"
#include "platform/sys/LittleEndian.h"

namespace
{

// A view of 8 x 4 pixels with a 6 x 3 source picture: narrower and shorter than the buffer,
// so that both limits of the row conversion show.
constexpr int kSourceWidth = 6, kSourceHeight = 3;

// Buffer row r as it must be once source row r is converted: BGRx of the pattern for the
// source's columns, black beyond them.
std::vector<unsigned char> ConvertedRow(int r, int bufferWidth)
{
    std::vector<unsigned char> row(std::size_t(bufferWidth) * 4, 0);
    if (r >= kSourceHeight)
        return row;
    for (int x = 0; x < std::min(kSourceWidth, bufferWidth); ++x) {
        row[x * 4 + 0] = static_cast<unsigned char>(200 + r);
        row[x * 4 + 1] = static_cast<unsigned char>(100 + x);
        row[x * 4 + 2] = static_cast<unsigned char>(10 * x + r);
    }
    return row;
}

std::vector<unsigned char> BufferRow(const std::vector<unsigned char>& buffer, int r, int width)
{
    const auto first = buffer.begin() + std::ptrdiff_t(r) * width * 4;
    return {first, first + std::ptrdiff_t(width) * 4};
}

struct DispatchCase {
    const char* name;
    bool startedBefore;
    std::uint64_t code;
    int paints;
    int arrows;
    bool busyAfter;
    std::vector<int> convertedRows; // rows of the buffer no longer black
};

const DispatchCase kDispatchCases[] = {
    {"start", false, 10000, 1, 0, true, {}},
    {"last start code", false, 19999, 1, 0, true, {}},
    {"even row repaints", true, 20000, 1, 0, true, {0}},
    {"even row 2 repaints", true, 20002, 1, 0, true, {2}},
    {"odd row converts without repainting", true, 20001, 0, 0, true, {1}},
    {"all rows, then the end step", true, 30000, 1, 1, false, {0, 1, 2}},
    {"all rows, any code of the range", true, 35000, 1, 1, false, {0, 1, 2}},
    {"last all-rows code", true, 39999, 1, 1, false, {0, 1, 2}},
    {"end", true, 40000, 0, 1, false, {}},
    {"second end code", true, 40001, 0, 1, false, {}},
    {"below the codes", true, 9999, 0, 0, true, {}},
    {"above the codes", true, 40002, 0, 0, true, {}},
    {"zero", true, 0, 0, 0, true, {}},
    {"a code beyond 32 bits that ends in a row code",
     true,
     (std::uint64_t(1) << 32) + 20000,
     0,
     0,
     true,
     {}},
    {"row before any start", false, 20000, 0, 0, false, {}},
    {"odd row before any start", false, 20001, 0, 0, false, {}},
    // The buffer has 4 rows; the source 3. A row that changes nothing shows nothing new.
    {"even row at the buffer's height", true, 20004, 0, 0, true, {}},
    {"odd row beyond the buffer", true, 20005, 0, 0, true, {}},
    {"last row code, far beyond", true, 29999, 0, 0, true, {}},
    {"row within the buffer, beyond the source", true, 20003, 0, 0, true, {}},
};

TEST(ViewStreamDispatch, EachCodeDoesWhatItsRangeSays)
{
    for (const DispatchCase& c : kDispatchCases) {
        SCOPED_TRACE(c.name);
        RecordingView view(8, 4);
        ASSERT_TRUE(view.SetStreamSource(PatternPayload(kSourceWidth, kSourceHeight).data(),
                                         PatternPayload(kSourceWidth, kSourceHeight).size()));
        if (c.startedBefore) {
            view.Send(kStreamStartCode);
            view.paints.clear();
        }
        const bool hadBuffer = view.m_bmStream.bmBits != nullptr;

        EXPECT_EQ(view.Send(c.code), 0);

        EXPECT_EQ(int(view.paints.size()), c.paints);
        EXPECT_EQ(view.arrows, c.arrows);
        EXPECT_EQ(view.m_bBusy, c.busyAfter);
        // Only a start code makes a buffer.
        const bool isStart = c.code >= 10000 && c.code <= 19999;
        ASSERT_EQ(view.m_bmStream.bmBits != nullptr, hadBuffer || isStart);
        const std::vector<unsigned char> buffer = view.Buffer();
        for (int r = 0; r < view.m_bmStream.bmHeight; ++r) {
            const bool converted = std::count(c.convertedRows.begin(), c.convertedRows.end(), r);
            EXPECT_EQ(BufferRow(buffer, r, 8),
                      converted ? ConvertedRow(r, 8) : std::vector<unsigned char>(32, 0))
                << "row " << r;
        }
        // After a paint the window shows the buffer as it stood after the message.
        if (!view.paints.empty()) {
            EXPECT_EQ(view.screen, buffer);
        }
    }
}

TEST(ViewStreamDispatch, AStartCodeAllocatesABlackBufferOfTheViewRoundedDownToFourPixels)
{
    RecordingView view(1023, 700);
    view.Send(kStreamStartCode);

    EXPECT_EQ(view.m_bmStream.bmType, 0);
    EXPECT_EQ(view.m_bmStream.bmWidth, 1020);
    EXPECT_EQ(view.m_bmStream.bmHeight, 700);
    EXPECT_EQ(view.m_bmStream.bmWidthBytes, 4080);
    EXPECT_EQ(view.m_bmStream.bmPlanes, 1);
    EXPECT_EQ(view.m_bmStream.bmBitsPixel, 32);
    const std::vector<unsigned char> buffer = view.Buffer();
    EXPECT_EQ(buffer.size(), 4080u * 700u);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return !b; }));
    // Painted black over the view's left 1,020 columns.
    ASSERT_EQ(view.paints.size(), 1u);
    EXPECT_EQ(view.paints[0].width, 1020);
    EXPECT_EQ(view.paints[0].firstRow, 0);
    EXPECT_EQ(view.paints[0].rowCount, 700);
}

// The rows of the pattern picture as the buffer of an 8-pixel-wide view holds them.
std::vector<unsigned char> PatternBuffer(int sourceWidth, int rows)
{
    std::vector<unsigned char> buffer(std::size_t(rows) * 32, 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < std::min(sourceWidth, 8); ++x) {
            buffer[y * 32 + x * 4 + 0] = static_cast<unsigned char>(200 + y);
            buffer[y * 32 + x * 4 + 1] = static_cast<unsigned char>(100 + x);
            buffer[y * 32 + x * 4 + 2] = static_cast<unsigned char>(10 * x + y);
        }
    return buffer;
}

TEST(ViewStreamPaint, ATallPictureRepaintsOnlyRowsThatChangedAndShow)
{
    // A 1 x 8,192 picture streamed into a view 4 rows high: the start shows 4 black rows;
    // row 0's code shows row 0, row 2's rows 1 and 2, row 4's (past the buffer) row 3; the
    // other 8,188 rows change nothing and show nothing.
    RecordingView view(8, 4);
    view.Send(kStreamStartCode, PatternPayload(1, 8192));
    for (std::uint64_t r = 0; r < 8192; ++r)
        view.Send(kStreamRowCode + r);
    view.Send(kStreamEndCode);

    ASSERT_EQ(view.paints.size(), 4u);
    const int firstRows[] = {0, 0, 1, 3}, rowCounts[] = {4, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view.paints[i].firstRow, firstRows[i]) << i;
        EXPECT_EQ(view.paints[i].rowCount, rowCounts[i]) << i;
    }
    EXPECT_EQ(view.screen, PatternBuffer(1, 4));
}

TEST(ViewStreamPaint, RowsBelowTheWindowsBottomAreNotPainted)
{
    RecordingView view(8, 4);
    view.Send(kStreamStartCode, PatternPayload(8, 4));
    view.paints.clear();
    view.m_nClientHeight = 2; // the window shrank since the start
    for (std::uint64_t r = 0; r < 4; ++r)
        view.Send(kStreamRowCode + r);
    view.Send(kStreamRowCode + 4);
    EXPECT_EQ(view.PaintedRows(), 2);
    for (const auto& paint : view.paints)
        EXPECT_LE(paint.firstRow + paint.rowCount, 2);
}

TEST(ViewStreamPaint, AfterTheWindowWasDrawnOverTheNextPaintShowsTheWholeBuffer)
{
    RecordingView view(8, 4);
    view.Send(kStreamStartCode, PatternPayload(8, 4));
    for (std::uint64_t r = 0; r < 3; ++r)
        view.Send(kStreamRowCode + r);
    view.StreamPictureCovered(); // a frame of the model was drawn over the picture
    view.paints.clear();
    view.Send(kStreamRowCode + 3);
    EXPECT_TRUE(view.paints.empty());
    view.Send(kStreamRowCode + 4);
    ASSERT_EQ(view.paints.size(), 1u);
    EXPECT_EQ(view.paints[0].firstRow, 0);
    EXPECT_EQ(view.paints[0].rowCount, 4);
    EXPECT_EQ(view.paints[0].bits, PatternBuffer(8, 4));
}

TEST(ViewStreamDispatch, AStartCodeDuringAStreamClearsTheBuffer)
{
    RecordingView view(8, 4);
    const auto payload = PatternPayload(kSourceWidth, kSourceHeight);
    view.Send(kStreamStartCode, payload);
    view.Send(kStreamRowCode + 1);
    ASSERT_EQ(BufferRow(view.Buffer(), 1, 8), ConvertedRow(1, 8));

    view.Send(kStreamStartCode);
    const std::vector<unsigned char> buffer = view.Buffer();
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return !b; }));
}

TEST(ViewStreamDispatch, AViewNarrowerThanFourPixelsHasNoBufferAndPaintsNothing)
{
    RecordingView view(3, 5);
    view.Send(kStreamStartCode, PatternPayload(2, 2));
    view.Send(kStreamRowCode);
    EXPECT_EQ(view.m_bmStream.bmBits, nullptr);
    EXPECT_EQ(view.m_bmStream.bmWidth, 0);
    EXPECT_TRUE(view.paints.empty());
}

TEST(ViewStreamDispatch, AllRowsAfterTheViewGrewStaysInsideTheBuffer)
{
    RecordingView view(8, 2);
    view.Send(kStreamStartCode, PatternPayload(kSourceWidth, kSourceHeight));
    view.m_nClientHeight = 50; // grown since the start
    view.Send(kStreamAllRowsCode);
    EXPECT_EQ(view.Buffer().size(), 8u * 4 * 2);
    EXPECT_EQ(BufferRow(view.Buffer(), 1, 8), ConvertedRow(1, 8));
}

TEST(ViewStreamRow, ConvertsRgbToBgrAndLeavesTheFourthByteAlone)
{
    RecordingView view(4, 1);
    view.AllocStreamBitmap();
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6};
    const auto payload = EncodeStreamPicture(2, 1, rgb);
    ASSERT_TRUE(view.SetStreamSource(payload.data(), payload.size()));
    std::fill_n(view.m_bmStream.bmBits.get(), 16, 0xAB);

    view.CopyStreamRow(0);

    const std::vector<unsigned char> expected = {3,    2,    1,    0xAB, 6,    5,    4,    0xAB,
                                                 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
    EXPECT_EQ(view.Buffer(), expected);
}

TEST(ViewStreamRow, DoesNothingWithoutABufferOrASourceOrForANegativeRow)
{
    RecordingView view(4, 2);
    view.CopyStreamRow(0); // neither
    view.AllocStreamBitmap();
    view.CopyStreamRow(0); // no source
    EXPECT_EQ(view.Buffer(), std::vector<unsigned char>(32, 0));
    const auto payload = PatternPayload(4, 2);
    ASSERT_TRUE(view.SetStreamSource(payload.data(), payload.size()));
    view.CopyStreamRow(-1);
    EXPECT_EQ(view.Buffer(), std::vector<unsigned char>(32, 0));
}

struct PayloadCase {
    const char* name;
    std::vector<unsigned char> payload;
    bool replaces; // else the earlier 6 x 3 source stays
};

std::vector<unsigned char> Resized(std::vector<unsigned char> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

std::vector<unsigned char> Sizes(std::uint32_t width, std::uint32_t height)
{
    std::vector<unsigned char> bytes(8);
    WriteLittleEndianUInt32(bytes.data(), width);
    WriteLittleEndianUInt32(bytes.data() + 4, height);
    return bytes;
}

TEST(ViewStreamSource, AStartCodesPayloadReplacesTheSourceOnlyWhenItIsAPicture)
{
    const auto twoByTwo = PatternPayload(2, 2); // 8 + 12 bytes
    const PayloadCase cases[] = {
        {"a 2 x 2 picture", twoByTwo, true},
        {"no payload keeps the source", {}, false},
        {"one byte short", Resized(twoByTwo, twoByTwo.size() - 1), false},
        {"one byte over", Resized(twoByTwo, twoByTwo.size() + 1), false},
        {"shorter than its sizes", Resized(twoByTwo, 7), false},
        {"width 0", Sizes(0, 5), false},
        {"height 0", Sizes(5, 0), false},
        // 4,294,967,295 x 4,294,967,295 x 3 overflows 32 and would wrap in 32-bit arithmetic.
        {"sides whose product overflows", Sizes(0xFFFFFFFFu, 0xFFFFFFFFu), false},
    };
    for (const PayloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingView view(8, 4);
        const auto first = PatternPayload(kSourceWidth, kSourceHeight);
        ASSERT_TRUE(view.SetStreamSource(first.data(), first.size()));

        view.Send(kStreamStartCode, c.payload);

        // Whatever the payload, the start code itself acts.
        EXPECT_TRUE(view.m_bBusy);
        EXPECT_EQ(view.paints.size(), 1u);
        const int width = c.replaces ? 2 : kSourceWidth, height = c.replaces ? 2 : kSourceHeight;
        EXPECT_EQ(view.m_nSourceWidth, width);
        EXPECT_EQ(view.m_nSourceHeight, height);
        const std::vector<unsigned char> expected = PatternPicture(width, height);
        ASSERT_NE(view.m_pSourcePixels, nullptr);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), view.m_pSourcePixels.get()));
    }
}

TEST(ViewStreamSource, IsLetGoWhenTheStreamEnds)
{
    for (const std::uint64_t end : {kStreamAllRowsCode, kStreamEndCode, kStreamEndCode + 1}) {
        SCOPED_TRACE(end);
        RecordingView view(8, 4);
        view.Send(kStreamStartCode, PatternPayload(8, 4));
        ASSERT_NE(view.m_pSourcePixels, nullptr);
        view.Send(end);
        EXPECT_EQ(view.m_pSourcePixels, nullptr);
        EXPECT_EQ(view.m_nSourceWidth, 0);
        EXPECT_EQ(view.m_nSourceHeight, 0);
        // What was shown stays in the buffer until the next start.
        EXPECT_NE(view.m_bmStream.bmBits, nullptr);
        // A row after the end finds no source and changes nothing.
        const std::vector<unsigned char> before = view.Buffer();
        view.Send(kStreamRowCode + 1);
        EXPECT_EQ(view.Buffer(), before);
    }
}

TEST(ViewStreamSource, RowAndEndCodesDoNotReadTheirPayload)
{
    RecordingView view(8, 4);
    view.Send(kStreamStartCode);
    view.Send(kStreamRowCode, PatternPayload(2, 2));
    view.Send(kStreamEndCode, PatternPayload(2, 2));
    EXPECT_EQ(view.m_pSourcePixels, nullptr);
    EXPECT_EQ(view.m_nSourceWidth, 0);
    // Rows stay black without a source.
    EXPECT_EQ(view.Buffer(), std::vector<unsigned char>(8 * 4 * 4, 0));
}

} // namespace
