// Helpers of the picture-stream tests: a view that records what the stream asks of the window,
// a poll loop standing in for the GUI loop, a blocking sender, and waiting with a deadline.
#pragma once

#include <gtest/gtest.h>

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

// Each paint keeps a copy of the buffer as it was drawn.
class RecordingView : public CViewStream
{
  public:
    struct Paint {
        int width, height, widthBytes;
        std::vector<unsigned char> bits;
    };

    RecordingView(int width = 8, int height = 4)
    {
        m_nClientWidth = width;
        m_nClientHeight = height;
    }

    std::vector<Paint> paints;
    int arrows = 0;
    std::vector<std::uint64_t> codes; // every message handled, in order
    std::vector<std::uint32_t> lengths;

    int OnCopyData(const COPYDATASTRUCT* data) override
    {
        codes.push_back(data->dwData);
        lengths.push_back(data->cbData);
        return CViewStream::OnCopyData(data);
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

  protected:
    void DrawStreamBitmap(const StreamBitmap& bitmap) override
    {
        const unsigned char* bits = bitmap.bmBits.get();
        paints.push_back({bitmap.bmWidth,
                          bitmap.bmHeight,
                          bitmap.bmWidthBytes,
                          {bits, bits + std::size_t(bitmap.bmWidthBytes) * bitmap.bmHeight}});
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
