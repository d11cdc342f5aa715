#include "settings/PropertyChange.h"

#include "settings/ParameterDocument.h"
#include "settings/PropertyLayout.h"
#include "settings/PropertyValues.h"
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
    for (int i = 0; i < static_cast<int>(OfferedMaterials().size()); ++i) {
        const int code = MaterialCodeFromIndex(i);
        if (text == MaterialName(code))
            return code;
    }
    return std::nullopt;
}

void ApplyAxis(std::string_view text)
{
    if (Contains(text, "X"))
        SaveAxis(0);
    else if (Contains(text, "Y"))
        SaveAxis(1);
    else if (Contains(text, "Z"))
        SaveAxis(2);
}

void ApplyAngle(std::string_view text)
{
    // The last character is the degree sign; UTF-8 spells it in two bytes.
    if (!text.empty()) {
        size_t last = text.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0u) == 0x80u)
            --last;
        text = text.substr(0, last);
    }
    SaveAngle(ReadLeadingInt(text));
}

void ApplyMaterial(PropertyGridAccess& grid, std::string_view text)
{
    const std::optional<int> code = MaterialOfText(text);
    if (!code)
        return;
    SaveMaterial(*code);
    const bool ownColour = *code < MATERIAL_GLASS;
    grid.EnableProperty(PROP_COLOR, ownColour);
    grid.EnableProperty(PROP_TRANSP, ownColour);
}

void ApplyGradient(PropertyGridAccess& grid, std::string_view text)
{
    const int flag = Contains(text, kTrueText) ? 1 : 0;
    SaveGradient(flag);
    grid.EnableProperty(PROP_BACK2, flag == 1);
}

} // namespace

void ApplyPropertyValue(PropertyGridAccess& grid, const PropertyValue& value)
{
    const std::string_view text = value.text;
    switch (value.data) {
    case PROP_AXIS:
        ApplyAxis(text);
        break;
    case PROP_ANGLE:
        ApplyAngle(text);
        break;
    case PROP_SCALE:
        SaveScale(ReadLeadingDouble(text));
        break;
    case PROP_MATERIAL:
        ApplyMaterial(grid, text);
        break;
    case PROP_COLOR:
        SaveModelColor(value.color);
        break;
    case PROP_TRANSP:
        SaveTransparency(ReadLeadingInt(text));
        break;
    case PROP_BACK:
        SaveBackColor(value.color);
        break;
    case PROP_GRAD:
        ApplyGradient(grid, text);
        break;
    case PROP_BACK2:
        SaveBackColor2(value.color);
        break;
    case PROP_FLOOR:
        SaveFloor(Contains(text, kTrueText) ? 1 : 0);
        break;
    default:
        break;
    }
}

void ApplyPropertyChange(PropertyGridAccess& grid, const PropertyValue& value,
                         ParameterDocument* document)
{
    ApplyPropertyValue(grid, value);
    if (value.data == PROP_MATERIAL) {
        // The store then holds what the re-enabled properties show, not the preset of the
        // material picked before.
        const std::optional<int> code = MaterialOfText(value.text);
        if (code && *code < MATERIAL_GLASS) {
            SaveModelColor(grid.PropertyColor(PROP_COLOR));
            SaveTransparency(ParseTransparencyProp(grid.PropertyText(PROP_TRANSP)));
        }
    }
    if (document != nullptr && document->IsAutoRedraw())
        document->ReloadModel();
}
