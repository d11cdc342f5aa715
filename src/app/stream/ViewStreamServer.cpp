#include "app/stream/ViewStreamServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/stream/StreamFrame.h"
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
    std::vector<unsigned char> payload;
    std::size_t payloadRead = 0;
    std::size_t answerLeft = 0;
    bool watchingWrite = false;
    bool streamOpen = false; // a start code was handled and no ending code since
};

CViewStreamServer::CViewStreamServer(CViewStream& view, CStreamFdWatch& watch)
    : m_acceptPeer([](uid_t uid) { return uid == ::geteuid(); }), m_view(view), m_watch(watch)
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
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *reason = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    ::unlink(staging.c_str());
    struct stat status;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0 || ::rename(staging.c_str(), path.c_str()) != 0 ||
        ::stat(path.c_str(), &status) != 0) {
        *reason = path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(staging.c_str());
        return false;
    }
    m_nListenFd = fd;
    m_strSocketPath = path;
    m_socketDevice = status.st_dev;
    m_socketInode = status.st_ino;
    m_watch.Watch(fd, false);
    return true;
}

void CViewStreamServer::Stop()
{
    for (const auto& connection : m_connections) {
        m_watch.Unwatch(connection->fd);
        ::close(connection->fd);
    }
    m_connections.clear();
    if (m_nListenFd < 0)
        return;
    m_watch.Unwatch(m_nListenFd);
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
    if (fd == m_nListenFd && fd >= 0)
        AcceptAll();
    else if (Connection* connection = Find(fd))
        Service(*connection);
}

void CViewStreamServer::OnWritable(int fd)
{
    if (Connection* connection = Find(fd))
        Service(*connection);
}

CViewStreamServer::Connection* CViewStreamServer::Find(int fd)
{
    for (const auto& connection : m_connections)
        if (connection->fd == fd)
            return connection.get();
    return nullptr;
}

void CViewStreamServer::AcceptAll()
{
    for (;;) {
        const int fd = ::accept4(m_nListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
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
        m_connections.push_back(std::move(connection));
        m_watch.Watch(fd, false);
    }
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
            std::vector<unsigned char>& payload = connection.payload;
            if (connection.payloadRead == payload.size())
                payload.resize(std::min<std::size_t>(
                    connection.frame.length, std::max(payload.size() * 2, kFirstPayloadBlock)));
            got = ::recv(connection.fd, payload.data() + connection.payloadRead,
                         std::min(payload.size() - connection.payloadRead, budget), 0);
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

void CViewStreamServer::Deliver(Connection& connection)
{
    COPYDATASTRUCT data;
    data.dwData = connection.frame.code;
    data.cbData = connection.frame.length;
    data.lpData = connection.payload.data();
    m_view.OnCopyData(&data);

    const StreamCode kind = ClassifyStreamCode(connection.frame.code);
    if (kind == StreamCode::Start)
        connection.streamOpen = true;
    else if (EndsStream(kind))
        connection.streamOpen = false;
    connection.headerRead = 0;
    connection.payloadRead = 0;
    // A picture's worth of memory is not kept for rows that carry nothing.
    if (connection.payload.capacity() > kFirstPayloadBlock)
        std::vector<unsigned char>().swap(connection.payload);
    else
        connection.payload.clear();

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
    m_watch.Unwatch(connection.fd);
    ::close(connection.fd);
    std::erase_if(m_connections, [&](const auto& c) { return c.get() == &connection; });
    // A sender that went in the middle of its stream would otherwise leave the view busy.
    if (streamOpen)
        m_view.EndStream();
}
