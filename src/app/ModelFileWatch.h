// Following the STL file on show: its folder is watched (editors and exporters often write a
// new file and rename it over the old one, or delete and create it again, which a watch on
// the file itself would not survive), and a change of the file calls the reload once its
// size and time have stayed the same for a short moment, so that a file still being written
// is not read half.
#pragma once

#include <wx/event.h>
#include <wx/fswatcher.h>
#include <wx/timer.h>

#include <ctime>
#include <functional>
#include <memory>

class CModelFileWatch : public wxEvtHandler
{
  public:
    // reload returns false when it cannot reload now (a load or a stream under way): the
    // watch asks again after the next checks.
    explicit CModelFileWatch(std::function<bool()> reload);
    ~CModelFileWatch() override;

    // Follows path, as it is now being shown; an empty path follows nothing.
    void Follow(const wxString& path);
    void Stop();
    // The file as it is now is the one on show (taken before a reload reads it).
    void MarkShown();
    const wxString& Path() const { return m_strPath; }

    // Checks between a change and the reload; the file must look the same for kStableChecks.
    static constexpr int kCheckMilliseconds = 100;
    static constexpr int kStableChecks = 3;

  private:
    struct Look {
        bool exists = false;
        long long size = 0;
        timespec modified{};
        unsigned long long inode = 0;
        bool operator==(const Look& other) const;
    };
    Look LookAtFile() const;
    void OnFileSystem(wxFileSystemWatcherEvent& event);
    void OnCheck(wxTimerEvent& event);

    std::function<bool()> m_reload;
    std::unique_ptr<wxFileSystemWatcher> m_pWatcher;
    wxString m_strPath;
    wxTimer m_timer;
    Look m_shown;
    Look m_lastLook;
    int m_nSameLooks = 0;
};
