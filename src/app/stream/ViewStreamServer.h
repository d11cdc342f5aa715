// The view's end of the picture stream: a Unix-domain socket of its own in the user's view
// socket folder, named after the process id. Connections are read without ever blocking, from
// an event loop's descriptor watch on the GUI thread (CStreamFdWatch); only complete messages
// reach the view's OnCopyData, one at a time, and each is answered with 0 after it ran.
// What senders may take is bounded (StreamLimits): a few connections, one memory budget for
// their unfinished frames, and a time after which a stalled stream ends.
// The server owns its socket, its connections, its timer and the socket file; the view and
// the watch are the caller's and must outlive it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "app/stream/StreamFrame.h"

class CViewStream;

struct StreamLimits {
    // Connections served at once; more wait unaccepted until one goes.
    std::size_t connections = 8;
    // The unfinished frames of all connections together: one picture of the largest view
    // and some room for the small frames of others.
    std::size_t bufferBytes = std::size_t(kStreamMaxPayloadBytes) + (std::size_t(16) << 20);
    // A connection that sends nothing (and takes no answer) for this long is closed, as if
    // its sender went, when it keeps the view busy or holds a frame half read or an answer
    // not taken, or, while every place is taken, whatever it holds.
    std::chrono::milliseconds idle = std::chrono::seconds(10);
    // After the system refused a descriptor for a new connection, the next try.
    std::chrono::milliseconds acceptRetry = std::chrono::milliseconds(500);
};

// The event loop as the server needs it: call the server's OnReadable when a watched
// descriptor can be read or was hung up, OnWritable when it can be written. A descriptor is
// watched for one of the two at a time; Watch replaces an earlier watch of it.
class CStreamFdWatch
{
  public:
    virtual ~CStreamFdWatch() = default;
    virtual void Watch(int fd, bool forWriting) = 0;
    virtual void Unwatch(int fd) = 0;
};

class CViewStreamServer
{
  public:
    CViewStreamServer(CViewStream& view, CStreamFdWatch& watch, const StreamLimits& limits = {});
    ~CViewStreamServer();
    CViewStreamServer(const CViewStreamServer&) = delete;
    CViewStreamServer& operator=(const CViewStreamServer&) = delete;

    // Listens on the view's socket, replacing one a dead process of our id left behind, and
    // removes the sockets of other views whose process is gone. False, with the reason, when
    // the folder or the socket cannot be had; the view works on without.
    bool Start(std::string* reason);
    // Closes every connection and removes the socket file.
    void Stop();

    // Called by the event loop.
    void OnReadable(int fd);
    void OnWritable(int fd);

    const std::string& SocketPath() const { return m_strSocketPath; }
    std::size_t ConnectionCount() const { return m_connections.size(); }
    // The listening socket, -1 when not listening; watched only while a connection may come.
    int ListeningSocket() const { return m_nListenFd; }
    // Bytes held for unfinished frames, of all connections together.
    std::size_t BufferedBytes() const { return m_nBufferedBytes; }

    // Who may send; our own user only. Replaceable so that a refusal can be shown in tests.
    std::function<bool(uid_t)> m_acceptPeer;

  private:
    struct Connection;
    using Clock = std::chrono::steady_clock;

    void AcceptAll();
    // Watches the listening socket, or stops, as there is room for a connection.
    void WatchListening(bool on);
    void Service(Connection& connection);
    void ReadFrom(Connection& connection);
    // Room for more of the frame being read; false when the connection was closed instead.
    bool GrowPayload(Connection& connection);
    void Deliver(Connection& connection);
    // False when the connection was closed.
    bool SendAnswer(Connection& connection);
    void Close(Connection& connection);
    Connection* Find(int fd);
    // Ends the connections idle too long and tries accepting again when it is time.
    void OnTimer();
    // Sets the timer to the next moment something is due, or stops it.
    void ArmTimer();
    bool MayIdleOut(const Connection& connection) const;

    CViewStream& m_view;
    CStreamFdWatch& m_watch;
    StreamLimits m_limits;
    int m_nListenFd = -1;
    bool m_bListenWatched = false;
    int m_nTimerFd = -1;
    // Set while accepting waits for descriptors to be given back.
    std::optional<Clock::time_point> m_acceptRetryAt;
    std::size_t m_nBufferedBytes = 0;
    std::string m_strSocketPath;
    dev_t m_socketDevice = 0; // the socket file as we made it, so that Stop removes only ours
    ino_t m_socketInode = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;
};
