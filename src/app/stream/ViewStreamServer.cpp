#include "app/stream/ViewStreamServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/stream/ViewSocketDirectory.h"
#include "app/stream/ViewStream.h"

namespace
{

// A large picture arrives over many calls, so that the window keeps being served meanwhile.
constexpr std::size_t kReadBudget = std::size_t(1) << 20;
constexpr std::size_t kFirstPayloadBlock = std::size_t(64) << 10;

const unsigned char kAnswer[kStreamAnswerBytes] = {};

} // namespace

struct CViewStreamServer::Connection {
    int fd = -1;
    unsigned char header[kStreamFrameHeaderBytes] = {};
    std::size_t headerRead = 0;
    StreamFrameHeader frame;
    std::vector<unsigned char> payload; // its capacity counts against the memory budget
    std::size_t payloadRead = 0;
    std::size_t answerLeft = 0;
    bool watchingWrite = false;
    bool streamOpen = false; // a start code was handled and no ending code since
    std::chrono::steady_clock::time_point lastHeard;
};

CViewStreamServer::CViewStreamServer(CViewStream& view, CStreamFdWatch& watch,
                                     const StreamLimits& limits)
    : m_acceptPeer([](uid_t uid) { return uid == ::geteuid(); }), m_view(view), m_watch(watch),
      m_limits(limits)
{
}

CViewStreamServer::~CViewStreamServer()
{
    Stop();
}

bool CViewStreamServer::Start(std::string* reason)
{
    if (m_nListenFd >= 0)
        return true;
    const std::string directory = OpenViewSocketDirectory(true, reason);
    if (directory.empty())
        return false;
    RemoveStaleViewSockets(directory);
    const std::string path = directory + "/" + ViewSocketName(::getpid());
    if (ViewSocketListens(path)) {
        *reason = path + ": another process listens on it";
        return false;
    }
    // Bound under a name of its own and renamed into place: a socket of the final name
    // always listens, and a dead process's socket of that name is replaced in one step.
    const std::string staging = path + ".new";
    sockaddr_un address;
    if (!MakeViewSocketAddress(staging, &address, reason))
        return false;
    const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer < 0) {
        *reason = std::string("timerfd_create: ") + std::strerror(errno);
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *reason = std::string("socket: ") + std::strerror(errno);
        ::close(timer);
        return false;
    }
    ::unlink(staging.c_str());
    struct stat status;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0 || ::rename(staging.c_str(), path.c_str()) != 0 ||
        ::stat(path.c_str(), &status) != 0) {
        *reason = path + ": " + std::strerror(errno);
        ::close(fd);
        ::close(timer);
        ::unlink(staging.c_str());
        return false;
    }
    m_nListenFd = fd;
    m_nTimerFd = timer;
    m_strSocketPath = path;
    m_socketDevice = status.st_dev;
    m_socketInode = status.st_ino;
    m_watch.Watch(timer, false);
    WatchListening(true);
    return true;
}

void CViewStreamServer::Stop()
{
    for (const auto& connection : m_connections) {
        m_watch.Unwatch(connection->fd);
        ::close(connection->fd);
    }
    m_connections.clear();
    m_nBufferedBytes = 0;
    m_acceptRetryAt.reset();
    if (m_nTimerFd >= 0) {
        m_watch.Unwatch(m_nTimerFd);
        ::close(m_nTimerFd);
        m_nTimerFd = -1;
    }
    if (m_nListenFd < 0)
        return;
    WatchListening(false);
    ::close(m_nListenFd);
    m_nListenFd = -1;
    struct stat status;
    if (::lstat(m_strSocketPath.c_str(), &status) == 0 && status.st_dev == m_socketDevice &&
        status.st_ino == m_socketInode)
        ::unlink(m_strSocketPath.c_str());
    m_strSocketPath.clear();
}

void CViewStreamServer::OnReadable(int fd)
{
    if (fd < 0)
        return;
    if (fd == m_nListenFd) {
        AcceptAll();
    } else if (fd == m_nTimerFd) {
        std::uint64_t expirations = 0;
        if (::read(fd, &expirations, sizeof expirations) < 0 && errno == EAGAIN)
            return; // not due yet: it was set again meanwhile
        OnTimer();
    } else if (Connection* connection = Find(fd)) {
        Service(*connection);
    }
    ArmTimer();
}

