/*
 * Reads and writes the stream frame's 12-byte header and a start code's picture payload, and sorts
 * a frame's code into its kind. The picture decoder checks every size before it returns a pointer
 * into the payload, so nothing is copied.
 */
#include "app/stream/StreamFrame.h"

#include <cstring>

#include "platform/sys/LittleEndian.h"

StreamCode ClassifyStreamCode(std::uint64_t code)
{
    // Each range is half-open, so 20005 is a Row and 29999 the last one.
    if (code >= kStreamStartCode && code < kStreamRowCode)
        return StreamCode::Start;
    if (code >= kStreamRowCode && code < kStreamAllRowsCode)
        return StreamCode::Row;
    if (code >= kStreamAllRowsCode && code < kStreamEndCode)
        return StreamCode::AllRows;
    // Only 40000 and 40001 end the stream; 40002 and up, and anything below 10000, are Other.
    if (code == kStreamEndCode || code == kStreamEndCode + 1)
        return StreamCode::End;
    return StreamCode::Other;
}

void EncodeStreamFrameHeader(const StreamFrameHeader& header,
                             unsigned char out[kStreamFrameHeaderBytes])
{
    // Bytes 0 to 7 hold the code and bytes 8 to 11 the length.
    WriteLittleEndianUInt64(out, header.code);
    WriteLittleEndianUInt32(out + 8, header.length);
}

StreamFrameHeader DecodeStreamFrameHeader(const unsigned char in[kStreamFrameHeaderBytes])
{
    return {ReadLittleEndianUInt64(in), ReadLittleEndianUInt32(in + 8)};
}

std::vector<unsigned char> EncodeStreamPicture(int width, int height, const unsigned char* rgb)
{
    const std::size_t pixelBytes = std::size_t(width) * std::size_t(height) * 3;
    std::vector<unsigned char> payload(kStreamPictureHeaderBytes + pixelBytes);
    WriteLittleEndianUInt32(payload.data(), static_cast<std::uint32_t>(width));
    WriteLittleEndianUInt32(payload.data() + 4, static_cast<std::uint32_t>(height));
    // With no pixels rgb is not read, so it may be null then.
    if (pixelBytes)
        std::memcpy(payload.data() + kStreamPictureHeaderBytes, rgb, pixelBytes);
    return payload;
}

bool DecodeStreamPicture(const unsigned char* payload, std::size_t size, StreamPicture* picture)
{
    if (!payload || size < kStreamPictureHeaderBytes || size > kStreamMaxPayloadBytes)
        return false;
    const std::uint64_t width = ReadLittleEndianUInt32(payload);
    const std::uint64_t height = ReadLittleEndianUInt32(payload + 4);
    // 64-bit: two 32-bit sides times 3 cannot overflow it.
    if (width == 0 || height == 0 || kStreamPictureHeaderBytes + width * height * 3 != size)
        return false;
    // Both sides now fit an int: their product is below the largest payload.
    picture->width = static_cast<int>(width);
    picture->height = static_cast<int>(height);
    // Points into payload, which must outlive the picture.
    picture->rgb = payload + kStreamPictureHeaderBytes;
    return true;
}
