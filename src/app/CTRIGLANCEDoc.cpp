#include "app/CTRIGLANCEDoc.h"

#include "app/AppStrings.h"
#include "app/CTRIGLANCEDocManager.h"
#include "app/CTRIGLANCEView.h"
#include "app/ClipboardImage.h"
#include "app/FolderNeighbours.h"
#include "app/ModelLoadProgress.h"
#include "app/Resource.h"
#include "app/UiPrompts.h"
#include "platform/ProfileStore.h"
#include "platform/sys/RegularFile.h"
#include "render/COPGLImageData.h"
#include "render/PngWriter.h"
#include "settings/RenderSettings.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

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
    m_fileWatch.Stop();
    return true;
}

bool CTRIGLANCEDoc::OnOpenDocument(const wxString& path)
{
    m_bOpenCancelled = false;
    std::string reason;
    const int descriptor = OpenRegularFileDescriptor(path.utf8_str(), &reason);
    if (descriptor < 0) {
        Prompts().ShowMessage(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr,
                              AppStrings::CannotOpenFile(path, wxString::FromUTF8(reason)),
                              AppStrings::AppTitle(), wxOK | wxICON_EXCLAMATION);
        return false;
    }
    ::close(descriptor);
    const wxString previous = m_strFilePath;
    m_strFilePath = path;
    if (!ReloadModel(false)) {
        // A cancelled load leaves everything as it was, and says nothing.
        m_strFilePath = previous;
        m_bOpenCancelled = true;
        return false;
    }
    FollowFile();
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

bool CTRIGLANCEDoc::ReloadModel(bool keepRotation)
{
    const wxString path = m_strFilePath;
    if (path.empty() || m_bLoading)
        return true;
    CTRIGLANCEView* view = GetRenderView();
    if (view == nullptr)
        return true;
    m_bLoading = true;
    if (path == m_fileWatch.Path())
        m_fileWatch.MarkShown();
    CModelLoadProgress progress(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr);
    {
        bool opened = false;
        std::shared_ptr<const zuMesh> mesh;
        // The model named on the command line may have been read while the window was made.
        std::unique_ptr<zuReadSTL> reader = progress.Read(path.utf8_string(), &opened, &mesh);
        m_bLoading = false;
        if (!reader)
            return false;
        // A file that will not open any more (deleted since) shows an empty scene.
        if (opened && (!mesh || mesh->FacetCount() == 0))
            return true;
        double rotation[9];
        std::copy(std::begin(view->m_render.viewInfo.rotation),
                  std::end(view->m_render.viewInfo.rotation), rotation);
        view->BuildScene(std::move(mesh));
        if (keepRotation)
            std::copy(std::begin(rotation), std::end(rotation), view->m_render.viewInfo.rotation);
    }
    // The reader is gone before the first frame: the frame's own arrays need the room.
    // A window not drawn yet is still being mapped and laid out: its paints ask for the frame,
    // drawn once for all of them.
    if (view->GetPresentCount() > 0)
        view->OnDraw(nullptr);
    else
        view->RequestFrame();
    return true;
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
    // GTK's chooser takes a name, not a pattern: the filter alone offers *.bmp.
    int type = 0;
    const wxString chosen =
        Prompts().ChooseSaveTypeAndPath(parent, AppStrings::BmpFilter(), {"bmp", "png", ""}, &type);
    if (chosen.empty())
        return;
    wxBusyCursor wait;
    const auto fail = [parent] {
        Prompts().ShowMessage(parent, AppStrings::BmpOutputFailed(), AppStrings::AppTitle(),
                              wxOK | wxICON_EXCLAMATION);
    };
    CTRIGLANCEView* view = GetRenderView();
    if (view == nullptr) {
        fail();
        return;
    }
    // With all files offered, the name's extension decides.
    const bool png = type == 1 || (type != 0 && chosen.Lower().EndsWith(".png"));
    // Only the BMP layout needs the width cut to a multiple of 4.
    const std::unique_ptr<COPGLImageData> image = view->CaptureImage(png);
    const bool written = image && (png ? WritePngFile(chosen.utf8_str(), *image)
                                       : image->SaveBmp(chosen.utf8_str()));
    if (!written)
        fail();
}

void CTRIGLANCEDoc::OnEditCopy(wxCommandEvent&)
{
    CTRIGLANCEView* view = GetRenderView();
    if (view == nullptr)
        return;
    int width = 0;
    int height = 0;
    unsigned char* block = view->CaptureForClipboard(&width, &height);
    if (block == nullptr)
        return;
    PutPackedBmpOnClipboard(block);
    std::free(block);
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
    event.Check(m_bAutoRedraw != 0);
}

bool CTRIGLANCEDoc::IsAutoReloadOn() const
{
    return ProfileStore().GetProfileInt(SETTINGS_SECTION_ETC, kAutoReloadEntry, 1) != 0;
}

void CTRIGLANCEDoc::OnAutoReload(wxCommandEvent&)
{
    ProfileStore().WriteProfileInt(SETTINGS_SECTION_ETC, kAutoReloadEntry,
                                   IsAutoReloadOn() ? 0 : 1);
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
    ReloadModel(true);
    return true;
}

void CTRIGLANCEDoc::OnStepFile(wxCommandEvent& event)
{
    if (m_strFilePath.empty())
        return;
    const int step = event.GetId() == ID_FILE_NEXT ? 1 : -1;
    const std::string next = NeighbourStlFile(m_strFilePath.utf8_string(), step);
    if (next.empty())
        return;
    // The path name, title and recent files follow as for any open.
    if (auto* manager = dynamic_cast<CTRIGLANCEDocManager*>(GetDocumentManager()))
        manager->OpenDocumentFile(wxString::FromUTF8(next));
    else
        OnOpenDocument(wxString::FromUTF8(next));
}

void CTRIGLANCEDoc::OnUpdateStepFile(wxUpdateUIEvent& event)
{
    event.Enable(CanRender());
}
