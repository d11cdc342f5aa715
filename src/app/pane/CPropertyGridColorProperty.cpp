/*
 * Offers a colour as a drop-down of the eighteen palette entries plus a last custom entry, in
 * place of the system colours the base class lists. Each palette choice carries its own index as
 * its value, so GetColour turns a picked index back into red, green and blue. Picking the custom
 * entry, from the list or with the editor's button, goes to QueryOtherColour: it asks the viewer's
 * prompts for a colour and makes the answer the grid's pending value. DoTranslateVal hands the
 * grid a plain wxColour, and GetColor reads the current one.
 */
#include "app/pane/CPropertyGridColorProperty.h"

#include "app/AppStrings.h"
#include "app/AppText.h"
#include "app/UiPrompts.h"
#include "settings/UiText.h"

#include <wx/odcombo.h>
#include <wx/propgrid/propgrid.h>

#include <array>
#include <string_view>

namespace
{

// One palette entry: a name that goes through Tr when the choices are built, and red, green and
// blue from 0 to 255.
struct PaletteColour {
    std::string_view name;
    unsigned char red, green, blue;
};

// The palette the grid offers before the colour dialog.
constexpr std::array<PaletteColour, 18> kPalette = {{
    {UiText("黒"), 0, 0, 0},
    {UiText("栗色"), 128, 0, 0},
    {UiText("紺"), 0, 0, 128},
    {UiText("紫"), 128, 0, 128},
    {UiText("青緑"), 0, 128, 128},
    {UiText("灰色"), 128, 128, 128},
    {UiText("緑"), 0, 128, 0},
    {UiText("オリーブ"), 128, 128, 0},
    {UiText("茶色"), 166, 124, 81},
    {UiText("青"), 0, 0, 255},
    {UiText("赤紫"), 255, 0, 255},
    {UiText("赤"), 255, 0, 0},
    {UiText("オレンジ"), 247, 148, 28},
    {UiText("銀"), 192, 192, 192},
    {UiText("ライム"), 0, 255, 0},
    {UiText("水色"), 0, 255, 255},
    {UiText("黄"), 255, 255, 0},
    {UiText("白"), 255, 255, 255},
}};

// Choice i has value i, which is the index GetColour looks up in kPalette; the custom entry comes
// last and carries wxPG_COLOUR_CUSTOM as its value.
wxPGChoices PaletteChoices()
{
    wxPGChoices choices;
    for (size_t i = 0; i < kPalette.size(); ++i)
        choices.Add(Tr(kPalette[i].name), static_cast<int>(i));
    choices.Add(AppStrings::OtherColours(), wxPG_COLOUR_CUSTOM);
    return choices;
}

} // namespace

CPropertyGridColorProperty::CPropertyGridColorProperty(const wxString& label, const wxString& name,
                                                       const wxColour& colour)
    : wxSystemColourProperty(label, name)
{
    // The system colours the base offers give way to the palette.
    m_choices.Assign(PaletteChoices());
    // Starts as a custom colour holding the given value, not as one of the palette indexes.
    Init(wxPG_COLOUR_CUSTOM, colour);
}

wxColour CPropertyGridColorProperty::GetColor() const
{
    return GetVal().m_colour;
}

wxColour CPropertyGridColorProperty::GetColour(int index) const
{
    // Any index outside the palette gives white; this includes the custom entry's own index, 18.
    if (index < 0 || index >= static_cast<int>(kPalette.size()))
        return *wxWHITE;
    const PaletteColour& entry = kPalette[static_cast<size_t>(index)];
    return wxColour(entry.red, entry.green, entry.blue);
}

wxVariant CPropertyGridColorProperty::DoTranslateVal(wxColourPropertyValue& value) const
{
    wxVariant variant;
    // The variant holds the bare colour rather than the wxColourPropertyValue.
    variant << value.m_colour;
    return variant;
}

bool CPropertyGridColorProperty::IntToValue(wxVariant& variant, int number, int argFlags) const
{
    // number is a position in the choices, so the entry's value is what tells the custom entry
    // apart.
    const bool other = m_choices.GetValue(static_cast<unsigned>(number)) == wxPG_COLOUR_CUSTOM;
    // With wxPG_PROPERTY_SPECIFIC set, the base's conversion is used and no dialog is opened.
    if (other && !(argFlags & wxPG_PROPERTY_SPECIFIC))
        return QueryOtherColour(variant);
    return wxSystemColourProperty::IntToValue(variant, number, argFlags);
}

bool CPropertyGridColorProperty::OnEvent(wxPropertyGrid* propgrid, wxWindow*, wxEvent& event)
{
    // "その他..." picked from the list, or the editor's own button pressed.
    bool other = propgrid->IsMainButtonEvent(event);
    // For a list pick, the selection alone decides: only the custom entry's index opens the
    // dialog, even if the button test said yes.
    if (event.GetEventType() == wxEVT_COMBOBOX) {
        const auto* list = dynamic_cast<wxOwnerDrawnComboBox*>(propgrid->GetEditorControl());
        other = list != nullptr && list->GetSelection() == GetCustomColourIndex();
    }
    // When the grid already took a new value in this event, no dialog is opened.
    if (!other || propgrid->WasValueChangedInEvent())
        return false;
    // The result is not kept here, because QueryOtherColour puts the colour into the event itself.
    wxVariant chosen;
    return QueryOtherColour(chosen);
}

bool CPropertyGridColorProperty::QueryOtherColour(wxVariant& variant) const
{
    const wxColour chosen = Prompts().ChooseColour(GetGrid(), GetColor());
    // A cancelled dialog gives an invalid colour: false is returned and the value stays as it was.
    if (!chosen.IsOk())
        return false;
    // Only red, green and blue are kept.
    variant << wxColour(chosen.Red(), chosen.Green(), chosen.Blue());
    // Makes the chosen colour the value the grid takes when the event ends.
    SetValueInEvent(variant);
    return true;
}
