/*
 * Builds the About box: the icon on the left, the version and notice stacked on the right, and an
 * OK button at the bottom right. The sizers fit the dialog to its contents and it is centred on
 * the parent.
 */
#include "app/CAboutDlg.h"

#include "app/AppIcons.h"
#include "app/AppStrings.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, AppStrings::AboutCaption(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetFont(wxFont(wxFontInfo(9).FaceName(FontFaceName())));

    auto* icon = new wxStaticBitmap(this, wxID_ANY, wxBitmap(AppIcon()));
    auto* version = new wxStaticText(this, wxID_ANY, wxString());
    // SetLabelText shows any '&' in the version text as it is instead of taking it as a mnemonic.
    version->SetLabelText(AppStrings::AboutVersion());
    auto* notice = new wxStaticText(this, wxID_ANY, AppStrings::AboutNotice());
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();

    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(version, 0, wxBOTTOM, FromDIP(10));
    texts->Add(notice, 0);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(icon, 0, wxRIGHT, FromDIP(16));
    top->Add(texts, 1, wxEXPAND);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 1, wxEXPAND | wxALL, FromDIP(16));
    all->Add(ok, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, FromDIP(12));
    SetSizerAndFit(all);
    // Escape closes the box as if OK were pressed.
    SetEscapeId(wxID_OK);
    CentreOnParent();
}
