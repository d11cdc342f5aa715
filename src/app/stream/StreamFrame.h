// The picture stream's messages as they travel between a sender and a view. Each message is a
// frame: a 64-bit little-endian code, a 32-bit little-endian payload length, then the payload.
// The view answers every message, once it has handled it, with an 8-byte little-endian 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What a code asks of the view.
enum class StreamCode {
    Start,   // 10000 to 19999: a fresh buffer, painted; the payload may carry the source picture
    Row,     // 20000 to 29999: one row, code - 20000
    AllRows, // 30000 to 39999: every row, then the end step
    End,     // 40000 and 40001: the end step
    Other,   // anything else: nothing
};

constexpr std::uint64_t kStreamStartCode = 10000;
constexpr std::uint64_t kStreamRowCode = 20000;
constexpr std::uint64_t kStreamAllRowsCode = 30000;
constexpr std::uint64_t kStreamEndCode = 40000;

StreamCode ClassifyStreamCode(std::uint64_t code);

// True for the codes after which the view is no longer busy.
inline bool EndsStream(StreamCode kind)
{
    return kind == StreamCode::AllRows || kind == StreamCode::End;
}

constexpr std::size_t kStreamFrameHeaderBytes = 12;
constexpr std::size_t kStreamAnswerBytes = 8;
constexpr std::size_t kStreamPictureHeaderBytes = 8;

// The largest view we support is 8192 x 8192 pixels, beyond an 8K display (7680 x 4320); the
// picture of a start code for such a view, with its two sizes, must fit in one frame. A longer
// frame is refused before any of it is kept, so a sender cannot make a view hold more.
constexpr int kStreamLargestViewSide = 8192;
constexpr std::uint32_t kStreamMaxPayloadBytes =
    kStreamPictureHeaderBytes + 3u * kStreamLargestViewSide * kStreamLargestViewSide;

struct StreamFrameHeader {
    std::uint64_t code = 0;
    std::uint32_t length = 0;
};

void EncodeStreamFrameHeader(const StreamFrameHeader& header,
                             unsigned char out[kStreamFrameHeaderBytes]);
StreamFrameHeader DecodeStreamFrameHeader(const unsigned char in[kStreamFrameHeaderBytes]);

// The source picture a start code may carry: 32-bit width, 32-bit height (both little-endian),
// then height rows of width x 3 bytes, red, green, blue, top row first, no padding.
struct StreamPicture {
    int width = 0;
    int height = 0;
    const unsigned char* rgb = nullptr; // inside the payload it was read from
};

std::vector<unsigned char> EncodeStreamPicture(int width, int height, const unsigned char* rgb);

// Reads payload as a picture. False when it is none: shorter than its sizes, longer than a
// frame may be, a side of 0, or any length other than 8 + width x height x 3.
bool DecodeStreamPicture(const unsigned char* payload, std::size_t size, StreamPicture* picture);
