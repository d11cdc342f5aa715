// The stream's frames and the picture a start code carries, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/stream/StreamFrame.h"

namespace
{

TEST(StreamFrame, HeaderIsTheCodeIn64AndTheLengthIn32BitsLittleEndian)
{
    unsigned char header[kStreamFrameHeaderBytes];
    // A code of 8 bytes and a length of 4, each with distinct bytes, so any wrong order shows.
    EncodeStreamFrameHeader({0x0102030405060708ull, 0x0A0B0C0Du}, header);
    const unsigned char expected[] = {8, 7, 6, 5, 4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A};
    EXPECT_EQ(std::vector<unsigned char>(header, header + 12),
              std::vector<unsigned char>(expected, expected + 12));
    // Decoding the expected bytes must give back both values.
    const StreamFrameHeader back = DecodeStreamFrameHeader(expected);
    EXPECT_EQ(back.code, 0x0102030405060708ull);
    EXPECT_EQ(back.length, 0x0A0B0C0Du);
}

TEST(StreamFrame, CodesFallIntoTheirRangesAtEveryBoundary)
{
    const struct {
        std::uint64_t code;
        StreamCode kind;
    } cases[] = {
        {0, StreamCode::Other},
        {9999, StreamCode::Other},
        {10000, StreamCode::Start},
        {19999, StreamCode::Start},
        {20000, StreamCode::Row},
        {29999, StreamCode::Row},
        {30000, StreamCode::AllRows},
        {39999, StreamCode::AllRows},
        {40000, StreamCode::End},
        {40001, StreamCode::End},
        {40002, StreamCode::Other},
        {~std::uint64_t(0), StreamCode::Other},
        {(std::uint64_t(1) << 32) + 10000, StreamCode::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyStreamCode(c.code), c.kind) << c.code;
}

TEST(StreamFrame, TheLongestFrameHoldsAPictureForAn8192By8192View)
{
    // The sizes take 8 bytes and the pixels 8192 x 8192 x 3 = 201326592 bytes, which makes
    // 201326600.
    EXPECT_EQ(kStreamMaxPayloadBytes, 8u + 8192u * 8192u * 3u);
    EXPECT_EQ(kStreamMaxPayloadBytes, 201326600u);
}

TEST(StreamFrame, APictureIsItsSizesThenItsRows)
{
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6};
    const std::vector<unsigned char> payload = EncodeStreamPicture(1, 2, rgb);
    // Width 1 and height 2 as 32-bit little-endian numbers, then the six bytes of the rows.
    const std::vector<unsigned char> expected = {1, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(payload, expected);

    StreamPicture picture;
    ASSERT_TRUE(DecodeStreamPicture(payload.data(), payload.size(), &picture));
    EXPECT_EQ(picture.width, 1);
    EXPECT_EQ(picture.height, 2);
    // The decoded pixels point into the payload itself, 8 bytes in, past the sizes.
    EXPECT_EQ(picture.rgb, payload.data() + 8);
}

TEST(StreamFrame, APayloadLongerThanAFrameIsNoPicture)
{
    // Sizes that match a payload beyond the bound: 8193 x 8192.
    std::vector<unsigned char> header = {0x01, 0x20, 0, 0, 0x00, 0x20, 0, 0};
    StreamPicture picture;
    // The buffer holds only the 8 bytes of sizes, while the length given is what such a picture
    // would need; it is over the bound, so the decoder refuses it.
    EXPECT_FALSE(DecodeStreamPicture(header.data(), 8 + 8193ull * 8192 * 3, &picture));
}

} // namespace
