// The dockable pane "Rendering Parameter": a small toolbar above the property grid, laid out
// again whenever the pane is resized. The grid is filled once from the stored parameters and
// writes every change back at once; the toolbar's buttons act on the active document. The
// main frame owns the pane; the pane owns its toolbar, its grid and the grid's font.
#pragma once

#include "settings/RenderParameters.h"

#include <wx/font.h>
#include <wx/panel.h>

class CMFCPropertyGridCtrl2;
class CPropertiesToolBar;
class wxPGProperty;
class wxSysColourChangedEvent;
class wxUpdateUIEvent;

class CPropertiesWnd : public wxPanel
{
  public:
    // Creates the pane with its grid (filled from the store) and its toolbar.
    CPropertiesWnd(wxWindow* parent, wxWindowID id);
    ~CPropertiesWnd() override;

    // The toolbar across the top at its own height, the grid below it.
    void AdjustLayout();
    // The grid's font: the system's interface font with 14-pixel characters.
    void UpdateGridFont();
    // A width that shows every label, option and description unclipped.
    int GetDefaultWidth() const;
    // The width of the label column that shows every label whole.
    int LabelColumnWidth() const;

    // Focus given to the pane goes to the grid.
    void SetFocus() override;

    CMFCPropertyGridCtrl2* GetPropertyGrid() const { return m_propGrid; }
    CPropertiesToolBar* GetToolBar() const { return m_paneToolBar; }

    wxFont m_gridFont;
    CPropertiesToolBar* m_paneToolBar = nullptr;
    CMFCPropertyGridCtrl2* m_propGrid = nullptr;
    wxPGProperty* m_pAxisProp = nullptr;
    wxPGProperty* m_pAngleProp = nullptr;
    wxPGProperty* m_pScaleProp = nullptr;
    wxPGProperty* m_pMaterialProp = nullptr;
    wxPGProperty* m_pColorProp = nullptr;
    wxPGProperty* m_pTranspProp = nullptr;
    wxPGProperty* m_pBackProp = nullptr;
    wxPGProperty* m_pGradProp = nullptr;
    wxPGProperty* m_pBack2Prop = nullptr;
    wxPGProperty* m_pFloorProp = nullptr;

  private:
    void BuildPropertyTree();
    // The pane member that keeps the property of a parameter.
    wxPGProperty** PropertyMember(ParameterId parameter);

    void OnSize(wxSizeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);
    void OnOpenStlFile(wxCommandEvent& event);
    void OnUpdateOpenStlFile(wxUpdateUIEvent& event);
    // Preview, copy and BMP output: the active document's own commands and update rule.
    void OnDocumentCommand(wxCommandEvent& event);
    void OnUpdateDocumentCommand(wxUpdateUIEvent& event);
};
