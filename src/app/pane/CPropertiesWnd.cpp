#include "app/pane/CPropertiesWnd.h"

#include "app/AppStrings.h"
#include "app/AppText.h"
#include "app/DocumentOpen.h"
#include "app/Resource.h"
#include "app/UiPrompts.h"
#include "app/pane/CMFCPropertyGridCtrl2.h"
#include "app/pane/CPropertiesToolBar.h"
#include "app/pane/CPropertyGridColorProperty.h"
#include "app/pane/CPropertyGridListProperty.h"
#include "app/pane/FindActiveDocument.h"
#include "settings/PropertyLayout.h"
#include "settings/RenderSettings.h"

#include <wx/docview.h>
#include <wx/fontenum.h>
#include <wx/gdicmn.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <string_view>

namespace
{

constexpr wxWindowID kGridId = 2;
constexpr wxWindowID kToolBarId = 183;
constexpr int kGridCharacterPixels = 14;
const char kJapaneseFace[] = "Noto Sans CJK JP";
// Room beside a value for the drop-down button and the colour swatch, in pixels.
constexpr int kValueExtra = 56;
// The grid's own spacing above and below a row's text, before it makes room for Japanese.
constexpr int kRowSpacing = 2;
// Room a label keeps before and after its text, in pixels.
constexpr int kLabelPadding = 24;

// The point size whose characters are kGridCharacterPixels high on a screen of this many dots
// per inch.
double GridFontPointSize(int ppi)
{
    return kGridCharacterPixels * 72.0 / (ppi > 0 ? ppi : 96);
}

wxString U(std::string_view text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

wxColour ToColour(COLORREF color)
{
    return wxColour(RedOf(color), GreenOf(color), BlueOf(color));
}

wxPGProperty* CreateProperty(const PropertyEntry& entry, const RenderSettings& settings)
{
    const wxString label = Tr(PropertyLabel(entry));
    const wxString name = U(GetRenderParameter(entry.parameter).key);
    const std::string text = InitialPropertyText(entry.parameter, settings);
    wxPGProperty* property = nullptr;
    switch (entry.editor) {
    case PropertyEditor::list: {
        auto* list = new CPropertyGridListProperty(label, name, TrOption(text), text);
        for (const std::string& option : PropertyOptions(entry.parameter))
            list->AddOption(TrOption(option), option);
        property = list;
        break;
    }
    case PropertyEditor::color:
        property = new CPropertyGridColorProperty(
            label, name, ToColour(InitialPropertyColor(entry.parameter, settings)));
        break;
    case PropertyEditor::boolean:
        property = new wxBoolProperty(label, name, text == kTrueText);
        // A double-click on the value turns the switch, as in the lists of other grids.
        property->SetAttribute(wxPG_BOOL_USE_DOUBLE_CLICK_CYCLING, true);
        break;
    }
    property->SetHelpString(Tr(PropertyDescription(entry)));
    return property;
}

} // namespace

CPropertiesWnd::CPropertiesWnd(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN)
{
    // The switches read "True" and "False" in every language, as the change rules read them
    // (the toolkit's catalogue would translate its own).
    wxPropertyGrid::SetBoolChoices(U(kTrueText), U(kFalseText));
    m_propGrid = new CMFCPropertyGridCtrl2(this, kGridId);
    BuildPropertyTree();
    m_paneToolBar = new CPropertiesToolBar(this, kToolBarId);

    Bind(wxEVT_SIZE, &CPropertiesWnd::OnSize, this);
    Bind(wxEVT_SET_FOCUS, &CPropertiesWnd::OnSetFocus, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CPropertiesWnd::OnSysColourChanged, this);
    Bind(wxEVT_DPI_CHANGED, [this](wxDPIChangedEvent& event) {
        event.Skip();
        UpdateGridFont();
    });
    Bind(wxEVT_MENU, &CPropertiesWnd::OnOpenStlFile, this, ID_PANE_OPEN_STL);
    Bind(wxEVT_UPDATE_UI, &CPropertiesWnd::OnUpdateOpenStlFile, this, ID_PANE_OPEN_STL);
    for (int command : {ID_EDIT_COPY, ID_VIEW_BMP_OUTPUT, ID_VIEW_PREVIEW}) {
        Bind(wxEVT_MENU, &CPropertiesWnd::OnDocumentCommand, this, command);
        Bind(wxEVT_UPDATE_UI, &CPropertiesWnd::OnUpdateDocumentCommand, this, command);
    }
    SetInitialSize(wxSize(GetDefaultWidth(), -1));
    AdjustLayout();
}

CPropertiesWnd::~CPropertiesWnd() = default;

void CPropertiesWnd::BuildPropertyTree()
{
    UpdateGridFont();
    RenderSettings settings;
    LoadRenderSettings(settings);
    for (const PropertyGroup& group : PropertyGroups()) {
        wxPGProperty* category = m_propGrid->Append(new wxPropertyCategory(Tr(group.name)));
        for (const PropertyEntry& entry : group.properties) {
            wxPGProperty* property = CreateProperty(entry, settings);
            m_propGrid->AddProperty(category, property, entry.parameter);
            if (!InitiallyEnabled(entry.parameter, settings))
                m_propGrid->EnableProperty(property, false);
            *PropertyMember(entry.parameter) = property;
        }
    }
}

wxPGProperty** CPropertiesWnd::PropertyMember(ParameterId parameter)
{
    switch (parameter) {
    case ParameterId::axis:
        return &m_pAxisProp;
    case ParameterId::angle:
        return &m_pAngleProp;
    case ParameterId::scale:
        return &m_pScaleProp;
    case ParameterId::material:
        return &m_pMaterialProp;
    case ParameterId::modelColor:
        return &m_pColorProp;
    case ParameterId::transparency:
        return &m_pTranspProp;
    case ParameterId::backColor:
        return &m_pBackProp;
    case ParameterId::gradient:
        return &m_pGradProp;
    case ParameterId::backColor2:
        return &m_pBack2Prop;
    case ParameterId::floor:
        break;
    }
    return &m_pFloorProp;
}

void CPropertiesWnd::AdjustLayout()
{
    if (m_propGrid == nullptr || m_paneToolBar == nullptr)
        return;
    const wxSize client = GetClientSize();
    // Not laid out yet: the grid would size its description box below zero.
    if (client.x <= 0 || client.y <= 0)
        return;
    const int toolBarHeight = m_paneToolBar->GetBestSize().y;
    const wxSize gridSize(client.x, std::max(0, client.y - toolBarHeight));
    m_paneToolBar->SetSize(0, 0, client.x, toolBarHeight);
    m_propGrid->SetSize(0, toolBarHeight, gridSize.x, gridSize.y);
    m_propGrid->LayoutDescription(gridSize);
    // Labels are never cut: the value column takes whatever width is left.
    wxPropertyGrid* grid = m_propGrid->GetGrid();
    if (grid->GetClientSize().x > LabelColumnWidth())
        grid->SetSplitterPosition(LabelColumnWidth());
}

void CPropertiesWnd::UpdateGridFont()
{
    // GTK has no menu font of its own: the interface font brings its weight and slant.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // 14-pixel characters: the em, not the line (wx's pixel size would pick a point size whose
    // whole line fits in 14 pixels).
    // The display's dots include the toolkit's scale factor, which scales the font again.
    font.SetFractionalPointSize(
        GridFontPointSize(static_cast<int>(wxGetDisplayPPI().y / GetContentScaleFactor())));
    // A face drawn for Japanese when there is one: a Latin face with borrowed Japanese glyphs
    // sets labels and values on different baselines.
    if (wxFontEnumerator::IsValidFacename(kJapaneseFace))
        font.SetFaceName(kJapaneseFace);
    m_gridFont = font;
    if (m_propGrid == nullptr)
        return;
    m_propGrid->SetFont(m_gridFont);
    wxPropertyGrid* grid = m_propGrid->GetGrid();
    // The grid sizes its rows by Latin letters; Japanese glyphs of the same font stand taller.
    const int latin = grid->GetTextExtent("jG").y;
    const int japanese = grid->GetTextExtent(U("縦軸グラデーション")).y;
    grid->SetVerticalSpacing(kRowSpacing + std::max(0, japanese - latin + 1) / 2);
    // The group captions in the text colour: the grid's own grey reads as disabled.
    grid->SetCaptionTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    grid->Refresh();
    AdjustLayout();
}

int CPropertiesWnd::LabelColumnWidth() const
{
    wxPropertyGrid* grid = m_propGrid->GetGrid();
    int labelWidth = 0;
    // Measured in bold: a modified value's label is shown so.
    const wxFont bold = grid->GetFont().Bold();
    for (auto it = grid->GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it) {
        int width = 0;
        grid->GetTextExtent((*it)->GetLabel(), &width, nullptr, nullptr, nullptr, &bold);
        labelWidth = std::max(labelWidth, width);
    }
    // The margin with the groups' buttons, the indent of a group's members and the text's own
    // padding on both sides.
    return labelWidth + grid->GetMarginWidth() + kLabelPadding;
}

int CPropertiesWnd::GetDefaultWidth() const
{
    wxPropertyGrid* grid = m_propGrid->GetGrid();
    int valueWidth = 0;
    for (auto it = grid->GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it) {
        wxPGProperty* property = *it;
        valueWidth = std::max(valueWidth, grid->GetTextExtent(property->GetValueAsString()).x);
        const wxPGChoices& choices = property->GetChoices();
        for (unsigned i = 0; choices.IsOk() && i < choices.GetCount(); ++i)
            valueWidth = std::max(valueWidth, grid->GetTextExtent(choices.GetLabel(i)).x);
    }
    const int border = GetSize().x - GetClientSize().x;
    return LabelColumnWidth() + valueWidth + kValueExtra + std::max(0, border);
}

void CPropertiesWnd::SetFocus()
{
    if (m_propGrid != nullptr)
        m_propGrid->GetGrid()->SetFocus();
    else
        wxPanel::SetFocus();
}

void CPropertiesWnd::OnSize(wxSizeEvent& event)
{
    event.Skip();
    AdjustLayout();
}

void CPropertiesWnd::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    SetFocus();
}

