#include "app/CTRIGLANCEDoc.h"

#include "app/AppStrings.h"
#include "app/CTRIGLANCEDocManager.h"
#include "app/CTRIGLANCEView.h"
#include "app/ClipboardImage.h"
#include "app/FilePathText.h"
#include "app/FolderNeighbours.h"
#include "app/ModelLoadProgress.h"
#include "app/ModelPrefetch.h"
#include "app/Resource.h"
#include "app/UiPrompts.h"
#include "platform/ProfileStore.h"
#include "render/COPGLImageData.h"
#include "render/PngWriter.h"
#include "settings/RenderSettings.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

wxIMPLEMENT_DYNAMIC_CLASS(CTRIGLANCEDoc, wxDocument);

namespace
{

// Under the store's "ETC" section, 1 (the default) or 0.
constexpr const char* kAutoReloadEntry = "AUTORELOAD";

} // namespace

wxBEGIN_EVENT_TABLE(CTRIGLANCEDoc, wxDocument)
    EVT_MENU(ID_VIEW_PREVIEW, CTRIGLANCEDoc::OnPreview)
    EVT_MENU(ID_VIEW_BMP_OUTPUT, CTRIGLANCEDoc::OnBmpOutput)
    EVT_MENU(ID_EDIT_COPY, CTRIGLANCEDoc::OnEditCopy)
    EVT_MENU(ID_VIEW_REDRAW_ON_CHANGE, CTRIGLANCEDoc::OnRedrawOnChange)
    EVT_UPDATE_UI(ID_VIEW_PREVIEW, CTRIGLANCEDoc::OnUpdateRenderCommand)
    EVT_UPDATE_UI(ID_VIEW_BMP_OUTPUT, CTRIGLANCEDoc::OnUpdateRenderCommand)
    EVT_UPDATE_UI(ID_EDIT_COPY, CTRIGLANCEDoc::OnUpdateRenderCommand)
    EVT_UPDATE_UI(ID_VIEW_REDRAW_ON_CHANGE, CTRIGLANCEDoc::OnUpdateRedrawOnChange)
    EVT_MENU(ID_VIEW_AUTO_RELOAD, CTRIGLANCEDoc::OnAutoReload)
    EVT_UPDATE_UI(ID_VIEW_AUTO_RELOAD, CTRIGLANCEDoc::OnUpdateAutoReload)
    EVT_MENU(ID_FILE_NEXT, CTRIGLANCEDoc::OnStepFile)
    EVT_MENU(ID_FILE_PREV, CTRIGLANCEDoc::OnStepFile)
    EVT_UPDATE_UI(ID_FILE_NEXT, CTRIGLANCEDoc::OnUpdateStepFile)
    EVT_UPDATE_UI(ID_FILE_PREV, CTRIGLANCEDoc::OnUpdateStepFile)
wxEND_EVENT_TABLE()

CTRIGLANCEDoc::CTRIGLANCEDoc() : m_fileWatch([this] { return OnFileChangedOnDisk(); }) {}

bool CTRIGLANCEDoc::OnNewDocument()
{
    if (!wxDocument::OnNewDocument())
        return false;
    // The scene on show stays until the next reload; the render commands go grey.
    m_strFilePath.clear();
    m_strStepFrom.clear();
    m_fileWatch.Stop();
    return true;
}

bool CTRIGLANCEDoc::OnOpenDocument(const wxString& path)
{
    m_bFileUnreadable = false;
    // Not inside a load that repaints the window meanwhile (a drop on it, say).
    if (m_bLoading)
        return false;
    const Load load = LoadModel(path, false);
    switch (load.outcome) {
    case Load::Outcome::shown:
        break;
    case Load::Outcome::cancelled:
        // A cancelled load leaves everything as it was, and says nothing.
        return false;
    default:
        m_bFileUnreadable = load.outcome == Load::Outcome::unreadable;
        Tell(path, load);
        return false;
    }
    m_strFilePath = path;
    m_strStepFrom = path;
    FollowFile();
    // Once per open, after the model is on show: reloads do not say it again.
    if (!load.note.empty())
        Tell(path, load);
    return true;
}

CTRIGLANCEView* CTRIGLANCEDoc::GetRenderView() const
{
    for (wxView* view : GetViewsVector()) {
        if (auto* render = dynamic_cast<CTRIGLANCEView*>(view))
            return render;
    }
    return nullptr;
}