void CViewStreamServer::OnWritable(int fd)
{
    if (Connection* connection = Find(fd)) {
        Service(*connection);
        ArmTimer();
    }
}

CViewStreamServer::Connection* CViewStreamServer::Find(int fd)
{
    for (const auto& connection : m_connections)
        if (connection->fd == fd)
            return connection.get();
    return nullptr;
}

void CViewStreamServer::WatchListening(bool on)
{
    if (m_nListenFd < 0 || on == m_bListenWatched)
        return;
    if (on)
        m_watch.Watch(m_nListenFd, false);
    else
        m_watch.Unwatch(m_nListenFd);
    m_bListenWatched = on;
}

void CViewStreamServer::AcceptAll()
{
    while (m_connections.size() < m_limits.connections) {
        const int fd = ::accept4(m_nListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Without a descriptor or memory the waiting connection stays, and the socket
            // stays readable: watching it now would only spin. Tried again later, or as soon
            // as a connection of ours gives its descriptor back.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                WatchListening(false);
                m_acceptRetryAt = Clock::now() + m_limits.acceptRetry;
            }
            return;
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer ||
            !m_acceptPeer(peer.uid)) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->lastHeard = Clock::now();
        m_connections.push_back(std::move(connection));
        m_watch.Watch(fd, false);
    }
    // Every place is taken: further senders wait in the socket's queue until one goes.
    WatchListening(false);
}

void CViewStreamServer::Service(Connection& connection)
{
    // While an answer waits for room, nothing more is read from its sender.
    if (connection.answerLeft == 0)
        ReadFrom(connection);
    else if (SendAnswer(connection) && connection.answerLeft == 0)
        ReadFrom(connection);
}

