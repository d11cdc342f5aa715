// A property whose value is one of fixed texts, picked from a list; no text is typed. A value
// outside the list (a stored value the list does not offer) is shown as it is until another
// is picked. Owned by the grid it is appended to.
#pragma once

#include <wx/propgrid/props.h>

class CPropertyGridListProperty : public wxStringProperty
{
  public:
    CPropertyGridListProperty(const wxString& label, const wxString& name, const wxString& value);

    // Adds an option at the end; false, and nothing added, when the text is there already.
    bool AddOption(const wxString& text);

    const wxPGEditor* DoGetEditorClass() const override;
    int GetChoiceSelection() const override;
    bool IntToValue(wxVariant& variant, int number, int argFlags = 0) const override;
    // The option on show picked again is still a value taken: the grid writes it (a stored
    // value outside the list gives way to the option shown for it).
    bool OnEvent(wxPropertyGrid* propgrid, wxWindow* primary, wxEvent& event) override;
};
