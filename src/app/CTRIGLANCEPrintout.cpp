/*
 * Prints the view's picture as a single page. Each printout calls the view around the base class's
 * begin and end steps and draws page 1 with the printer's DC. The preview makes its two printouts
 * for the view, and its print button goes through the view's print dialog.
 */
#include "app/CTRIGLANCEPrintout.h"

#include "app/AppStrings.h"
#include "app/CTRIGLANCEView.h"

CTRIGLANCEPrintout::CTRIGLANCEPrintout(CTRIGLANCEView* view)
    : wxDocPrintout(view, AppStrings::AppTitle()), m_pView(view)
{
}

void CTRIGLANCEPrintout::OnBeginPrinting()
{
    wxDocPrintout::OnBeginPrinting();
    m_pView->OnBeginPrinting(GetDC(), *this);
}

void CTRIGLANCEPrintout::OnEndPrinting()
{
    m_pView->OnEndPrinting(GetDC(), *this);
    // The view's end step runs before the base class's, the reverse of the begin order.
    wxDocPrintout::OnEndPrinting();
}

bool CTRIGLANCEPrintout::OnPrintPage(int page)
{
    // The page is drawn in the printer's own pixels: none of the screen scaling that
    // wxDocPrintout would apply.
    if (page == 1 && GetDC() != nullptr)
        m_pView->OnDraw(GetDC());
    return true;
}

bool CTRIGLANCEPrintout::HasPage(int page)
{
    return page == 1;
}

void CTRIGLANCEPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo)
{
    *minPage = *maxPage = *selPageFrom = *selPageTo = 1;
}

// wxPrintPreview takes both printouts: one for the screen, one for printing from the preview.
CTRIGLANCEPrintPreview::CTRIGLANCEPrintPreview(CTRIGLANCEView* view, wxPrintDialogData* data)
    : wxPrintPreview(new CTRIGLANCEPrintout(view), new CTRIGLANCEPrintout(view), data),
      m_pView(view)
{
}

bool CTRIGLANCEPrintPreview::Print(bool)
{
    // The interactive flag is unused; the job always goes through the view's print dialog.
    return m_pView->PrintThroughDialog(GetFrame());
}
