/*
 * Connects the server's descriptor watch to the wxWidgets event loop: each watched descriptor gets
 * a Handler and an event loop source, kept by descriptor in m_entries, and the Handler's callbacks
 * call the server's OnReadable or OnWritable. Releasing a watch deletes the source but only
 * retires the Handler, since the release often runs inside that Handler's own callback; retired
 * Handlers are freed at the start of the next callback.
 */
#include "app/stream/WxStreamFdWatch.h"

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

class CWxStreamFdWatch::Handler : public wxEventLoopSourceHandler
{
  public:
    Handler(CWxStreamFdWatch& owner, int fd) : m_owner(owner), m_fd(fd) {}

    void OnReadWaiting() override { Call(false); }
    void OnWriteWaiting() override { Call(true); }
    // An error on the socket shows as a failed read, which closes it.
    void OnExceptionWaiting() override { Call(false); }

    void SwitchOff() { m_bOn = false; }

  private:
    void Call(bool writable)
    {
        // A retired Handler may still get an event from the current dispatch and must not reach
        // the server with a descriptor that may already be closed.
        if (!m_bOn)
            return;
        m_owner.ForgetRetired();
        if (CViewStreamServer* server = m_owner.m_pServer) {
            if (writable)
                server->OnWritable(m_fd);
            else
                server->OnReadable(m_fd);
        }
    }

    CWxStreamFdWatch& m_owner;
    int m_fd;
    bool m_bOn = true;
};

CWxStreamFdWatch::CWxStreamFdWatch() = default;

CWxStreamFdWatch::~CWxStreamFdWatch()
{
    for (auto& [fd, entry] : m_entries)
        Release(entry);
}

void CWxStreamFdWatch::Watch(int fd, bool forWriting)
{
    // The descriptor never has two sources at once; its old Handler is retired.
    Unwatch(fd);
    Entry entry;
    entry.handler = std::make_unique<Handler>(*this, fd);
    entry.source = wxEventLoopBase::AddSourceForFD(
        fd, entry.handler.get(),
        (forWriting ? wxEVENT_SOURCE_OUTPUT : wxEVENT_SOURCE_INPUT) | wxEVENT_SOURCE_EXCEPTION);
    m_entries.emplace(fd, std::move(entry));
}

void CWxStreamFdWatch::Unwatch(int fd)
{
    const auto found = m_entries.find(fd);
    if (found == m_entries.end())
        return;
    Release(found->second);
    m_entries.erase(found);
}

void CWxStreamFdWatch::Release(Entry& entry)
{
    delete entry.source; // stops the loop watching
    entry.source = nullptr;
    entry.handler->SwitchOff();
    // Kept alive here, not destroyed: the server closing a connection from its callback lands here
    // while that Handler's Call is still running.
    m_retired.push_back(std::move(entry.handler));
}

void CWxStreamFdWatch::ForgetRetired()
{
    // Called at the start of a callback: no earlier callback is still running.
    m_retired.clear();
}
