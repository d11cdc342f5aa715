/*
 * Keeps one CTRIGLANCEDoc for the whole run and reuses it for every file. CreateDocument makes it
 * from the template the first time; after that, File New empties it and other calls open a path in
 * it through OpenDocumentFile and OpenDocumentPath. The framework's history is replaced by a
 * CRecentFileList, and its menu is refreshed after each change once UseRecentFileMenu has named a
 * menu. The manager's own print handlers do nothing and grey their items, while page setup opens
 * the prompts' dialog.
 */
#include "app/CTRIGLANCEDocManager.h"

#include "app/AppStrings.h"
#include "app/CMainFrame.h"
#include "app/CTRIGLANCEDoc.h"
#include "app/DocumentOpen.h"
#include "app/Resource.h"
#include "app/UiPrompts.h"

wxBEGIN_EVENT_TABLE(CTRIGLANCEDocManager, wxDocManager)
    EVT_MENU_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + kRecentFileCount - 1,
                   CTRIGLANCEDocManager::OnRecentFile)
    EVT_MENU(ID_FILE_PRINT, CTRIGLANCEDocManager::OnPrintCommand)
    EVT_MENU(ID_FILE_PRINT_PREVIEW, CTRIGLANCEDocManager::OnPrintCommand)
    EVT_MENU(ID_FILE_PRINT_SETUP, CTRIGLANCEDocManager::OnPrintSetup)
    EVT_UPDATE_UI(ID_FILE_PRINT, CTRIGLANCEDocManager::OnUpdatePrintCommand)
    EVT_UPDATE_UI(ID_FILE_PRINT_PREVIEW, CTRIGLANCEDocManager::OnUpdatePrintCommand)
    EVT_UPDATE_UI(ID_FILE_PRINT_SETUP, CTRIGLANCEDocManager::OnUpdatePrintSetup)
wxEND_EVENT_TABLE()

CTRIGLANCEDocManager::CTRIGLANCEDocManager()
    : wxDocManager(0, true), m_recentFiles(kRecentFileCount)
{
    // The framework then counts one document at most; CreateDocument below never asks for a second
    // once the first exists.
    SetMaxDocsOpen(1);
}

CTRIGLANCEDocManager::~CTRIGLANCEDocManager()
{
    if (m_pMainFrame != nullptr)
        m_pMainFrame->DetachDocManager();
}

CTRIGLANCEDoc* CTRIGLANCEDocManager::GetTriglanceDocument() const
{
    // GetDocuments is not const in wxDocManager, hence the cast; the dynamic_cast gives nullptr
    // for any document of another type.
    const wxList& documents = const_cast<CTRIGLANCEDocManager*>(this)->GetDocuments();
    if (documents.empty())
        return nullptr;
    return dynamic_cast<CTRIGLANCEDoc*>(documents.GetFirst()->GetData());
}

wxDocument* CTRIGLANCEDocManager::CreateDocument(const wxString& path, long flags)
{
    CTRIGLANCEDoc* doc = GetTriglanceDocument();
    if (doc == nullptr) {
        // The first document comes from the template, with its view; later ones reuse it.
        doc = dynamic_cast<CTRIGLANCEDoc*>(wxDocManager::CreateDocument(wxString(), wxDOC_NEW));
        // For File New at start-up, the fresh document is returned empty; otherwise the call goes
        // on to open a path in it, and nullptr means the template made nothing.
        if (doc == nullptr || (flags & wxDOC_NEW))
            return doc;
    } else if (flags & wxDOC_NEW) {
        // A later File New empties the one document, so the view and its window stay in place.
        doc->OnNewDocument();
        return doc;
    }
    wxString chosen = path;
    if (chosen.empty()) {
        // The dialog starts in the folder of the model on show; a cancel returns nullptr and
        // leaves the document untouched.
        chosen = Prompts().ChooseOpenPath(m_pMainFrame, AppStrings::OpenFilter(),
                                          ShownModelFolder(*doc));
        if (chosen.empty())
            return nullptr;
    }
    // Success hands back the same document; a failed open gives nullptr with the model on show
    // kept.
    return OpenDocumentFile(chosen) ? doc : nullptr;
}