CTRIGLANCEDoc::Load CTRIGLANCEDoc::LoadModel(const wxString& path, bool keepView)
{
    Load load;
    CTRIGLANCEView* view = GetRenderView();
    if (view == nullptr)
        return load;
    const std::string bytes = FilePathText::ToBytes(path);
    // Taken before the read: a change while it reads is read again afterwards.
    const CModelFileWatch::Look look = CModelFileWatch::LookAt(bytes);
    m_bLoading = true;
    CModelLoadProgress progress(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr);
    {
        // The model named on the command line may have been read while the window was made.
        bool previewShown = false;
        ModelPrefetch::Model model =
            progress.Read(bytes, [this, keepView, &previewShown](auto preview) {
                CModelChange change(CModelChange::Kind::preview, keepView, std::move(preview));
                UpdateAllViews(nullptr, &change);
                previewShown = true;
            });
        m_bLoading = false;
        if (!model.reader) {
            if (previewShown) {
                CModelChange change(CModelChange::Kind::previewWithdrawn, true);
                UpdateAllViews(nullptr, &change);
            }
            load.outcome = Load::Outcome::cancelled;
            return load;
        }
        // The model on show stays when the file gives nothing to show instead.
        if (!model.loaded) {
            load.outcome = Load::Outcome::unreadable;
            load.failure = std::move(model.failure);
            return load;
        }
        if (model.reader->facetCount > 0 && !model.model) {
            load.outcome = Load::Outcome::noScene;
            FailOutOfMemory(&load.failure, "show", bytes, "the model");
            return load;
        }
        if (!model.model || model.model->FacetCount() == 0) {
            load.outcome = Load::Outcome::noFacets;
            Fail(&load.failure, "show", bytes, "no facets");
            return load;
        }
        load.note = std::move(model.note);
        m_model = std::move(model.model);
        m_findings.reset();
        m_bFindingsFailed = false;
    }
    // The reader is gone before the views draw: their frames need the room.
    CModelChange change(CModelChange::Kind::model, keepView);
    UpdateAllViews(nullptr, &change);
    m_fileWatch.MarkShown(path, look);
    // Worked out once the views' frames asked for meanwhile are drawn: the picture comes first.
    CallAfter([this, model = m_model] {
        if (model == m_model)
            m_examiner.Start(model);
    });
    return load;
}

void CTRIGLANCEDoc::OnExamined(std::shared_ptr<const LoadedModel> model,
                               std::shared_ptr<const ModelFindings> findings)
{
    // A model replaced meanwhile is not worth telling about.
    if (model != m_model)
        return;
    m_findings = std::move(findings);
    m_bFindingsFailed = !m_findings;
    CModelChange change(CModelChange::Kind::examined, true);
    UpdateAllViews(nullptr, &change);
}

ModelInfo CTRIGLANCEDoc::GetModelInfo() const
{
    ModelInfo info;
    if (!m_model || m_strFilePath.empty())
        return info;
    info.hasModel = true;
    const std::filesystem::path path(FilePathText::ToBytes(m_strFilePath));
    info.fileName = FilePathText::ForDisplay(FilePathText::FromBytes(path.filename().native()));
    info.ascii = m_model->ascii;
    info.figures.facets = m_model->FacetCount();
    if (m_model->mesh) {
        info.figures.vertices = m_model->mesh->VertexCount();
        m_model->mesh->Bounds(info.figures.min, info.figures.max);
    }
    if (m_findings) {
        info.state = ModelInfo::Figures::ready;
        info.figures = m_findings->figures;
    } else if (m_bFindingsFailed) {
        info.state = ModelInfo::Figures::unavailable;
    }
    return info;
}

void CTRIGLANCEDoc::Tell(const wxString& path, const Load& load)
{
    const wxString reason = wxString::FromUTF8(load.failure.reason);
    wxString message;
    switch (load.outcome) {
    case Load::Outcome::unreadable:
        message = AppStrings::CannotOpenFile(path, reason);
        break;
    case Load::Outcome::noFacets:
    case Load::Outcome::noScene:
        message = AppStrings::CannotShowFile(path, reason);
        break;
    default:
        message = AppStrings::FileReadInPart(path, wxString::FromUTF8(load.note));
        break;
    }
    Prompts().ShowMessage(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr, message,
                          AppStrings::AppTitle(), wxOK | wxICON_EXCLAMATION);
}

bool CTRIGLANCEDoc::ReloadModel(bool keepView, bool quiet)
{
    if (m_strFilePath.empty() || m_bLoading)
        return true;
    const Load load = LoadModel(m_strFilePath, keepView);
    if (load.outcome == Load::Outcome::cancelled)
        return false;
    if (load.outcome != Load::Outcome::shown && !quiet)
        Tell(m_strFilePath, load);
    return true;
}

void CTRIGLANCEDoc::RedrawModel()
{
    // As a reload would: nothing while a file is read, or after File > New.
    if (m_strFilePath.empty() || m_bLoading || !m_model)
        return;
    CModelChange change(CModelChange::Kind::model, true);
    UpdateAllViews(nullptr, &change);
}

bool CTRIGLANCEDoc::CanRender() const
{
    const CTRIGLANCEView* view = GetRenderView();
    return !m_strFilePath.empty() && (view == nullptr || !view->m_bBusy);
}

