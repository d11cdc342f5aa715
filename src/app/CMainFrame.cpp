#include "app/CMainFrame.h"

#include "app/AppIcons.h"
#include "app/AppStrings.h"
#include "app/CCustomizeDlg.h"
#include "app/CTRIGLANCEDocManager.h"
#include "app/FilePathText.h"
#include "app/Resource.h"
#include "app/UiPrompts.h"
#include "app/WindowPlacement.h"
#include "app/WxGLCanvasPort.h"
#include "app/pane/CPropertiesWnd.h"
#include "platform/ProfileStore.h"

#include <wx/display.h>
#include <wx/menu.h>

#include <vector>

namespace
{

const char kPaneName[] = "Properties";
const char kViewName[] = "View";
constexpr int kPaneMinimum = 100;
// Less than this of the view or of the pane is as good as hidden.
constexpr int kLeastShown = 50;
constexpr double kDockShare = 0.5;

// A GdkEvent begins with its type; 0 is GDK_DELETE, a window manager's close.
constexpr int kGdkDelete = 0;

} // namespace

extern "C" {
// GTK emits "event" for every event of a window before the event's own signal. The toolkit's
// "delete-event" handler drops a close while the frame is disabled (a progress dialog is up),
// so the close is seen here; the toolkit then goes on as usual.
static int OnFrameToolkitEvent(GtkWidget*, const void* event, CMainFrame* frame)
{
    if (*static_cast<const int*>(event) == kGdkDelete)
        frame->OnCloseWhileDisabled();
    return 0;
}
}

wxBEGIN_EVENT_TABLE(CMainFrame, wxDocParentFrame)
    EVT_CLOSE(CMainFrame::OnClose)
    EVT_DROP_FILES(CMainFrame::OnDropFiles)
    EVT_MENU(ID_VIEW_PROPERTIESWND, CMainFrame::OnToggleParameterPane)
    EVT_UPDATE_UI(ID_VIEW_PROPERTIESWND, CMainFrame::OnUpdateParameterPane)
    EVT_MENU(ID_APP_EXIT, CMainFrame::OnAppExit)
    EVT_MENU(ID_NEXT_PANE, CMainFrame::OnNextPane)
    EVT_MENU(ID_PREV_PANE, CMainFrame::OnNextPane)
    EVT_MENU(ID_VIEW_CUSTOMIZE, CMainFrame::OnViewCustomize)
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame(wxDocManager* manager)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, AppStrings::AppTitle(), wxDefaultPosition,
                       wxSize(kDefaultFrameWidth, kDefaultFrameHeight))
{
    if (auto* triglance = dynamic_cast<CTRIGLANCEDocManager*>(manager))
        triglance->SetMainFrame(this);
    SetIcon(AppIcon());
    m_mgr.SetManagedWindow(this);
    m_menu = CreateMainMenu();
    SetMenuBar(m_menu.menuBar);
    if (auto* triglance = dynamic_cast<CTRIGLANCEDocManager*>(manager))
        triglance->UseRecentFileMenu(m_menu.fileMenu, m_menu.recentFilesPosition);
    ApplyKeyBindings();
    CreateDockingWindows();
    DragAcceptFiles(true);
    GTKConnectWidget("event", reinterpret_cast<wxGTKCallback>(OnFrameToolkitEvent));
}

CMainFrame::~CMainFrame()
{
    if (auto* triglance = dynamic_cast<CTRIGLANCEDocManager*>(GetDocumentManager())) {
        triglance->UseRecentFileMenu(nullptr, 0);
        triglance->SetMainFrame(nullptr);
    }
    m_mgr.UnInit();
}

