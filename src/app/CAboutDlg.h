// The About box: the icon, the program's name and version, and a notice line, in a Japanese UI
// font at 9 points. Shown modally by the application.
#pragma once

#include <wx/dialog.h>

class CAboutDlg : public wxDialog
{
  public:
    explicit CAboutDlg(wxWindow* parent);

    // The face name the dialog asks for.
    static const char* FontFaceName() { return "Noto Sans CJK JP"; }
};
