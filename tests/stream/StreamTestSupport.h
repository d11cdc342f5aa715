// Helpers of the picture-stream tests: a view that records what the stream asks of the window,
// a poll loop standing in for the GUI loop, a blocking sender, and waiting with a deadline.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "app/stream/StreamFrame.h"
#include "app/stream/ViewSocketDirectory.h"
#include "app/stream/ViewStream.h"
#include "app/stream/ViewStreamServer.h"

// Each paint keeps a copy of the rows drawn; the window's picture is kept as the paints left it.
// The source picture of each start code is kept as the view took it.
class RecordingView : public CViewStream
{
  public:
    struct Paint {
        int width, firstRow, rowCount;
        std::vector<unsigned char> bits; // the rows drawn
    };
    struct Source {
        int width = 0, height = 0;
        std::vector<unsigned char> rgb;
    };

    RecordingView(int width = 8, int height = 4)
    {
        m_nClientWidth = width;
        m_nClientHeight = height;
    }

    std::vector<Paint> paints;
    // The window as the paints left it: rows of the buffer's layout, black where none reached.
    std::vector<unsigned char> screen;
    int arrows = 0;
    std::vector<std::uint64_t> codes; // every message handled, in order
    std::vector<std::uint32_t> lengths;
    std::vector<Source> sources; // after each start code

    int OnCopyData(const COPYDATASTRUCT* data) override
    {
        codes.push_back(data->dwData);
        lengths.push_back(data->cbData);
        const int answer = CViewStream::OnCopyData(data);
        if (ClassifyStreamCode(data->dwData) == StreamCode::Start) {
            Source source{m_nSourceWidth, m_nSourceHeight, {}};
            if (m_pSourcePixels)
                source.rgb.assign(m_pSourcePixels.get(),
                                  m_pSourcePixels.get() +
                                      std::size_t(source.width) * source.height * 3);
            sources.push_back(std::move(source));
        }
        return answer;
    }

    int Send(std::uint64_t code, const std::vector<unsigned char>& payload = {})
    {
        COPYDATASTRUCT data;
        data.dwData = code;
        data.cbData = static_cast<std::uint32_t>(payload.size());
        data.lpData = payload.data();
        return OnCopyData(&data);
    }

    // The buffer as bytes; empty when there is none.
    std::vector<unsigned char> Buffer() const
    {
        if (!m_bmStream.bmBits)
            return {};
        const unsigned char* bits = m_bmStream.bmBits.get();
        return {bits, bits + std::size_t(m_bmStream.bmWidthBytes) * m_bmStream.bmHeight};
    }

    // Rows painted in all.
    int PaintedRows() const
    {
        int rows = 0;
        for (const Paint& paint : paints)
            rows += paint.rowCount;
        return rows;
    }

  protected:
    void DrawStreamBitmap(const StreamBitmap& bitmap, int firstRow, int rowCount) override
    {
        EXPECT_GE(firstRow, 0);
        EXPECT_GT(rowCount, 0);
        EXPECT_LE(firstRow + rowCount, bitmap.bmHeight);
        const std::size_t rowBytes = bitmap.bmWidthBytes;
        const unsigned char* from = bitmap.bmBits.get() + rowBytes * firstRow;
        paints.push_back({bitmap.bmWidth, firstRow, rowCount, {from, from + rowBytes * rowCount}});
        // A buffer of another size is a new picture on a window of that size.
        if (screen.size() != rowBytes * bitmap.bmHeight)
            screen.assign(rowBytes * bitmap.bmHeight, 0);
        std::copy(from, from + rowBytes * rowCount, screen.begin() + rowBytes * firstRow);
    }
    void ShowArrowCursor() override { ++arrows; }
};

// A source picture whose every byte tells where it came from: pixel (x, y) is
// red 10x + y, green 100 + x, blue 200 + y.
inline std::vector<unsigned char> PatternPicture(int width, int height)
{
    std::vector<unsigned char> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<unsigned char>(10 * x + y));
            rgb.push_back(static_cast<unsigned char>(100 + x));
            rgb.push_back(static_cast<unsigned char>(200 + y));
        }
    return rgb;
}

inline std::vector<unsigned char> PatternPayload(int width, int height)
{
    return EncodeStreamPicture(width, height, PatternPicture(width, height).data());
}

template <class Condition>
bool WaitFor(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done())
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    return true;
}

// The GUI loop's part: poll the watched descriptors and call the server.
class PollWatch : public CStreamFdWatch
{
  public:
    void Watch(int fd, bool forWriting) override { watched[fd] = forWriting; }
    void Unwatch(int fd) override { watched.erase(fd); }

    // One turn of the loop, waiting at most timeoutMs for a descriptor.
    void RunOnce(int timeoutMs = 10)
    {
        std::vector<pollfd> fds;
        for (const auto& [fd, forWriting] : watched)
            fds.push_back({fd, short(forWriting ? POLLOUT : POLLIN), 0});
        if (::poll(fds.data(), fds.size(), timeoutMs) <= 0)
            return;
        for (const pollfd& p : fds) {
            // An earlier call of this turn may have closed it or changed what it waits for.
            const auto found = watched.find(p.fd);
            if (p.revents == 0 || found == watched.end())
                continue;
            if (found->second)
                server->OnWritable(p.fd);
            else
                server->OnReadable(p.fd);
        }
    }

    CViewStreamServer* server = nullptr;
    std::map<int, bool> watched;
};

// A sender's connection, blocking, as another program would hold it.
class TestSender
{
  public:
    explicit TestSender(const std::string& path)
    {
        std::string reason;
        fd = ConnectViewSocket(path, &reason);
        EXPECT_GE(fd, 0) << reason;
    }
    ~TestSender() { Close(); }
    TestSender(const TestSender&) = delete;
    TestSender& operator=(const TestSender&) = delete;

    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // False once the view has closed the connection.
    bool TrySendBytes(const void* bytes, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(bytes);
        while (size > 0) {
            const ssize_t sent = ::send(fd, p, size, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            p += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    void SendBytes(const void* bytes, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(bytes);
        while (size > 0) {
            const ssize_t sent = ::send(fd, p, size, MSG_NOSIGNAL);
            ASSERT_GT(sent, 0) << std::strerror(errno);
            p += sent;
            size -= static_cast<std::size_t>(sent);
        }
    }

    void SendHeader(std::uint64_t code, std::uint32_t length)
    {
        unsigned char header[kStreamFrameHeaderBytes];
        EncodeStreamFrameHeader({code, length}, header);
        SendBytes(header, sizeof header);
    }

    void SendFrame(std::uint64_t code, const std::vector<unsigned char>& payload = {})
    {
        SendHeader(code, static_cast<std::uint32_t>(payload.size()));
        SendBytes(payload.data(), payload.size());
    }

    // Whatever has arrived by now, without waiting; closed is set at the end of the stream.
    void Collect()
    {
        unsigned char bytes[256];
        for (;;) {
            const ssize_t got = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
            if (got > 0) {
                received.insert(received.end(), bytes, bytes + got);
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                closed = true;
            return;
        }
    }

    std::size_t Answers() const { return received.size() / kStreamAnswerBytes; }

    int fd = -1;
    std::vector<unsigned char> received;
    bool closed = false;
};
