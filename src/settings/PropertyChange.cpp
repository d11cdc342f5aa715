/*
 * Turns a value committed in the parameter grid into stored parameters and then into a redraw.
 * ApplyPropertyValue reads the property's text, or takes its colour, according to the parameter it
 * edits and saves the result. The material and gradient handlers also switch their dependent
 * properties on or off through PropertyGridAccess. ApplyPropertyChange runs that step first,
 * copies the grid's colour and transparency back after a material without a colour of its own, and
 * only then asks the document to redraw, so the redraw sees the saved values.
 */
#include "settings/PropertyChange.h"

#include "settings/ParameterDocument.h"
#include "settings/PropertyLayout.h"
#include "settings/PropertyValues.h"
#include "settings/RenderParameters.h"
#include "settings/RenderSettings.h"

#include <optional>
#include <string_view>

namespace
{

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The code of the offered material whose name is exactly text.
std::optional<int> MaterialOfText(std::string_view text)
{
    // The text must equal an offered name in full, checked in list order; a text that names no
    // offered material gives nothing.
    for (int i = 0; i < static_cast<int>(OfferedMaterials().size()); ++i) {
        const int code = MaterialCodeFromIndex(i);
        if (text == MaterialName(code))
            return code;
    }
    return std::nullopt;
}

void ApplyAxis(std::string_view text)
{
    // Each axis label carries its letter, so the Y label saves 1; a text with none of X, Y or Z
    // saves nothing.
    if (Contains(text, "X"))
        Save(ParameterId::axis, 0);
    else if (Contains(text, "Y"))
        Save(ParameterId::axis, 1);
    else if (Contains(text, "Z"))
        Save(ParameterId::axis, 2);
}

void ApplyAngle(std::string_view text)
{
    // The last character is the degree sign; UTF-8 spells it in two bytes.
    if (!text.empty()) {
        size_t last = text.size() - 1;
        // Steps back over the continuation bytes to the sign's lead byte and cuts there, so " 30°"
        // becomes " 30" and reads as 30.
        while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0u) == 0x80u)
            --last;
        text = text.substr(0, last);
    }
    Save(ParameterId::angle, ReadLeadingInt(text));
}

void ApplyMaterial(PropertyGridAccess& grid, std::string_view text)
{
    const std::optional<int> code = MaterialOfText(text);
    if (!code)
        return;
    Save(ParameterId::material, *code);
    // This is the rule InitiallyEnabled uses when the grid is built, so after a change the enable
    // states match what a freshly built grid would show.
    const bool ownColour = *code < MATERIAL_GLASS;
    grid.EnableProperty(ParameterId::modelColor, ownColour);
    grid.EnableProperty(ParameterId::transparency, ownColour);
}

void ApplyGradient(PropertyGridAccess& grid, std::string_view text)
{
    // "True" saves 1 and enables the bottom colour; any other text saves 0 and disables it.
    const int flag = Contains(text, kTrueText) ? 1 : 0;
    Save(ParameterId::gradient, flag);
    grid.EnableProperty(ParameterId::backColor2, flag == 1);
}

} // namespace

void ApplyPropertyValue(PropertyGridAccess& grid, const PropertyValue& value)
{
    const std::string_view text = value.text;
    switch (value.parameter) {
    case ParameterId::axis:
        ApplyAxis(text);
        break;
    case ParameterId::angle:
        ApplyAngle(text);
        break;
    case ParameterId::scale:
        Save(ParameterId::scale, ReadLeadingDouble(text));
        break;
    case ParameterId::material:
        ApplyMaterial(grid, text);
        break;
    case ParameterId::transparency:
        Save(ParameterId::transparency, ReadLeadingInt(text));
        break;
    case ParameterId::gradient:
        ApplyGradient(grid, text);
        break;
    case ParameterId::floor:
        Save(ParameterId::floor, Contains(text, kTrueText) ? 1 : 0);
        break;
    case ParameterId::modelColor:
    case ParameterId::backColor:
    case ParameterId::backColor2:
        // Colour properties carry their value in value.color, and their text is not read.
        Save(value.parameter, value.color);
        break;
    }
}

void ApplyPropertyChange(PropertyGridAccess& grid, const PropertyValue& value,
                         ParameterDocument* document)
{
    ApplyPropertyValue(grid, value);
    if (value.parameter == ParameterId::material) {
        // The store then holds what the re-enabled properties show, not the preset of the
        // material picked before.
        const std::optional<int> code = MaterialOfText(value.text);
        if (code && *code < MATERIAL_GLASS) {
            Save(ParameterId::modelColor, grid.PropertyColor(ParameterId::modelColor));
            Save(ParameterId::transparency,
                 ParseTransparencyProp(grid.PropertyText(ParameterId::transparency)));
        }
    }
    // Without a document, or with its switch off, the values are only saved.
    if (document == nullptr || !document->IsAutoRedraw())
        return;
    // What only colours the picture needs no new reading of the file.
    if (GetRenderParameter(value.parameter).orients)
        document->ReloadModel();
    else
        document->RedrawModel();
}