bool CTRIGLANCEDocManager::OpenDocumentFile(const wxString& path)
{
    CTRIGLANCEDoc* doc = GetTriglanceDocument();
    return doc != nullptr && OpenDocumentPath(*doc, path);
}

wxString CTRIGLANCEDocManager::MakeNewDocumentName()
{
    return AppStrings::UntitledName();
}

wxString CTRIGLANCEDocManager::MakeFrameTitle(wxDocument* doc)
{
    if (doc == nullptr)
        return AppStrings::AppTitle();
    return doc->GetUserReadableName() + " - " + AppStrings::AppTitle();
}

void CTRIGLANCEDocManager::AddFileToHistory(const wxString& file)
{
    m_recentFiles.Add(file);
    RefreshRecentFileMenu();
}

void CTRIGLANCEDocManager::RemoveFileFromHistory(size_t index)
{
    m_recentFiles.Remove(index);
    RefreshRecentFileMenu();
}

size_t CTRIGLANCEDocManager::GetHistoryFilesCount() const
{
    return m_recentFiles.GetCount();
}

wxString CTRIGLANCEDocManager::GetHistoryFile(size_t index) const
{
    // An index past the end gives an empty name instead of reaching into the list.
    return index < m_recentFiles.GetCount() ? m_recentFiles.Get(index) : wxString();
}

void CTRIGLANCEDocManager::UseRecentFileMenu(wxMenu* menu, size_t position)
{
    m_pRecentMenu = menu;
    m_nRecentPosition = position;
    RefreshRecentFileMenu();
}

void CTRIGLANCEDocManager::LoadRecentFiles(const ProfileStore& store)
{
    m_recentFiles.Load(store);
    RefreshRecentFileMenu();
}

void CTRIGLANCEDocManager::SaveRecentFiles(const ProfileStore& store) const
{
    m_recentFiles.Save(store);
}

void CTRIGLANCEDocManager::RefreshRecentFileMenu()
{
    if (m_pRecentMenu != nullptr)
        m_recentFiles.UpdateMenu(*m_pRecentMenu, m_nRecentPosition);
}

void CTRIGLANCEDocManager::OnRecentFile(wxCommandEvent& event)
{
    // Menu ids run on from ID_FILE_MRU_FILE1, so ID_FILE_MRU_FILE1 + 2 picks entry 2; ids beyond a
    // shorter list are ignored.
    const size_t index = static_cast<size_t>(event.GetId() - ID_FILE_MRU_FILE1);
    if (index >= m_recentFiles.GetCount())
        return;
    // An entry that no longer opens leaves the list, as it would be no use there.
    CTRIGLANCEDoc* doc = GetTriglanceDocument();
    // Only an unreadable file is dropped; a file with no facets or a cancelled load stays in the
    // list.
    if (!OpenDocumentFile(m_recentFiles.Get(index)) && doc != nullptr && doc->WasFileUnreadable())
        RemoveFileFromHistory(index);
}

void CTRIGLANCEDocManager::OnPrintCommand(wxCommandEvent&)
{
    // The view prints; without one there is nothing to print (and the framework's own
    // handlers must not open their dialogs).
}

void CTRIGLANCEDocManager::OnUpdatePrintCommand(wxUpdateUIEvent& event)
{
    // Greyed here, so these items stay off when the manager handles them.
    event.Enable(false);
}

void CTRIGLANCEDocManager::OnPrintSetup(wxCommandEvent&)
{
    // Uses the manager's page setup data, so the choice carries over to later print jobs.
    Prompts().SetUpPrinter(m_pMainFrame, GetPageSetupDialogData());
}

void CTRIGLANCEDocManager::OnUpdatePrintSetup(wxUpdateUIEvent& event)
{
    event.Enable(true);
}
