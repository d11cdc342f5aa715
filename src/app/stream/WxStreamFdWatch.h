// The picture stream's descriptor watch on the wx event loop: the GUI thread's main loop calls
// the server when a socket is ready, so reads never block it and messages are handled there.
// Owned by the view beside its server; it must outlive the server (declare it first).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "app/stream/ViewStreamServer.h"

class wxEventLoopSource;

class CWxStreamFdWatch : public CStreamFdWatch
{
  public:
    CWxStreamFdWatch();
    ~CWxStreamFdWatch() override;
    CWxStreamFdWatch(const CWxStreamFdWatch&) = delete;
    CWxStreamFdWatch& operator=(const CWxStreamFdWatch&) = delete;

    // Set once the server exists; until then nothing is watched.
    void SetServer(CViewStreamServer* server) { m_pServer = server; }

    void Watch(int fd, bool forWriting) override;
    void Unwatch(int fd) override;

  private:
    class Handler;
    struct Entry {
        std::unique_ptr<Handler> handler;
        wxEventLoopSource* source = nullptr;
    };

    void Release(Entry& entry);
    void ForgetRetired();

    CViewStreamServer* m_pServer = nullptr;
    std::map<int, Entry> m_entries;
    // A handler whose descriptor was given up inside its own callback may still be called
    // again in that callback; it is kept, switched off, until the next one.
    std::vector<std::unique_ptr<Handler>> m_retired;
};
