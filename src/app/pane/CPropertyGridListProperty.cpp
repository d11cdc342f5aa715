/*
 * A string property edited with the read-only choice editor, whose option texts sit in m_choices
 * while their sources sit in m_sources at the same positions. GetChoiceSelection finds the current
 * text among the labels, and GetSourceText maps that position to its source, falling back to the
 * construction value for text that is not listed. OnEvent passes a re-pick of the option already
 * shown on to the owning grid's ValidateItemData.
 */
#include "app/pane/CPropertyGridListProperty.h"

#include "app/pane/CMFCPropertyGridCtrl2.h"

#include <wx/ctrlsub.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>

CPropertyGridListProperty::CPropertyGridListProperty(const wxString& label, const wxString& name,
                                                     const wxString& value, std::string valueSource)
    : wxStringProperty(label, name, value), m_initialText(value),
      m_initialSource(std::move(valueSource))
{
}

bool CPropertyGridListProperty::AddOption(const wxString& text, std::string source)
{
    // Duplicates are turned away, which keeps each text on one position, so m_sources stays in
    // step with m_choices.
    if (m_choices.Index(text) != wxNOT_FOUND)
        return false;
    m_choices.Add(text);
    m_sources.push_back(std::move(source));
    return true;
}

std::string CPropertyGridListProperty::GetSourceText() const
{
    // -1 when the current text is not among the options.
    const int index = GetChoiceSelection();
    if (index >= 0 && static_cast<size_t>(index) < m_sources.size())
        return m_sources[static_cast<size_t>(index)];
    // Outside the list: only the value the grid was built with can be on show.
    const wxString shown = GetValueAsString();
    // Example: built with text "A" and source "a", with "A" not listed, this gives "a"; any other
    // unlisted text gives its own UTF-8.
    return shown == m_initialText ? m_initialSource : shown.utf8_string();
}

const wxPGEditor* CPropertyGridListProperty::DoGetEditorClass() const
{
    // The read-only drop-down list: the text can only be picked.
    return wxPGEditor_Choice;
}

int CPropertyGridListProperty::GetChoiceSelection() const
{
    return m_choices.Index(GetValue().GetString());
}

bool CPropertyGridListProperty::IntToValue(wxVariant& variant, int number, int) const
{
    // An out-of-range index is refused and the variant is left unchanged.
    if (number < 0 || number >= static_cast<int>(m_choices.GetCount()))
        return false;
    variant = wxVariant(m_choices.GetLabel(static_cast<unsigned>(number)));
    return true;
}

bool CPropertyGridListProperty::OnEvent(wxPropertyGrid* propgrid, wxWindow* primary, wxEvent& event)
{
    if (event.GetEventType() != wxEVT_COMBOBOX)
        return false;
    // Read as an item container so that the selected text can be compared.
    const auto* list = dynamic_cast<wxItemContainerImmutable*>(primary);
    auto* grid = dynamic_cast<CMFCPropertyGridCtrl2*>(propgrid->GetParent());
    // A changed value reaches the grid as a change.
    if (list != nullptr && grid != nullptr && list->GetStringSelection() == GetValueAsString())
        grid->ValidateItemData(this);
    return false;
}
