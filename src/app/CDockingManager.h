// The main frame's docking manager: wxAuiManager with a way back from floating. A double-click
// on a floating pane's caption docks the pane where it was docked before. The frame owns the
// manager; the floating frames it makes are the toolkit's.
#pragma once

#include <wx/aui/framemanager.h>

class CDockingManager : public wxAuiManager
{
  public:
    // Docks a floating pane where it was docked before; false when it is not floating.
    bool DockAgain(wxWindow* window);

  protected:
    wxAuiFloatingFrame* CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) override;
};
