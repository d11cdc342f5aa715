#include "app/CTRIGLANCEApp.h"

#include "app/AppStrings.h"
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CTRIGLANCEDoc.h"
#include "app/CTRIGLANCEDocManager.h"
#include "app/CTRIGLANCEView.h"
#include "app/FilePathText.h"
#include "app/Resource.h"
#include "app/UiPrompts.h"
#include "app/cli/ViewerArguments.h"
#include "app/desktop/DesktopRegistration.h"
#include "platform/ProfileStore.h"
#include "settings/RenderSettings.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <cstdio>

wxIMPLEMENT_APP_NO_MAIN(CTRIGLANCEApp);

wxBEGIN_EVENT_TABLE(CTRIGLANCEApp, wxApp)
    EVT_MENU(ID_APP_ABOUT, CTRIGLANCEApp::OnAppAbout)
wxEND_EVENT_TABLE()

CTRIGLANCEApp::CTRIGLANCEApp()
{
    SetAppName("Triglance");
    SetAppDisplayName(AppStrings::AppTitle());
    SetVendorName("Orvane");
}

bool CTRIGLANCEApp::OnInit()
{
    return InitInstance(m_args);
}

int CTRIGLANCEApp::OnExit()
{
    ExitInstance();
    return wxApp::OnExit();
}

bool CTRIGLANCEApp::InitInstance(const std::vector<std::string>& args)
{
    m_pDocManager = new CTRIGLANCEDocManager;
    new wxDocTemplate(m_pDocManager, AppStrings::OpenFilter().BeforeFirst('|'), "*.stl", "", "stl",
                      "TRIGLANCE.Document", "TRIGLANCE.View", CLASSINFO(CTRIGLANCEDoc),
                      CLASSINFO(CTRIGLANCEView));

    auto* frame = new CMainFrame(m_pDocManager);
    SetTopWindow(frame);
    // The document (and with it the view's window) exists from the start and is reused.
    if (m_pDocManager->CreateDocument(wxString(), wxDOC_NEW) == nullptr) {
        frame->Destroy();
        return false;
    }
    const ProfileStore store;
    frame->RestoreWorkspace(store);
    // Every change would be dropped without a word: said once, here.
    Failure unwritable;
    if (!store.CanWrite(&unwritable))
        std::fprintf(stderr, "triglance: warning: %s; settings changed now are not kept\n",
                     unwritable.Message().c_str());
    // Shown before the command-line file is waited for: the window comes up while the
    // worker still reads the model.
    frame->Show(true);

    // A file that cannot be shown has been reported; the window stays, empty, as after File
    // New. The exit status is for the headless commands.
    const ViewerArguments parsed = ParseViewerArguments(args);
    if (!parsed.file.empty())
        m_pDocManager->OpenDocumentFile(FilePathText::FromBytes(parsed.file));

    const std::string directory = GetExeDirectory().utf8_string();
    // Every write replaces the whole store; the same value need not be written again.
    if (!directory.empty() && store.GetProfileString(SETTINGS_SECTION_ETC, "PATH", "") != directory)
        store.WriteProfileString(SETTINGS_SECTION_ETC, "PATH", directory);

    // The user's desktop entry for STL files names this program; refreshed once the window is
    // up, so that a desktop database update never holds back the first picture.
    CallAfter([] { RefreshDesktopRegistration(); });
    return true;
}

void CTRIGLANCEApp::ExitInstance()
{
    delete m_pDocManager;
    m_pDocManager = nullptr;
}

CMainFrame* CTRIGLANCEApp::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

wxString CTRIGLANCEApp::GetExeDirectory()
{
    const wxString executable = wxStandardPaths::Get().GetExecutablePath();
    if (executable.empty())
        return {};
    return wxFileName(executable).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

void CTRIGLANCEApp::OnAppAbout(wxCommandEvent&)
{
    CAboutDlg dialog(GetTopWindow());
    Prompts().ShowModal(dialog);
}