void CPropertiesWnd::OnSysColourChanged(wxSysColourChangedEvent& event)
{
    event.Skip();
    UpdateGridFont();
}

void CPropertiesWnd::OnOpenStlFile(wxCommandEvent&)
{
    wxDocument* doc = FindActiveDocument();
    if (doc == nullptr)
        return;
    const wxString path =
        Prompts().ChooseOpenPath(nullptr, AppStrings::PaneOpenFilter(), ShownModelFolder(*doc));
    if (path.empty())
        return;
    wxBusyCursor wait;
    OpenDocumentPath(*doc, path);
}

void CPropertiesWnd::OnUpdateOpenStlFile(wxUpdateUIEvent& event)
{
    event.Enable(true);
}

void CPropertiesWnd::OnDocumentCommand(wxCommandEvent& event)
{
    wxDocument* doc = FindActiveDocument();
    if (doc == nullptr)
        return;
    // A button the document's rule greys does nothing, however the command came.
    wxUpdateUIEvent rule(event.GetId());
    doc->ProcessEvent(rule);
    if (rule.GetSetEnabled() && !rule.GetEnabled())
        return;
    wxCommandEvent command(wxEVT_MENU, event.GetId());
    command.SetEventObject(this);
    doc->ProcessEvent(command);
}

void CPropertiesWnd::OnUpdateDocumentCommand(wxUpdateUIEvent& event)
{
    wxDocument* doc = FindActiveDocument();
    if (doc == nullptr)
        return;
    wxUpdateUIEvent rule(event.GetId());
    doc->ProcessEvent(rule);
    if (rule.GetSetEnabled())
        event.Enable(rule.GetEnabled());
}