void CMainFrame::CreateDockingWindows()
{
    auto* pane = new CPropertiesWnd(this, ID_VIEW_PROPERTIESWND);
    m_wndProperties = pane;
    // As wide as its labels and values need, so that nothing in it is cut at first.
    const int width = pane->GetDefaultWidth();
    // The manager would hold a docked pane to 30 % of the frame, narrower than that.
    m_mgr.SetDockSizeConstraint(kDockShare, kDockShare);
    m_mgr.AddPane(m_wndProperties, wxAuiPaneInfo()
                                       .Name(kPaneName)
                                       .Caption(AppStrings::PaneCaption())
                                       .Icon(PaneIcon())
                                       .Left()
                                       .Layer(1)
                                       .BestSize(width, width)
                                       .MinSize(kPaneMinimum, kPaneMinimum)
                                       .CloseButton(true)
                                       .Floatable(true));
    m_mgr.Update();
}

WxGLCanvasPort* CMainFrame::CreateViewWindow()
{
    if (m_pViewWindow == nullptr) {
        m_pViewWindow = new WxGLCanvasPort(this);
        m_mgr.AddPane(m_pViewWindow, wxAuiPaneInfo().Name(kViewName).CenterPane());
        m_mgr.Update();
    }
    return m_pViewWindow;
}

bool CMainFrame::IsParameterPaneShown()
{
    return m_mgr.GetPane(kPaneName).IsShown();
}

void CMainFrame::ShowParameterPane(bool show)
{
    wxAuiPaneInfo& pane = m_mgr.GetPane(kPaneName);
    // Closed while it floated, perhaps out of reach: it comes back where it is found.
    if (show && !pane.IsShown() && pane.IsFloating())
        pane.Dock();
    pane.Show(show);
    m_mgr.Update();
}

void CMainFrame::ApplyKeyBindings()
{
    SetAcceleratorTable(m_keys.Table());
    // Each menu item shows the key that runs it, an assigned one as the program's own.
    wxMenuBar* bar = GetMenuBar();
    for (int command : CKeyBindings::AssignableCommands()) {
        wxMenuItem* item = bar != nullptr ? bar->FindItem(command) : nullptr;
        if (item == nullptr)
            continue;
        const wxAcceleratorEntry key = m_keys.ShownKeyOf(command);
        wxString label = item->GetItemLabel().BeforeFirst('\t');
        if (key.GetKeyCode() != 0)
            label += "\t" + CKeyBindings::MenuText(key);
        if (label != item->GetItemLabel())
            item->SetItemLabel(label);
    }
}

bool CMainFrame::IsCommandEnabled(int id)
{
    wxUpdateUIEvent query(id);
    query.SetEventObject(this);
    ProcessWindowEvent(query);
    return !query.GetSetEnabled() || query.GetEnabled();
}

bool CMainFrame::TryBefore(wxEvent& event)
{
    // A key reaches its command without the menu's check: ask the update rule here.
    if (event.GetEventType() == wxEVT_MENU && !IsCommandEnabled(event.GetId()))
        return true;
    return wxDocParentFrame::TryBefore(event);
}

void CMainFrame::RestoreWorkspace(const ProfileStore& store)
{
    ApplyWindowPlacement(*this, LoadWindowPlacement(store));
    RestorePaneLayout(LoadPaneLayout(store));
    if (auto* manager = dynamic_cast<CTRIGLANCEDocManager*>(GetDocumentManager()))
        manager->LoadRecentFiles(store);
    m_keys.Load(store);
    ApplyKeyBindings();
}

void CMainFrame::RestorePaneLayout(const std::string& layout)
{
    if (layout.empty())
        return;
    const wxString defaults = m_mgr.SavePerspective();
    m_mgr.LoadPerspective(wxString::FromUTF8(layout), false);
    // The caption is ours, not the stored one.
    m_mgr.GetPane(kPaneName).Caption(AppStrings::PaneCaption());
    m_mgr.Update();
    if (!LayoutShowsViewAndPane())
        m_mgr.LoadPerspective(defaults, true);
}

