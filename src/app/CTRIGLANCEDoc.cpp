#include "app/CTRIGLANCEDoc.h"

#include "app/AppStrings.h"
#include "app/CTRIGLANCEView.h"
#include "app/ClipboardImage.h"
#include "app/ModelPrefetch.h"
#include "app/Resource.h"
#include "app/UiPrompts.h"
#include "platform/sys/RegularFile.h"
#include "render/COPGLImageData.h"
#include "stl/LoadModelLikeDocument.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

wxIMPLEMENT_DYNAMIC_CLASS(CTRIGLANCEDoc, wxDocument);

wxBEGIN_EVENT_TABLE(CTRIGLANCEDoc, wxDocument) EVT_MENU(ID_VIEW_PREVIEW, CTRIGLANCEDoc::OnPreview)
    EVT_MENU(ID_VIEW_BMP_OUTPUT, CTRIGLANCEDoc::OnBmpOutput)
        EVT_MENU(ID_EDIT_COPY, CTRIGLANCEDoc::OnEditCopy)
            EVT_MENU(ID_VIEW_REDRAW_ON_CHANGE, CTRIGLANCEDoc::OnRedrawOnChange)
                EVT_UPDATE_UI(ID_VIEW_PREVIEW, CTRIGLANCEDoc::OnUpdateRenderCommand)
                    EVT_UPDATE_UI(ID_VIEW_BMP_OUTPUT, CTRIGLANCEDoc::OnUpdateRenderCommand)
                        EVT_UPDATE_UI(ID_EDIT_COPY, CTRIGLANCEDoc::OnUpdateRenderCommand)
                            EVT_UPDATE_UI(ID_VIEW_REDRAW_ON_CHANGE,
                                          CTRIGLANCEDoc::OnUpdateRedrawOnChange) wxEND_EVENT_TABLE()

                                bool CTRIGLANCEDoc::OnNewDocument()
{
    if (!wxDocument::OnNewDocument())
        return false;
    // The scene on show stays until the next reload; the render commands go grey.
    m_strFilePath.clear();
    return true;
}

bool CTRIGLANCEDoc::OnOpenDocument(const wxString& path)
{
    std::string reason;
    const int descriptor = OpenRegularFileDescriptor(path.utf8_str(), &reason);
    if (descriptor < 0) {
        Prompts().ShowMessage(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr,
                              AppStrings::CannotOpenFile(path, wxString::FromUTF8(reason)),
                              AppStrings::AppTitle(), wxOK | wxICON_EXCLAMATION);
        return false;
    }
    ::close(descriptor);
    m_strFilePath = path;
    ReloadModel();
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

void CTRIGLANCEDoc::ReloadModel()
{
    const wxString path = m_strFilePath;
    if (path.empty())
        return;
    CTRIGLANCEView* view = GetRenderView();
    if (view == nullptr)
        return;
    {
        // The model named on the command line may have been read while the window was made.
        bool opened = false;
        std::unique_ptr<zuReadSTL> reader = ModelPrefetch::Take(path.utf8_string(), &opened);
        if (!reader) {
            reader = std::make_unique<zuReadSTL>();
            // A file that will not open any more (deleted since) shows an empty scene.
            opened = LoadModelLikeDocument(path.utf8_str(), *reader, nullptr);
        }
        if (opened && reader->facetCount == 0)
            return;
        view->BuildScene(*reader);
    }
    // The reader is gone before the first frame: the frame's own arrays need the room.
    view->OnDraw(nullptr);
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
    const wxString chosen = Prompts().ChooseSavePath(parent, AppStrings::BmpFilter(), "bmp", "");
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
    const std::unique_ptr<COPGLImageData> image(view->CaptureImage());
    if (!image || !image->SaveBmp(chosen.utf8_str()))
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
