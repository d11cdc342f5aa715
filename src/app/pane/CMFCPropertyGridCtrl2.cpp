#include "app/pane/CMFCPropertyGridCtrl2.h"

#include "app/pane/CPropertyGridColorProperty.h"
#include "app/pane/CPropertyGridListProperty.h"
#include "app/pane/DescriptionWrap.h"
#include "app/pane/FindActiveDocument.h"
#include "settings/ParameterDocument.h"
#include "settings/PropertyChange.h"
#include "settings/PropertyLayout.h"

#include <wx/control.h>
#include <wx/docview.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{

// The change rules' view of the grid.
class GridAccess : public PropertyGridAccess
{
  public:
    explicit GridAccess(CMFCPropertyGridCtrl2& grid) : m_grid(grid) {}

    void EnableProperty(ParameterId parameter, bool enable) override
    {
        if (wxPGProperty* property = m_grid.FindPropertyByParameter(parameter))
            m_grid.EnableProperty(property, enable);
    }
    COLORREF PropertyColor(ParameterId parameter) const override
    {
        const wxPGProperty* property = m_grid.FindPropertyByParameter(parameter);
        return property != nullptr ? CMFCPropertyGridCtrl2::GetColor(*property) : 0;
    }
    std::string PropertyText(ParameterId parameter) const override
    {
        const wxPGProperty* property = m_grid.FindPropertyByParameter(parameter);
        return property != nullptr ? CMFCPropertyGridCtrl2::FormatProperty(*property)
                                   : std::string();
    }

  private:
    CMFCPropertyGridCtrl2& m_grid;
};

// Room the description box keeps around its text, in pixels.
constexpr int kDescriptionMargin = 12;
// Room to be born with; the pane sizes the grid at once.
constexpr int kInitialSize = 200;

} // namespace

CMFCPropertyGridCtrl2::CMFCPropertyGridCtrl2(wxWindow* parent, wxWindowID id)
    : wxPropertyGridManager(parent, id, wxDefaultPosition, wxSize(kInitialSize, kInitialSize),
                            wxPG_DESCRIPTION | wxPG_BOLD_MODIFIED | wxPG_TOOLTIPS |
                                wxPG_NO_INTERNAL_BORDER)
{
    if (GetPageCount() == 0)
        AddPage();
    Bind(wxEVT_PG_CHANGED, &CMFCPropertyGridCtrl2::OnChanged, this);
    Bind(wxEVT_PG_SELECTED, &CMFCPropertyGridCtrl2::OnSelected, this);
    Bind(wxEVT_SIZE, &CMFCPropertyGridCtrl2::OnSize, this);
}

void CMFCPropertyGridCtrl2::AddProperty(wxPGProperty* group, wxPGProperty* property,
                                        ParameterId parameter)
{
    // One past the parameter's number: a group's client data stays null.
    property->SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(parameter) + 1));
    AppendIn(group, property);
    m_initialValues[parameter] = property->GetValue();
    m_longestDescription = DescriptionLines();
}

std::optional<ParameterId> CMFCPropertyGridCtrl2::GetParameter(const wxPGProperty& property)
{
    const auto data = reinterpret_cast<intptr_t>(property.GetClientData());
    if (data <= 0 || data > static_cast<intptr_t>(kRenderParameterCount))
        return std::nullopt;
    return static_cast<ParameterId>(data - 1);
}

wxPGProperty* CMFCPropertyGridCtrl2::FindPropertyByParameter(ParameterId parameter) const
{
    for (auto it = m_pPropGrid->GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it) {
        if (GetParameter(**it) == parameter)
            return *it;
    }
    return nullptr;
}

std::string CMFCPropertyGridCtrl2::FormatProperty(const wxPGProperty& property)
{
    const wxVariant value = property.GetValue();
    if (value.GetType() == wxPG_VARIANT_TYPE_BOOL)
        return std::string(value.GetBool() ? kTrueText : kFalseText);
    if (const auto* list = dynamic_cast<const CPropertyGridListProperty*>(&property))
        return list->GetSourceText();
    return property.GetValueAsString().utf8_string();
}

