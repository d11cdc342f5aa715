// The single document: the path of the STL file on show, the model read from it, what was
// worked out about the model (its figures and edges, which come a little after its first
// picture) and the redraw-on-change switch. Every reload reads the file afresh; the model read
// replaces the one held, and the views are told (UpdateAllViews with a CModelChange) and
// rebuild their scenes from it. A new colour, material or background is drawn from the model
// held. It never writes the file it names. The parameter pane reaches it as a
// ParameterDocument and a ModelInfoSource.
#pragma once

#include "app/LoadedModel.h"
#include "app/ModelFileWatch.h"
#include "app/ModelFindings.h"
#include "app/pane/ModelInfoSource.h"
#include "platform/sys/Failure.h"
#include "settings/ParameterDocument.h"

#include <wx/docview.h>

#include <memory>
#include <string>

class CTRIGLANCEView;

// What the document tells its views when its model was replaced or is to be drawn with new
// parameters (the views rebuild their scenes from it; with keepView they keep the turn, zoom
// and pan the person gave them, unless the parameters orient the model anew), when a big
// file's coarse picture may stand in for the model being read, when that picture goes again
// because the read was cancelled, and when the model's figures and edges have been worked out
// (GetFindings).
class CModelChange : public wxObject
{
  public:
    enum class Kind { model, preview, previewWithdrawn, examined };
    CModelChange(Kind kind, bool keepView, std::shared_ptr<const LoadedModel> preview = {})
        : kind(kind), keepView(keepView), preview(std::move(preview))
    {
    }
    const Kind kind;
    const bool keepView;
    const std::shared_ptr<const LoadedModel> preview;
};

class CTRIGLANCEDoc : public wxDocument, public ParameterDocument, public ModelInfoSource
{
  public:
    CTRIGLANCEDoc();

    bool OnNewDocument() override;
    // Reads path (FilePathText form) and shows its model. False, with the path, the title and
    // the picture as they were, when the file cannot be read or holds no facets (the person is
    // told the file and the reason) or when the person cancelled a long load.
    bool OnOpenDocument(const wxString& path) override;

    // Nothing is ever saved: the STL file stays as it is.
    bool Save() override { return true; }
    bool SaveAs() override { return true; }
    bool OnSaveDocument(const wxString&) override { return true; }
    bool IsModified() const override { return false; }
    void Modify(bool) override {}

    CTRIGLANCEView* GetRenderView() const;
    // The model on show, nullptr before the first.
    const std::shared_ptr<const LoadedModel>& GetModel() const { return m_model; }
    // What was worked out about the model on show; nullptr until it is.
    const std::shared_ptr<const ModelFindings>& GetFindings() const { return m_findings; }
    ModelInfo GetModelInfo() const override;
    // Reads m_strFilePath again and rebuilds and draws the view's scene; keepView keeps the
    // turn, zoom and pan on show unless the parameters orient the model anew. A file that
    // cannot be read or holds no facets leaves the model on show, and the person is told why
    // unless quiet. False when the person cancelled a long load (the picture stays as it was).
    bool ReloadModel(bool keepView, bool quiet = false);
    // The preview command, and the parameter grid after what orients the view.
    void ReloadModel() override { ReloadModel(true); }
    // The parameter grid after what only colours the picture: the model held, drawn again.
    void RedrawModel() override;
    bool IsAutoRedraw() const override { return m_bAutoRedraw; }
    // True when the render commands may run: a file is open and the view is not busy.
    bool CanRender() const;

    // True when the last open failed because the file could not be opened or read.
    bool WasFileUnreadable() const { return m_bFileUnreadable; }
    // True while a file is being read.
    bool IsLoading() const { return m_bLoading; }
    // Whether the file on show is followed on disk (kept in the store).
    bool IsAutoReloadOn() const;

    wxString m_strFilePath;
    bool m_bAutoRedraw = true;

  private:
    // What reading a file into the view came to.
    struct Load {
        enum class Outcome { shown, cancelled, unreadable, noFacets, noScene };
        Outcome outcome = Outcome::shown;
        Failure failure;
        // Told once the model is shown (LoadModelLikeDocument's note).
        std::string note;
    };
    // Reads path and, when it holds facets, makes it the model on show and has the views draw
    // it; says nothing.
    Load LoadModel(const wxString& path, bool keepView);
    // The message box telling why path was not shown (or what was odd about it).
    void Tell(const wxString& path, const Load& load);
    // Takes what the examiner worked out for model (null: it could not).
    void OnExamined(std::shared_ptr<const LoadedModel> model,
                    std::shared_ptr<const ModelFindings> findings);

    void OnPreview(wxCommandEvent& event);
    void OnBmpOutput(wxCommandEvent& event);
    void OnEditCopy(wxCommandEvent& event);
    void OnRedrawOnChange(wxCommandEvent& event);
    void OnUpdateRenderCommand(wxUpdateUIEvent& event);
    void OnUpdateRedrawOnChange(wxUpdateUIEvent& event);
    void OnAutoReload(wxCommandEvent& event);
    void OnUpdateAutoReload(wxUpdateUIEvent& event);
    void OnStepFile(wxCommandEvent& event);
    void OnUpdateStepFile(wxUpdateUIEvent& event);
    // Follows m_strFilePath on disk when the switch is on, else nothing.
    void FollowFile();
    // False when the reload has to wait (a load or a stream under way).
    bool OnFileChangedOnDisk();

    std::shared_ptr<const LoadedModel> m_model;
    std::shared_ptr<const ModelFindings> m_findings;
    // The model on show could not be worked out.
    bool m_bFindingsFailed = false;
    // Tells this document, on its own thread, what it worked out.
    ModelExaminer m_examiner{[this](auto model, auto findings) {
        CallAfter([this, model, findings] { OnExamined(model, findings); });
    }};
    CModelFileWatch m_fileWatch;
    bool m_bLoading = false;
    bool m_bFileUnreadable = false;
    // Where Page Down and Page Up step from: the file on show, or the file a step could not
    // show, so that the next step goes past it.
    wxString m_strStepFrom;

    wxDECLARE_DYNAMIC_CLASS(CTRIGLANCEDoc);
    wxDECLARE_EVENT_TABLE();
};