void CViewStreamServer::ReadFrom(Connection& connection)
{
    std::size_t budget = kReadBudget;
    while (budget > 0) {
        ssize_t got;
        if (connection.headerRead < kStreamFrameHeaderBytes) {
            got = ::recv(connection.fd, connection.header + connection.headerRead,
                         kStreamFrameHeaderBytes - connection.headerRead, 0);
        } else {
            // The payload grows as it arrives: a declared length alone reserves nothing.
            if (connection.payloadRead == connection.payload.size() && !GrowPayload(connection))
                return;
            got = ::recv(connection.fd, connection.payload.data() + connection.payloadRead,
                         std::min(connection.payload.size() - connection.payloadRead, budget), 0);
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // The sender went, or failed: a frame it left unfinished is dropped unread.
        if (got <= 0) {
            Close(connection);
            return;
        }
        connection.lastHeard = Clock::now();
        budget -= static_cast<std::size_t>(got);
        if (connection.headerRead < kStreamFrameHeaderBytes) {
            connection.headerRead += static_cast<std::size_t>(got);
            if (connection.headerRead < kStreamFrameHeaderBytes)
                continue;
            connection.frame = DecodeStreamFrameHeader(connection.header);
            if (connection.frame.length > kStreamMaxPayloadBytes) {
                Close(connection);
                return;
            }
        } else {
            connection.payloadRead += static_cast<std::size_t>(got);
        }
        if (connection.payloadRead == connection.frame.length) {
            // One message per call, so that other senders and the window get their turn.
            Deliver(connection);
            return;
        }
    }
}

bool CViewStreamServer::GrowPayload(Connection& connection)
{
    std::vector<unsigned char>& payload = connection.payload;
    const std::size_t held = payload.capacity();
    const std::size_t wanted = std::min<std::size_t>(
        connection.frame.length, std::max(payload.size() * 2, kFirstPayloadBlock));
    // What all senders together may make the view hold is bounded; a frame that does not fit
    // beside the others, or that the system has no memory for, costs its sender the connection.
    if (m_nBufferedBytes - held + std::max(held, wanted) > m_limits.bufferBytes) {
        Close(connection);
        return false;
    }
    try {
        payload.reserve(wanted); // exactly this much: growing by the vector's own steps may not fit
        payload.resize(wanted);
    } catch (const std::bad_alloc&) {
        Close(connection);
        return false;
    }
    m_nBufferedBytes += payload.capacity() - held;
    return true;
}

void CViewStreamServer::Deliver(Connection& connection)
{
    COPYDATASTRUCT data;
    data.dwData = connection.frame.code;
    data.cbData = connection.frame.length;
    data.lpData = connection.payload.data();
    const StreamCode kind = ClassifyStreamCode(connection.frame.code);
    // Open before the view acts, so that a failure in it ends the stream with the connection.
    if (kind == StreamCode::Start)
        connection.streamOpen = true;
    try {
        m_view.OnCopyData(&data);
    } catch (const std::bad_alloc&) {
        Close(connection);
        return;
    }
    if (EndsStream(kind))
        connection.streamOpen = false;
    connection.headerRead = 0;
    connection.payloadRead = 0;
    // A picture's worth of memory is not kept for rows that carry nothing.
    const std::size_t held = connection.payload.capacity();
    if (held > kFirstPayloadBlock)
        std::vector<unsigned char>().swap(connection.payload);
    else
        connection.payload.clear();
    m_nBufferedBytes -= held - connection.payload.capacity();

    connection.answerLeft = kStreamAnswerBytes;
    SendAnswer(connection);
}

bool CViewStreamServer::SendAnswer(Connection& connection)
{
    while (connection.answerLeft > 0) {
        const ssize_t sent =
            ::send(connection.fd, kAnswer + (kStreamAnswerBytes - connection.answerLeft),
                   connection.answerLeft, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A sender that does not read its answers is not read from either.
            if (!connection.watchingWrite) {
                connection.watchingWrite = true;
                m_watch.Watch(connection.fd, true);
            }
            return true;
        }
        if (sent <= 0) {
            Close(connection);
            return false;
        }
        connection.answerLeft -= static_cast<std::size_t>(sent);
        connection.lastHeard = Clock::now();
    }
    if (connection.watchingWrite) {
        connection.watchingWrite = false;
        m_watch.Watch(connection.fd, false);
    }
    return true;
}

void CViewStreamServer::Close(Connection& connection)
{
    const bool streamOpen = connection.streamOpen;
    m_nBufferedBytes -= connection.payload.capacity();
    m_watch.Unwatch(connection.fd);
    ::close(connection.fd);
    std::erase_if(m_connections, [&](const auto& c) { return c.get() == &connection; });
    // A place, and a descriptor, are free again.
    m_acceptRetryAt.reset();
    WatchListening(true);
    // A sender that went in the middle of its stream would otherwise leave the view busy.
    if (streamOpen)
        m_view.EndStream();
}

bool CViewStreamServer::MayIdleOut(const Connection& connection) const
{
    return connection.streamOpen || connection.headerRead > 0 || connection.answerLeft > 0 ||
           m_connections.size() >= m_limits.connections;
}

void CViewStreamServer::OnTimer()
{
    const Clock::time_point now = Clock::now();
    if (m_acceptRetryAt && now >= *m_acceptRetryAt) {
        m_acceptRetryAt.reset();
        WatchListening(m_connections.size() < m_limits.connections);
    }
    // One at a time: closing one frees a place, and the quiet ones that hold nothing else
    // may stay.
    for (;;) {
        const auto due = std::find_if(m_connections.begin(), m_connections.end(), [&](auto& c) {
            return MayIdleOut(*c) && now - c->lastHeard >= m_limits.idle;
        });
        if (due == m_connections.end())
            break;
        Close(**due);
    }
}

void CViewStreamServer::ArmTimer()
{
    if (m_nTimerFd < 0)
        return;
    std::optional<Clock::time_point> next = m_acceptRetryAt;
    for (const auto& connection : m_connections)
        if (MayIdleOut(*connection)) {
            const Clock::time_point due = connection->lastHeard + m_limits.idle;
            next = next ? std::min(*next, due) : due;
        }
    itimerspec setting{};
    if (next) {
        // A time already past still has to fire: a zero value would stop the timer instead.
        const auto wait =
            std::max<Clock::duration>(*next - Clock::now(), std::chrono::nanoseconds(1));
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
        setting.it_value.tv_sec = static_cast<time_t>(seconds.count());
        setting.it_value.tv_nsec = static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(wait - seconds).count());
    }
    ::timerfd_settime(m_nTimerFd, 0, &setting, nullptr);
}