COLORREF CMFCPropertyGridCtrl2::GetColor(const wxPGProperty& property)
{
    const auto* colour = dynamic_cast<const CPropertyGridColorProperty*>(&property);
    if (colour == nullptr)
        return 0;
    const wxColour c = colour->GetColor();
    return MakeColorRef(c.Red(), c.Green(), c.Blue());
}

bool CMFCPropertyGridCtrl2::ValidateItemData(wxPGProperty* property)
{
    if (const std::optional<ParameterId> parameter = GetParameter(*property)) {
        GridAccess access(*this);
        ApplyPropertyValue(access, {*parameter, FormatProperty(*property), GetColor(*property)});
    }
    return true;
}

void CMFCPropertyGridCtrl2::OnPropertyChanged(wxPGProperty* property)
{
    const std::optional<ParameterId> parameter = GetParameter(*property);
    if (!parameter)
        return;
    const PropertyValue value{*parameter, FormatProperty(*property), GetColor(*property)};
    GridAccess access(*this);
    ApplyPropertyChange(access, value, dynamic_cast<ParameterDocument*>(FindActiveDocument()));
    // Marked while it differs from the value the grid was built with.
    const auto initial = m_initialValues.find(value.parameter);
    property->SetModifiedStatus(initial == m_initialValues.end() ||
                                property->GetValue() != initial->second);
    RefreshProperty(property);
}

void CMFCPropertyGridCtrl2::OnChanged(wxPropertyGridEvent& event)
{
    if (event.GetProperty() != nullptr)
        OnPropertyChanged(event.GetProperty());
    // The pane may listen too.
    event.Skip();
}

void CMFCPropertyGridCtrl2::OnSelected(wxPropertyGridEvent& event)
{
    // Shown here in place of the manager's own, which would not wrap Japanese text.
    ShowDescription(event.GetProperty());
}

void CMFCPropertyGridCtrl2::OnSize(wxSizeEvent& event)
{
    // The manager makes its description box at its first size event, before it has taken
    // its size: it would size the box from a placeholder width far below zero, which the
    // toolkit rejects with a warning on every start. Made here with the real size first.
    constexpr int kNotSizedYet = -12345;
    if (m_width == kNotSizedYet) {
        const wxSize client = GetClientSize();
        m_width = std::max(client.x, kInitialSize);
        m_height = std::max(client.y, kInitialSize);
        RecreateControls();
    }
    event.Skip();
    CallAfter([this] { LayoutDescription(GetClientSize()); });
}

wxString CMFCPropertyGridCtrl2::WrappedDescription(const wxString& text, int width) const
{
    width = std::max(1, width - kDescriptionMargin);
    return WrapDescription(text, width, [this](const wxString& piece) {
        return m_pTxtHelpContent->GetTextExtent(piece).x;
    });
}

void CMFCPropertyGridCtrl2::ShowDescription(wxPGProperty* property)
{
    if (m_pTxtHelpCaption == nullptr)
        return;
    if (property == nullptr) {
        SetDescription(wxString(), wxString());
        return;
    }
    // The caption is a static text: an '&' of a label would be taken for a mnemonic.
    SetDescription(wxControl::EscapeMnemonics(property->GetLabel()),
                   WrappedDescription(property->GetHelpString(), GetClientSize().x));
}

void CMFCPropertyGridCtrl2::LayoutDescription(const wxSize& size)
{
    if (m_pTxtHelpContent == nullptr || size.x <= 0 || size.y <= 0)
        return;
    // Tall enough for the caption and the longest description at this width, but never more
    // than half the grid: a taller box would leave the grid less than nothing.
    const int lineHeight = m_pTxtHelpContent->GetCharHeight();
    if (m_longestDescription.width != size.x || m_longestDescription.lineHeight != lineHeight) {
        size_t lines = 1;
        for (auto it = GetGrid()->GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it) {
            const wxString wrapped = WrappedDescription((*it)->GetHelpString(), size.x);
            lines = std::max(lines, static_cast<size_t>(wrapped.Freq('\n')) + 1);
        }
        m_longestDescription = {size.x, lineHeight, lines};
    }
    const size_t lines = m_longestDescription.lines;
    const int wanted = lineHeight * static_cast<int>(lines + 1) + kDescriptionMargin * 2;
    const int height = std::min(wanted, size.y / 2);
    if (GetDescBoxHeight() != height)
        SetDescBoxHeight(height);
    ShowDescription(GetSelection());
}
