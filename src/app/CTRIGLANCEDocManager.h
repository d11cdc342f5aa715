// The document manager of the single-document viewer: one document, created at start-up and
// reused for every file (opening a file never closes the one on show, so a failed open leaves
// it as it was), the recent-file list, and the commands the framework's manager answers.
#pragma once

#include "app/CRecentFileList.h"

#include <wx/docview.h>

class CMainFrame;
class CTRIGLANCEDoc;
class ProfileStore;

class CTRIGLANCEDocManager : public wxDocManager
{
  public:
    CTRIGLANCEDocManager();
    ~CTRIGLANCEDocManager() override;

    // Path empty: the open dialog asks for one. wxDOC_NEW: the document is emptied (File New).
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
    wxString MakeNewDocumentName() override;
    wxString MakeFrameTitle(wxDocument* doc) override;

    // Opens path (made absolute) in the document; false, with nothing changed, when it cannot
    // be opened.
    bool OpenDocumentFile(const wxString& path);
    CTRIGLANCEDoc* GetTriglanceDocument() const;

    void SetMainFrame(CMainFrame* frame) { m_pMainFrame = frame; }
    CMainFrame* GetMainFrame() const { return m_pMainFrame; }

    // The recent-file list replaces the framework's history.
    void AddFileToHistory(const wxString& file) override;
    void RemoveFileFromHistory(size_t index) override;
    size_t GetHistoryFilesCount() const override;
    wxString GetHistoryFile(size_t index) const override;
    // Shows the list in menu at position, now and after every change.
    void UseRecentFileMenu(wxMenu* menu, size_t position);
    void LoadRecentFiles(const ProfileStore& store);
    void SaveRecentFiles(const ProfileStore& store) const;

  private:
    void OnRecentFile(wxCommandEvent& event);
    void OnPrintCommand(wxCommandEvent& event);
    void OnUpdatePrintCommand(wxUpdateUIEvent& event);
    void OnPrintSetup(wxCommandEvent& event);
    void OnUpdatePrintSetup(wxUpdateUIEvent& event);
    void RefreshRecentFileMenu();

    CMainFrame* m_pMainFrame = nullptr;
    CRecentFileList m_recentFiles;
    wxMenu* m_pRecentMenu = nullptr;
    size_t m_nRecentPosition = 0;

    wxDECLARE_EVENT_TABLE();
};
