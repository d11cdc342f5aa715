#include "app/ModelFileWatch.h"

#include "app/FilePathText.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/filename.h>

#include <optional>
#include <sys/stat.h>

namespace
{

constexpr int kEvents = wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME |
                        wxFSW_EVENT_MODIFY | wxFSW_EVENT_ATTRIB;

bool SameFile(const wxFileName& a, const wxString& b)
{
    return a.IsOk() && a.GetFullPath() == b;
}

} // namespace

bool CModelFileWatch::Look::operator==(const Look& other) const
{
    return exists == other.exists && size == other.size && inode == other.inode &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

CModelFileWatch::Look CModelFileWatch::LookAt(const std::string& path)
{
    Look look;
    struct stat status;
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return look;
    look.exists = true;
    look.size = static_cast<long long>(status.st_size);
    look.modified = status.st_mtim;
    look.inode = static_cast<unsigned long long>(status.st_ino);
    return look;
}

CModelFileWatch::CModelFileWatch(std::function<bool()> reload)
    : m_reload(std::move(reload)), m_timer(this)
{
    Bind(wxEVT_TIMER, &CModelFileWatch::OnCheck, this);
    Bind(wxEVT_FSWATCHER, &CModelFileWatch::OnFileSystem, this);
}

CModelFileWatch::~CModelFileWatch()
{
    Stop();
}

void CModelFileWatch::Follow(const wxString& path)
{
    if (path == m_strPath && m_pWatcher)
        return;
    Stop();
    if (path.empty())
        return;
    m_strPath = path;
    m_strFolder = wxFileName(path).GetPath();
    if (path != m_strShownPath)
        MarkShown(path, LookAtFile());
    Watch();
    StartChecks();
}

void CModelFileWatch::Watch()
{
    m_pWatcher.reset();
    // The toolkit's watcher joins the running event loop; before the first loop runs (the file
    // named on the command line) a loop is made the active one while it joins.
    std::unique_ptr<wxEventLoopBase> loop;
    std::optional<wxEventLoopActivator> activate;
    if (wxEventLoopBase::GetActive() == nullptr && wxTheApp != nullptr) {
        loop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        activate.emplace(loop.get());
    }
    m_pWatcher = std::make_unique<wxFileSystemWatcher>();
    m_pWatcher->SetOwner(this);
    const wxFileName folder = wxFileName::DirName(m_strFolder);
    // Either may be missing for now; the parent sees the folder come back.
    m_pWatcher->Add(folder, kEvents);
    if (folder.GetDirCount() > 0) {
        wxFileName parent = folder;
        parent.RemoveLastDir();
        m_pWatcher->Add(parent, kEvents);
    }
}

void CModelFileWatch::Stop()
{
    m_timer.Stop();
    m_pWatcher.reset();
    m_strPath.clear();
    m_strFolder.clear();
    m_nSameLooks = 0;
    m_bRewatch = false;
}

void CModelFileWatch::MarkShown(const wxString& path, const Look& look)
{
    m_strShownPath = path;
    m_shown = look;
}

CModelFileWatch::Look CModelFileWatch::LookAtFile() const
{
    return LookAt(FilePathText::ToBytes(m_strPath));
}

void CModelFileWatch::StartChecks()
{
    m_nSameLooks = 0;
    m_lastLook = LookAtFile();
    if (!m_timer.IsRunning())
        m_timer.Start(kCheckMilliseconds);
}

void CModelFileWatch::OnFileSystem(wxFileSystemWatcherEvent& event)
{
    if (m_strPath.empty())
        return;
    if (SameFile(event.GetPath(), m_strFolder) || SameFile(event.GetNewPath(), m_strFolder)) {
        m_bRewatch = true;
        StartChecks();
        return;
    }
    // A rename onto the file names it as the new path; anything else names it as the path.
    if (!SameFile(event.GetPath(), m_strPath) && !SameFile(event.GetNewPath(), m_strPath))
        return;
    StartChecks();
}

void CModelFileWatch::OnCheck(wxTimerEvent&)
{
    if (m_bRewatch) {
        // Not from inside the watcher's own event: it is replaced here.
        m_bRewatch = false;
        Watch();
    }
    const Look look = LookAtFile();
    m_nSameLooks = look == m_lastLook ? m_nSameLooks + 1 : 0;
    m_lastLook = look;
    // A file gone (for now) waits for the watcher to see it again.
    if (!look.exists) {
        m_timer.Stop();
        return;
    }
    if (m_nSameLooks < kStableChecks)
        return;
    m_nSameLooks = 0;
    if (look == m_shown || m_reload())
        m_timer.Stop();
}
