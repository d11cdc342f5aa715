// The main window: the menu bar, the view's window in the middle and the parameter pane docked
// on the left through wxAuiManager. No toolbar, no status bar. It refuses commands that their
// update rule disables, whichever way they come (menu, key or context menu). Its keys can be
// customized (CCustomizeDlg) and are kept in the store with the workspace.
#pragma once

#include "app/CDockingManager.h"
#include "app/KeyBindings.h"
#include "app/MainMenu.h"

#include <wx/docview.h>

#include <functional>
#include <string>

class ProfileStore;
class WxGLCanvasPort;

class CMainFrame : public wxDocParentFrame
{
  public:
    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    // Makes the view's window, the centre of the frame; the frame owns it.
    WxGLCanvasPort* CreateViewWindow();

    wxAuiManager& GetDockingManager() { return m_mgr; }
    wxWindow* GetParameterPane() const { return m_wndProperties; }
    bool IsParameterPaneShown();
    // A pane closed while it floated comes back docked.
    void ShowParameterPane(bool show);
    // The keys of the frame: the program's own and those assigned in the customization.
    const CKeyBindings& GetKeyBindings() const { return m_keys; }

    // Asks the update rule of a command; true when it enables it (or has no rule).
    bool IsCommandEnabled(int id);

    // The document manager is going away: the frame must not use it any more.
    void DetachDocManager() { m_docManager = nullptr; }

    // While handler is set (a load under way), a close asked of the frame calls it instead of
    // closing, also while a progress dialog keeps the frame disabled (the toolkit itself drops
    // the close of a disabled window then). Whoever set it closes the frame when done.
    void SetCloseDeferral(std::function<void()> handler) { m_closeDeferral = std::move(handler); }
    // A window manager's close arrived while the frame was disabled.
    void OnCloseWhileDisabled();

    // Window placement, pane layout and the recent files, from and into the store.
    void RestoreWorkspace(const ProfileStore& store);
    void SaveWorkspace(const ProfileStore& store);

  protected:
    bool TryBefore(wxEvent& event) override;

  private:
    void CreateDockingWindows();
    // The stored layout, when the view and the pane both stay in sight under it.
    void RestorePaneLayout(const std::string& layout);
    bool LayoutShowsViewAndPane();
    void OnClose(wxCloseEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnAppExit(wxCommandEvent& event);
    void OnToggleParameterPane(wxCommandEvent& event);
    void OnUpdateParameterPane(wxUpdateUIEvent& event);
    void OnNextPane(wxCommandEvent& event);
    void OnViewCustomize(wxCommandEvent& event);
    void ApplyKeyBindings();

    CDockingManager m_mgr;
    MainMenuParts m_menu;
    wxWindow* m_wndProperties = nullptr;
    WxGLCanvasPort* m_pViewWindow = nullptr;
    CKeyBindings m_keys;
    std::function<void()> m_closeDeferral;

    wxDECLARE_EVENT_TABLE();
};