bool CMainFrame::LayoutShowsViewAndPane()
{
    const auto shown = [](const wxRect& rect) {
        return rect.width >= kLeastShown && rect.height >= kLeastShown;
    };
    if (m_pViewWindow != nullptr && !shown(m_pViewWindow->GetRect()))
        return false;
    const wxAuiPaneInfo& pane = m_mgr.GetPane(kPaneName);
    if (!pane.IsShown())
        return true;
    if (!pane.IsFloating())
        return shown(m_wndProperties->GetRect());
    const wxRect floating = pane.frame != nullptr ? pane.frame->GetRect()
                                                  : wxRect(pane.floating_pos, pane.floating_size);
    return shown(floating) &&
           wxDisplay::GetFromPoint(floating.GetTopLeft() +
                                   wxPoint(kLeastShown / 2, kLeastShown / 2)) != wxNOT_FOUND;
}

void CMainFrame::SaveWorkspace(const ProfileStore& store)
{
    SaveWindowPlacement(store, CurrentWindowPlacement(*this));
    SavePaneLayout(store, m_mgr.SavePerspective().utf8_string());
    if (auto* manager = dynamic_cast<CTRIGLANCEDocManager*>(GetDocumentManager()))
        manager->SaveRecentFiles(store);
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    if (m_closeDeferral && event.CanVeto()) {
        event.Veto();
        m_closeDeferral();
        return;
    }
    SaveWorkspace(ProfileStore());
    event.Skip();
}

void CMainFrame::OnCloseWhileDisabled()
{
    if (m_closeDeferral && !IsEnabled())
        m_closeDeferral();
}

void CMainFrame::OnDropFiles(wxDropFilesEvent& event)
{
    auto* manager = dynamic_cast<CTRIGLANCEDocManager*>(GetDocumentManager());
    if (manager == nullptr)
        return;
    // Each file is opened in turn; the last one that opens stays on show.
    const wxString* files = event.GetFiles();
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
        manager->OpenDocumentFile(FilePathText::FromToolkit(files[i]));
}

void CMainFrame::OnAppExit(wxCommandEvent&)
{
    Close();
}

void CMainFrame::OnToggleParameterPane(wxCommandEvent&)
{
    ShowParameterPane(!IsParameterPaneShown());
}

void CMainFrame::OnViewCustomize(wxCommandEvent&)
{
    CCustomizeDlg::Hooks hooks;
    hooks.isPaneShown = [this] { return IsParameterPaneShown(); };
    hooks.showPane = [this](bool show) { ShowParameterPane(show); };
    // Every change is stored at once, as the pane stores its values.
    hooks.keysChanged = [this] {
        ApplyKeyBindings();
        m_keys.Save(ProfileStore());
    };
    CCustomizeDlg dialog(this, m_keys, CCustomizeDlg::MenuCommands(*GetMenuBar()), hooks);
    Prompts().ShowModal(dialog);
}

void CMainFrame::OnUpdateParameterPane(wxUpdateUIEvent& event)
{
    event.Check(IsParameterPaneShown());
}

void CMainFrame::OnNextPane(wxCommandEvent& event)
{
    // Focus moves between the shown panes in docking order; both directions pass the same
    // two panes here.
    std::vector<wxWindow*> panes;
    wxAuiPaneInfoArray& all = m_mgr.GetAllPanes();
    for (size_t i = 0; i < all.GetCount(); ++i) {
        if (all[i].IsShown() && all[i].window != nullptr)
            panes.push_back(all[i].window);
    }
    if (panes.empty())
        return;
    wxWindow* focus = wxWindow::FindFocus();
    size_t current = panes.size() - 1;
    for (size_t i = 0; i < panes.size(); ++i) {
        if (focus != nullptr && (focus == panes[i] || panes[i]->IsDescendant(focus)))
            current = i;
    }
    const size_t step = event.GetId() == ID_NEXT_PANE ? 1 : panes.size() - 1;
    panes[(current + step) % panes.size()]->SetFocus();
}
