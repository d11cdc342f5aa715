// Stands in the parameter pane's place ("Rendering Parameter", docked on the left) until the
// property grid is built. Owned by the main frame.
#pragma once

#include <wx/panel.h>

class ParameterPanePlaceholder : public wxPanel
{
  public:
    explicit ParameterPanePlaceholder(wxWindow* parent);
};
