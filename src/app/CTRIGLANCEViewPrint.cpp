// The view on paper: one page holding the picture rendered offscreen at twice the view's size,
// stretched to the paper's width or height and put in its top-left corner. Printing and the
// preview share the printout; the print data (printer, paper, orientation) are the document
// manager's, kept from one job and from the printer set-up to the next.
#include "app/CTRIGLANCEView.h"

#include "app/AppStrings.h"
#include "app/CTRIGLANCEDoc.h"
#include "app/CTRIGLANCEPrintout.h"
#include "app/ClipboardImage.h"
#include "app/Resource.h"
#include "app/UiPrompts.h"
#include "render/PageFit.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/print.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{

// The whole window on the work area of the display that shows near, smaller if it must be.
void FitOnDisplay(wxWindow& window, const wxWindow* near)
{
    const int index = near != nullptr ? wxDisplay::GetFromWindow(near) : wxNOT_FOUND;
    const wxRect area =
        wxDisplay(index != wxNOT_FOUND ? static_cast<unsigned>(index) : 0u).GetClientArea();
    wxRect rect = window.GetRect();
    rect.width = std::min(rect.width, area.width);
    rect.height = std::min(rect.height, area.height);
    rect.x = std::clamp(rect.x, area.x, area.x + area.width - rect.width);
    rect.y = std::clamp(rect.y, area.y, area.y + area.height - rect.height);
    window.SetSize(rect);
}

} // namespace

void CTRIGLANCEView::BindPrintCommands()
{
    Bind(wxEVT_MENU, &CTRIGLANCEView::OnFilePrint, this, ID_FILE_PRINT);
    Bind(wxEVT_MENU, &CTRIGLANCEView::OnFilePrintPreview, this, ID_FILE_PRINT_PREVIEW);
    Bind(wxEVT_UPDATE_UI, &CTRIGLANCEView::OnUpdatePrintCommand, this, ID_FILE_PRINT);
    Bind(wxEVT_UPDATE_UI, &CTRIGLANCEView::OnUpdatePrintCommand, this, ID_FILE_PRINT_PREVIEW);
}

wxPrintout* CTRIGLANCEView::OnCreatePrintout()
{
    return new CTRIGLANCEPrintout(this);
}

bool CTRIGLANCEView::OnPreparePrinting(wxPrintDialogData& info)
{
    // Whatever the document, the printout is one page.
    info.SetMinPage(1);
    info.SetMaxPage(1);
    info.SetFromPage(1);
    info.SetToPage(1);
    info.SetAllPages(true);
    return true;
}

void CTRIGLANCEView::OnBeginPrinting(wxDC*, wxPrintout& info)
{
    m_bPrinting = true;
    m_pPrintInfo = &info;
}

void CTRIGLANCEView::OnEndPrinting(wxDC*, wxPrintout&)
{
    m_bPrinting = false;
    m_pPrintInfo = nullptr;
}

void CTRIGLANCEView::PrintPicture(wxDC& dc)
{
    if (m_pPrintInfo == nullptr)
        return;
    const wxImage picture = [this] {
        const PackedBmp packed = CaptureForPrint();
        return packed ? ImageFromPackedBmp(packed.data()) : wxImage();
    }();
    // Without a picture the page stays empty; nobody is told.
    if (!picture.IsOk())
        return;
    const int w = picture.GetWidth();
    const int h = picture.GetHeight();
    int pageWidth = 0;
    int pageHeight = 0;
    m_pPrintInfo->GetPageSizePixels(&pageWidth, &pageHeight);
    // The paper in the printer's pixels, from where its device origin lies: a printer that
    // cannot print to the edge puts the origin at its printable corner, inside the paper,
    // while the preview's page starts at the paper's corner. The picture is placed on the
    // paper, so that both show it alike.
    const wxRect paper = m_pPrintInfo->GetPaperRectPixels();
    const PictureOnPage fit = FitPictureToPage(paper.width, paper.height, w, h);
    if (!picture.IsOk() || fit.width <= 0 || fit.height <= 0 || pageWidth <= 0)
        return;
    // A preview draws the page into a smaller bitmap: page pixels are scaled to the DC.
    int dcWidth = 0;
    int dcHeight = 0;
    dc.GetSize(&dcWidth, &dcHeight);
    const double toDevice = static_cast<double>(dcWidth) / pageWidth;
    double scaleX = 1.0;
    double scaleY = 1.0;
    dc.GetUserScale(&scaleX, &scaleY);
    const wxPoint origin = dc.GetDeviceOrigin();
    dc.SetDeviceOrigin(origin.x + static_cast<int>(std::lround(paper.x * toDevice)),
                       origin.y + static_cast<int>(std::lround(paper.y * toDevice)));
    dc.SetUserScale(toDevice * fit.width / w, toDevice * fit.height / h);
    dc.DrawBitmap(wxBitmap(picture), 0, 0);
    dc.SetUserScale(scaleX, scaleY);
    dc.SetDeviceOrigin(origin.x, origin.y);
}

bool CTRIGLANCEView::PrintThroughDialog(wxWindow* parent)
{
    wxDocManager* manager = GetDocumentManager();
    if (manager == nullptr)
        return false;
    wxPrintDialogData data(manager->GetPageSetupDialogData().GetPrintData());
    if (!OnPreparePrinting(data))
        return false;
    const std::unique_ptr<wxPrintout> printout(OnCreatePrintout());
    if (!Prompts().Print(parent, data, *printout))
        return false;
    // The printer and paper chosen stay for the next job.
    manager->GetPageSetupDialogData().SetPrintData(data.GetPrintData());
    return true;
}

void CTRIGLANCEView::OnFilePrint(wxCommandEvent&)
{
    PrintThroughDialog(GetFrame());
}

void CTRIGLANCEView::OnFilePrintPreview(wxCommandEvent&)
{
    wxDocManager* manager = GetDocumentManager();
    if (manager == nullptr || m_pPreviewFrame)
        return;
    wxPrintDialogData data(manager->GetPageSetupDialogData().GetPrintData());
    if (!OnPreparePrinting(data))
        return;
    auto* preview = new CTRIGLANCEPrintPreview(this, &data);
    if (!preview->IsOk()) {
        delete preview;
        return;
    }
    // The preview frame owns the preview and its printouts; it keeps the main window
    // disabled while it is open.
    auto* frame = new wxPreviewFrame(preview, GetFrame(), AppStrings::PrintPreviewTitle());
    frame->Initialize();
    FitOnDisplay(*frame, GetFrame());
    frame->Show();
    m_pPreviewFrame = frame;
}

void CTRIGLANCEView::OnUpdatePrintCommand(wxUpdateUIEvent& event)
{
    const auto* doc = dynamic_cast<CTRIGLANCEDoc*>(GetDocument());
    event.Enable(doc != nullptr && doc->CanRender());
}

void CTRIGLANCEView::ClosePreview()
{
    // Its printouts point at this view: they go first.
    if (m_pPreviewFrame)
        m_pPreviewFrame->Close(true);
}
