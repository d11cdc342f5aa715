// The application: sets up the document manager and its single-document template, the main
// frame and the first document, publishes the program's directory in the store, and saves the
// workspace when the frame closes. InitInstance and ExitInstance may run more than once in one
// process (the tests start and end the viewer repeatedly).
#pragma once

#include <wx/app.h>

#include <string>
#include <vector>

class CMainFrame;
class CTRIGLANCEDocManager;

class CTRIGLANCEApp : public wxApp
{
  public:
    CTRIGLANCEApp();

    bool OnInit() override;
    int OnExit() override;

    // The command line's arguments as the program was given them (bytes, without the
    // program's name), for OnInit; the toolkit's own copy has lost names that are not UTF-8.
    void SetArguments(std::vector<std::string> args) { m_args = std::move(args); }
    // The start-up sequence with those arguments; false when the program should end at once.
    // A file that cannot be opened is reported, and the window stays, empty.
    bool InitInstance(const std::vector<std::string>& args);
    // Deletes the document manager (and with it the document and view). The frame must have
    // been closed before.
    void ExitInstance();

    CTRIGLANCEDocManager* GetDocManager() const { return m_pDocManager; }
    CMainFrame* GetMainFrame() const;

    // The directory of the running program, ending in "/"; empty when it cannot be found.
    static wxString GetExeDirectory();

    bool m_bHiColorIcons = true;

  private:
    void OnAppAbout(wxCommandEvent& event);

    CTRIGLANCEDocManager* m_pDocManager = nullptr;
    std::vector<std::string> m_args;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CTRIGLANCEApp);
