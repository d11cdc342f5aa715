// The view's printout and print preview. A printout is one page holding the view's picture;
// it hands its steps to the view (CTRIGLANCEViewPrint.cpp), which owns the printing. The
// preview owns its two printouts; its print button prints through the view as the menu does.
#pragma once

#include <wx/docview.h>
#include <wx/print.h>

class CTRIGLANCEView;

class CTRIGLANCEPrintout : public wxDocPrintout
{
  public:
    explicit CTRIGLANCEPrintout(CTRIGLANCEView* view);

    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    bool OnPrintPage(int page) override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;

  private:
    CTRIGLANCEView* m_pView;
};

class CTRIGLANCEPrintPreview : public wxPrintPreview
{
  public:
    CTRIGLANCEPrintPreview(CTRIGLANCEView* view, wxPrintDialogData* data);

    bool Print(bool interactive) override;

  private:
    CTRIGLANCEView* m_pView;
};
