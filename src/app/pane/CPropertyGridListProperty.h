// A property whose value is one of fixed texts, picked from a list; no text is typed. A value
// outside the list (a stored value the list does not offer) is shown as it is until another
// is picked. Each text is shown in the user's language and read by the change rules as
// written (its source), so that nothing they store depends on the language. Owned by the grid
// it is appended to.
#pragma once

#include <wx/propgrid/props.h>

#include <string>
#include <vector>

class CPropertyGridListProperty : public wxStringProperty
{
  public:
    CPropertyGridListProperty(const wxString& label, const wxString& name, const wxString& value,
                              std::string valueSource);

    // Adds an option at the end; false, and nothing added, when the text is there already.
    bool AddOption(const wxString& text, std::string source);
    // The source of the text on show.
    std::string GetSourceText() const;

    const wxPGEditor* DoGetEditorClass() const override;
    int GetChoiceSelection() const override;
    bool IntToValue(wxVariant& variant, int number, int argFlags = 0) const override;
    // The option on show picked again is still a value taken: the grid writes it (a stored
    // value outside the list gives way to the option shown for it).
    bool OnEvent(wxPropertyGrid* propgrid, wxWindow* primary, wxEvent& event) override;

  private:
    std::vector<std::string> m_sources; // of the options, in order
    wxString m_initialText;
    std::string m_initialSource;
};
