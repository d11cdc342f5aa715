// Following the STL file on show: its folder is watched (editors and exporters often write a
// new file and rename it over the old one, or delete and create it again, which a watch on
// the file itself would not survive), and the folder's parent too, so that a folder deleted
// and made again is watched again. A change of the file calls the reload once its size and
// time have stayed the same for a short moment, so that a file still being written is not
// read half.
#pragma once

#include <wx/event.h>
#include <wx/fswatcher.h>
#include <wx/timer.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>

class CModelFileWatch : public wxEvtHandler
{
  public:
    // How a file looks from outside; two looks differ when it was written or replaced.
    struct Look {
        bool exists = false;
        long long size = 0;
        timespec modified{};
        unsigned long long inode = 0;
        bool operator==(const Look& other) const;
    };
    // The regular file at path (bytes) as it is now.
    static Look LookAt(const std::string& path);

    // reload returns false when it cannot reload now (a load or a stream under way): the
    // watch asks again after the next checks.
    explicit CModelFileWatch(std::function<bool()> reload);
    ~CModelFileWatch() override;

    // Follows path (an empty path follows nothing). A file that no longer looks as it did when
    // it was last shown (MarkShown) is read again at once: it changed while nothing followed it.
    void Follow(const wxString& path);
    void Stop();
    // path, looking as look (taken before a load read it), is the file now on show.
    void MarkShown(const wxString& path, const Look& look);
    const wxString& Path() const { return m_strPath; }

    // Checks between a change and the reload; the file must look the same for kStableChecks.
    static constexpr int kCheckMilliseconds = 100;
    static constexpr int kStableChecks = 3;

  private:
    Look LookAtFile() const;
    // Watches the file's folder and that folder's parent, afresh.
    void Watch();
    void StartChecks();
    void OnFileSystem(wxFileSystemWatcherEvent& event);
    void OnCheck(wxTimerEvent& event);

    std::function<bool()> m_reload;
    std::unique_ptr<wxFileSystemWatcher> m_pWatcher;
    wxString m_strPath;
    wxString m_strFolder;
    wxTimer m_timer;
    // The file last shown and how it looked then; kept while nothing follows it.
    wxString m_strShownPath;
    Look m_shown;
    Look m_lastLook;
    int m_nSameLooks = 0;
    // The folder came or went: it is watched afresh at the next check.
    bool m_bRewatch = false;
};
