// The single document: the path of the STL file on show and the redraw-on-change switch. It
// keeps no model: every reload reads the file afresh and hands the reader to the view, which
// rebuilds its scene. It never writes the file it names. The parameter pane reaches it as a
// ParameterDocument.
#pragma once

#include "settings/ParameterDocument.h"

#include <wx/docview.h>

class CTRIGLANCEView;

class CTRIGLANCEDoc : public wxDocument, public ParameterDocument
{
  public:
    CTRIGLANCEDoc() = default;

    bool OnNewDocument() override;
    // Checks that path can be read (telling the user why not, and changing nothing, when it
    // cannot), then shows it; true whatever the reload found.
    bool OnOpenDocument(const wxString& path) override;

    // Nothing is ever saved: the STL file stays as it is.
    bool Save() override { return true; }
    bool SaveAs() override { return true; }
    bool OnSaveDocument(const wxString&) override { return true; }
    bool IsModified() const override { return false; }
    void Modify(bool) override {}

    CTRIGLANCEView* GetRenderView() const;
    // Reads m_strFilePath again and rebuilds and draws the view's scene.
    void ReloadModel() override;
    bool IsAutoRedraw() const override { return m_bAutoRedraw != 0; }
    // True when the render commands may run: a file is open and the view is not busy.
    bool CanRender() const;

    wxString m_strFilePath;
    int m_bAutoRedraw = 1;

  private:
    void OnPreview(wxCommandEvent& event);
    void OnBmpOutput(wxCommandEvent& event);
    void OnEditCopy(wxCommandEvent& event);
    void OnRedrawOnChange(wxCommandEvent& event);
    void OnUpdateRenderCommand(wxUpdateUIEvent& event);
    void OnUpdateRedrawOnChange(wxUpdateUIEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CTRIGLANCEDoc);
    wxDECLARE_EVENT_TABLE();
};
