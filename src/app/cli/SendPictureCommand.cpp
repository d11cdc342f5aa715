/*
 * Reads a PNG, finds the socket of the named or the only running view, and streams the picture as
 * framed messages: a start message carrying the pixels, one empty message per row code, one extra
 * row code when the height is even, and an end message. Each message waits for a full fixed-size
 * answer before the next is sent. A send or receive failing midway returns 1; every earlier
 * failure returns 2.
 */
#include "app/cli/SendPictureCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "app/stream/StreamFrame.h"
#include "app/stream/ViewSocketDirectory.h"
#include "render/PngReader.h"

namespace
{

struct Arguments {
    const char* picture = nullptr;
    // 0 means no --view was given, which is why ParseViewPid returning 0 is reported as an invalid
    // id.
    pid_t view = 0;
};

// False after saying which argument was not understood.
bool ParseArguments(int argc, char** argv, Arguments* arguments)
{
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        // Each option is taken once and needs a following value; a repeat, a missing value or any
        // other argument is refused, so "--send-picture a.png --send-picture b.png" stops at the
        // second.
        if (std::strcmp(argv[i], "--send-picture") == 0 && hasValue && !arguments->picture) {
            arguments->picture = argv[++i];
        } else if (std::strcmp(argv[i], "--view") == 0 && hasValue && !arguments->view) {
            arguments->view = ParseViewPid(argv[++i]);
            if (!arguments->view) {
                std::fprintf(stderr, "triglance: '%s' is no process id for --view\n", argv[i]);
                return false;
            }
        } else {
            std::fprintf(stderr, "triglance: '%s' is not understood here\n", argv[i]);
            return false;
        }
    }
    // Without --send-picture this fails silently; the caller prints the usage.
    return arguments->picture != nullptr;
}

// The socket of the view named, or of the only one running; empty after a message.
std::string FindView(pid_t pid)
{
    // A named process id must match a listed view exactly; no fallback to the only running one.
    if (pid != 0) {
        for (const RunningView& view : ListRunningViews())
            if (view.pid == pid)
                return view.path;
        std::fprintf(stderr, "triglance: no view of process %d is running\n", int(pid));
        return {};
    }
    // With no id, exactly one view must run; when several do, their ids are listed so the user can
    // pick.
    const std::vector<RunningView> views = ListRunningViews();
    if (views.empty()) {
        std::fprintf(stderr, "triglance: no view is running (start 'triglance FILE' first)\n");
        return {};
    }
    if (views.size() > 1) {
        std::fprintf(stderr, "triglance: %zu views are running; name one with --view PID:\n",
                     views.size());
        for (const RunningView& view : views)
            std::fprintf(stderr, "  %d\n", int(view.pid));
        return {};
    }
    return views.front().path;
}

bool SendAll(int fd, const unsigned char* bytes, std::size_t size)
{
    while (size > 0) {
        // Loops because send may take only part of the buffer; EINTR retries, 0 or any other error
        // fails, and MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE signal.
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// One message, then the view's answer once it has handled it.
bool SendMessage(int fd, std::uint64_t code, const std::vector<unsigned char>& payload)
{
    unsigned char header[kStreamFrameHeaderBytes];
    // The header carries the code and the payload's length; the payload follows it directly.
    EncodeStreamFrameHeader({code, static_cast<std::uint32_t>(payload.size())}, header);
    if (!SendAll(fd, header, sizeof header) || !SendAll(fd, payload.data(), payload.size()))
        return false;
    // The answer's bytes are not inspected: only their full arrival counts, so the next message
    // waits until the view has handled this one.
    unsigned char answer[kStreamAnswerBytes];
    std::size_t got = 0;
    while (got < sizeof answer) {
        const ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // recv returning 0 means the view closed the connection before answering.
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool SendPicture(int fd, const PngPicture& picture)
{
    // The start message carries the size and all pixels, so the row messages that follow are
    // empty.
    if (!SendMessage(fd, kStreamStartCode,
                     EncodeStreamPicture(picture.width, picture.height, picture.rgb.data())))
        return false;
    const std::vector<unsigned char> none;
    // Row codes reach 9,999; pictures are at most the largest view's 8,192 rows.
    for (int r = 0; r < picture.height; ++r)
        if (!SendMessage(fd, kStreamRowCode + static_cast<std::uint64_t>(r), none))
            return false;
    // The view repaints on even rows only: after an odd last row, the even row code past the
    // picture converts nothing and puts the last row on screen.
    if (picture.height % 2 == 0 &&
        !SendMessage(fd, kStreamRowCode + static_cast<std::uint64_t>(picture.height), none))
        return false;
    // The end message goes after every row code, and its answer completes the exchange.
    return SendMessage(fd, kStreamEndCode, none);
}

} // namespace

int RunSendPictureCommand(int argc, char** argv)
{
    Arguments arguments;
    if (!ParseArguments(argc, argv, &arguments)) {
        std::fputs("Usage: triglance --send-picture PICTURE.png [--view PID]\n", stderr);
        return 2;
    }
    PngPicture picture;
    std::string reason;
    // The picture is read before any view is looked for, so an unreadable file fails without
    // touching a view.
    if (!ReadPngFile(arguments.picture, kStreamLargestViewSide, &picture, &reason)) {
        std::fprintf(stderr, "triglance: cannot read %s: %s\n", arguments.picture, reason.c_str());
        return 2;
    }
    const std::string path = FindView(arguments.view);
    if (path.empty())
        return 2;
    const int fd = ConnectViewSocket(path, &reason);
    if (fd < 0) {
        std::fprintf(stderr, "triglance: cannot reach the view: %s\n", reason.c_str());
        return 2;
    }
    const bool sent = SendPicture(fd, picture);
    ::close(fd);
    if (!sent) {
        std::fprintf(stderr, "triglance: the view closed the connection before the picture "
                             "was through\n");
        // Status 1 tells a view that stopped answering midway apart from the failures before any
        // send, which return 2.
        return 1;
    }
    return 0;
}
