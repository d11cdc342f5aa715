// The parameter pane's property grid: wxPropertyGridManager with its description box under
// the grid, and what it lacks for the pane. Each property carries the parameter it edits; a
// committed value goes through the change rules (PropertyChange.h) with the active document; a
// value is shown bold while it differs from the one the grid was built with; descriptions wrap
// between Japanese characters and the box is tall enough for the longest. The grid owns its
// properties.
#pragma once

#include "platform/Types.h"
#include "settings/RenderParameters.h"

#include <wx/propgrid/manager.h>

#include <map>
#include <optional>
#include <string>

class CMFCPropertyGridCtrl2 : public wxPropertyGridManager
{
  public:
    CMFCPropertyGridCtrl2(wxWindow* parent, wxWindowID id);

    // Appends property to group and notes its parameter and the value it starts with.
    void AddProperty(wxPGProperty* group, wxPGProperty* property, ParameterId parameter);

    // A committed value (an option picked, a colour chosen, a switch turned): applied,
    // written, and the document redrawn when its switch is on.
    virtual void OnPropertyChanged(wxPGProperty* property);
    // A value taken from an editor whether or not it changed (a list's own option picked
    // again): written as it stands, without the write-back and the redraw of a change. Always
    // accepted.
    virtual bool ValidateItemData(wxPGProperty* property);

    // The property of this parameter, or null.
    wxPGProperty* FindPropertyByParameter(ParameterId parameter) const;
    // The parameter a property edits; nothing for a group.
    static std::optional<ParameterId> GetParameter(const wxPGProperty& property);
    // A property's text as the change rules read it: a list's text as written (whatever the
    // language shown), "True" or "False".
    static std::string FormatProperty(const wxPGProperty& property);
    // A colour property's colour as red, green and blue.
    static COLORREF GetColor(const wxPGProperty& property);

    // Wraps the shown description again and fits the description box to the longest, for the
    // grid at size.
    void LayoutDescription(const wxSize& size);

  private:
    void OnChanged(wxPropertyGridEvent& event);
    void OnSelected(wxPropertyGridEvent& event);
    void OnSize(wxSizeEvent& event);
    void ShowDescription(wxPGProperty* property);
    // text broken into lines for the description box of a grid this wide.
    wxString WrappedDescription(const wxString& text, int width) const;

    std::map<ParameterId, wxVariant> m_initialValues;
    // The longest description's line count for the width and line height it was wrapped
    // at: the pane is laid out again and again while the window comes up, mostly at the same
    // width, and wrapping every description measures text piece by piece. A new property
    // clears it.
    struct DescriptionLines {
        int width = -1;
        int lineHeight = -1;
        size_t lines = 0;
    };
    DescriptionLines m_longestDescription;
};