void CTRIGLANCEDoc::OnPreview(wxCommandEvent&)
{
    ReloadModel();
}

void CTRIGLANCEDoc::OnBmpOutput(wxCommandEvent&)
{
    if (m_strFilePath.empty())
        return;
    wxWindow* parent = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    // Next to the model, named after it, as a BMP file until another type is chosen.
    const std::filesystem::path model(FilePathText::ToBytes(m_strFilePath));
    std::filesystem::path name = model.filename();
    name.replace_extension("bmp");
    int type = 0;
    const wxString chosen =
        Prompts().ChooseSaveTypeAndPath(parent, AppStrings::BmpFilter(), {"bmp", "png", ""},
                                        FilePathText::FromBytes(model.parent_path().native()),
                                        FilePathText::FromBytes(name.native()), &type);
    if (chosen.empty())
        return;
    wxBusyCursor wait;
    // With all files offered, the name's extension decides.
    const bool png = type == 1 || (type != 0 && chosen.Lower().EndsWith(".png"));
    CTRIGLANCEView* view = GetRenderView();
    // Only the BMP layout needs the width cut to a multiple of 4.
    const std::unique_ptr<COPGLImageData> image =
        view != nullptr ? view->CaptureImage(png) : nullptr;
    const std::string target = FilePathText::ToBytes(chosen);
    Failure failure;
    if (!image)
        Fail(&failure, "write", target, "the view gave no picture");
    else if (png ? WritePngFile(target.c_str(), *image, &failure)
                 : image->SaveBmp(target.c_str(), &failure))
        return;
    Prompts().ShowMessage(parent,
                          AppStrings::BmpOutputFailed(chosen, wxString::FromUTF8(failure.reason)),
                          AppStrings::AppTitle(), wxOK | wxICON_EXCLAMATION);
}

void CTRIGLANCEDoc::OnEditCopy(wxCommandEvent&)
{
    CTRIGLANCEView* view = GetRenderView();
    if (view == nullptr)
        return;
    const PackedBmp picture = view->CaptureForClipboard();
    if (picture)
        PutPackedBmpOnClipboard(picture.data());
}

void CTRIGLANCEDoc::OnRedrawOnChange(wxCommandEvent&)
{
    m_bAutoRedraw = !m_bAutoRedraw;
}

void CTRIGLANCEDoc::OnUpdateRenderCommand(wxUpdateUIEvent& event)
{
    event.Enable(CanRender());
}

void CTRIGLANCEDoc::OnUpdateRedrawOnChange(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(m_bAutoRedraw);
}

bool CTRIGLANCEDoc::IsAutoReloadOn() const
{
    return ProfileStore().GetProfileInt(SETTINGS_SECTION_ETC, kAutoReloadEntry, 1) != 0;
}

void CTRIGLANCEDoc::OnAutoReload(wxCommandEvent&)
{
    ProfileStore().WriteProfileInt(SETTINGS_SECTION_ETC, kAutoReloadEntry,
                                   IsAutoReloadOn() ? 0 : 1);
    // Switched on, the file is looked at once: it may have changed while it was off.
    FollowFile();
}

void CTRIGLANCEDoc::OnUpdateAutoReload(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(IsAutoReloadOn());
}

void CTRIGLANCEDoc::FollowFile()
{
    if (IsAutoReloadOn())
        m_fileWatch.Follow(m_strFilePath);
    else
        m_fileWatch.Stop();
}

bool CTRIGLANCEDoc::OnFileChangedOnDisk()
{
    // A file on show that changed is read again with the view turned as the person left it;
    // a cancelled reload is not tried again until the file changes once more.
    if (m_strFilePath.empty())
        return true;
    if (m_bLoading || !CanRender())
        return false;
    // A file caught between two writes (empty, or gone for good) waits quietly for the next.
    ReloadModel(true, true);
    return true;
}

void CTRIGLANCEDoc::OnStepFile(wxCommandEvent& event)
{
    if (m_strFilePath.empty())
        return;
    const int step = event.GetId() == ID_FILE_NEXT ? 1 : -1;
    const wxString from = m_strStepFrom.empty() ? m_strFilePath : m_strStepFrom;
    const std::string next = NeighbourStlFile(FilePathText::ToBytes(from), step);
    if (next.empty())
        return;
    const wxString path = FilePathText::FromBytes(next);
    // The path name, title and recent files follow as for any open.
    bool opened = false;
    if (auto* manager = dynamic_cast<CTRIGLANCEDocManager*>(GetDocumentManager()))
        opened = manager->OpenDocumentFile(path);
    else
        opened = OnOpenDocument(path);
    // A file that could not be shown is passed over by the next step.
    if (!opened)
        m_strStepFrom = path;
}

void CTRIGLANCEDoc::OnUpdateStepFile(wxUpdateUIEvent& event)
{
    event.Enable(CanRender());
}
