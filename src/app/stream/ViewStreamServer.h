// The view's end of the picture stream: a Unix-domain socket of its own in the user's view
// socket folder, named after the process id. Connections are read without ever blocking, from
// an event loop's descriptor watch on the GUI thread (CStreamFdWatch); only complete messages
// reach the view's OnCopyData, one at a time, and each is answered with 0 after it ran.
// The server owns its socket, its connections and the socket file; the view and the watch
// are the caller's and must outlive it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class CViewStream;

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
    CViewStreamServer(CViewStream& view, CStreamFdWatch& watch);
    ~CViewStreamServer();
    CViewStreamServer(const CViewStreamServer&) = delete;
    CViewStreamServer& operator=(const CViewStreamServer&) = delete;

    // Listens on the view's socket, replacing one a dead process of our id left behind. False,
    // with the reason, when the folder or the socket cannot be had; the view works on without.
    bool Start(std::string* reason);
    // Closes every connection and removes the socket file.
    void Stop();

    // Called by the event loop.
    void OnReadable(int fd);
    void OnWritable(int fd);

    const std::string& SocketPath() const { return m_strSocketPath; }
    std::size_t ConnectionCount() const { return m_connections.size(); }

    // Who may send; our own user only. Replaceable so that a refusal can be shown in tests.
    std::function<bool(uid_t)> m_acceptPeer;

  private:
    struct Connection;

    void AcceptAll();
    void Service(Connection& connection);
    void ReadFrom(Connection& connection);
    void Deliver(Connection& connection);
    // False when the connection was closed.
    bool SendAnswer(Connection& connection);
    void Close(Connection& connection);
    Connection* Find(int fd);

    CViewStream& m_view;
    CStreamFdWatch& m_watch;
    int m_nListenFd = -1;
    std::string m_strSocketPath;
    dev_t m_socketDevice = 0; // the socket file as we made it, so that Stop removes only ours
    ino_t m_socketInode = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;
};
