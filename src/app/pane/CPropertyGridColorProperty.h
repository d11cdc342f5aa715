// A colour property: a drop-down palette of named colours with swatches, and a last entry
// "その他..." that opens the colour dialog (through the viewer's prompts, so that tests can
// answer it). Its value is a wxColour; owned by the grid it is appended to.
#pragma once

#include <wx/propgrid/advprops.h>

class CPropertyGridColorProperty : public wxSystemColourProperty
{
  public:
    CPropertyGridColorProperty(const wxString& label, const wxString& name, const wxColour& colour);

    wxColour GetColor() const;

    wxColour GetColour(int index) const override;
    bool IntToValue(wxVariant& variant, int number, int argFlags = 0) const override;
    bool OnEvent(wxPropertyGrid* propgrid, wxWindow* primary, wxEvent& event) override;

  protected:
    wxVariant DoTranslateVal(wxColourPropertyValue& value) const override;

  private:
    // Asks for a colour with the dialog and makes it the pending value; false when cancelled.
    bool QueryOtherColour(wxVariant& variant) const;
};
