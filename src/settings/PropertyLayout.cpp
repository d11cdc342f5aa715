/*
 * Describes the parameter grid as data: four groups of entries, each naming the parameter it edits
 * and its kind of editor. Labels and descriptions come from the parameter table. PropertyOptions
 * builds the fixed texts of the list properties from the formatters in PropertyValues.
 * InitialPropertyText, InitialPropertyColor and InitiallyEnabled give what each property shows
 * when the grid is built from a RenderSettings. These are the same texts that the change handlers
 * in PropertyChange.cpp read back.
 */
#include "settings/PropertyLayout.h"

#include "settings/PropertyValues.h"
#include "settings/UiText.h"

#include <array>

namespace
{

constexpr PropertyEntry kViewProperties[] = {
    {ParameterId::axis, PropertyEditor::list},
    {ParameterId::angle, PropertyEditor::list},
    {ParameterId::scale, PropertyEditor::list},
};
constexpr PropertyEntry kMaterialProperties[] = {
    {ParameterId::material, PropertyEditor::list},
    {ParameterId::modelColor, PropertyEditor::color},
    {ParameterId::transparency, PropertyEditor::list},
};
constexpr PropertyEntry kBackgroundProperties[] = {
    {ParameterId::backColor, PropertyEditor::color},
    {ParameterId::gradient, PropertyEditor::boolean},
    {ParameterId::backColor2, PropertyEditor::color},
};
constexpr PropertyEntry kOptionProperties[] = {
    {ParameterId::floor, PropertyEditor::boolean},
};

// The group order and the entry order are the grid's order; each of the ten parameters appears
// exactly once, which FindPropertyEntry relies on.
constexpr std::array<PropertyGroup, 4> kGroups = {{
    {UiText("ビュー情報"), kViewProperties},
    {UiText("モデル材質"), kMaterialProperties},
    {UiText("背景色"), kBackgroundProperties},
    {UiText("オプション"), kOptionProperties},
}};

constexpr int kOfferedAngles = 12;
constexpr int kOfferedScales = 11;
constexpr int kOfferedAxes = 3;
// Ten options starting at 0 and rising by 10 give 0 to 90 percent, so 100 is not offered in the
// grid although the command line takes it.
constexpr int kTransparencyStep = 10;
constexpr int kOfferedTransparencies = 10;

std::string BooleanText(int value)
{
    return std::string(value != 0 ? kTrueText : kFalseText);
}

} // namespace

std::span<const PropertyGroup> PropertyGroups()
{
    return kGroups;
}

const PropertyEntry& FindPropertyEntry(ParameterId parameter)
{
    // Searches every group in turn; because each parameter appears once, the last match is also
    // the only one.
    const PropertyEntry* found = nullptr;
    for (const PropertyGroup& group : kGroups) {
        for (const PropertyEntry& entry : group.properties) {
            if (entry.parameter == parameter)
                found = &entry;
        }
    }
    // Every parameter has its property.
    return *found;
}

std::string_view PropertyLabel(const PropertyEntry& entry)
{
    return GetRenderParameter(entry.parameter).label;
}

std::string_view PropertyDescription(const PropertyEntry& entry)
{
    return GetRenderParameter(entry.parameter).description;
}

std::vector<std::string> PropertyOptions(ParameterId parameter)
{
    std::vector<std::string> options;
    switch (parameter) {
    case ParameterId::axis:
        for (int axis = 0; axis < kOfferedAxes; ++axis)
            options.push_back(FormatAxisLabel(axis));
        break;
    case ParameterId::angle:
        for (int i = 0; i < kOfferedAngles; ++i)
            options.push_back(FormatAngleLabel(i));
        break;
    case ParameterId::scale:
        for (int i = 0; i < kOfferedScales; ++i)
            options.push_back(FormatScaleLabel(i));
        break;
    case ParameterId::material:
        for (int i = 0; i < static_cast<int>(OfferedMaterials().size()); ++i)
            options.emplace_back(MaterialName(MaterialCodeFromIndex(i)));
        break;
    case ParameterId::transparency:
        for (int i = 0; i < kOfferedTransparencies; ++i)
            options.push_back(FormatTransparencyLabel(i * kTransparencyStep));
        break;
    default:
        break;
    }
    return options;
}

std::string InitialPropertyText(ParameterId parameter, const RenderSettings& settings)
{
    switch (parameter) {
    case ParameterId::axis:
        // The stored axis code is formatted directly, so a code outside 0..2 shows an empty text.
        return FormatAxisLabel(settings.verticalAxis);
    // An angle of 360 gives index 12, past the offered indices, and shows as 0°.
    case ParameterId::angle:
        // The division truncates toward zero: 245 shows as 240 and -30 as -30.
        return FormatAngleLabel(settings.axisAngle / 30);
    case ParameterId::scale:
        // A scale that is not within 0.01 of an offered one shows the label of index 0, " 0.8".
        return FormatScaleLabel(ScaleIndexOf(settings.displayScale));
    case ParameterId::material:
        return std::string(MaterialName(settings.material));
    case ParameterId::transparency:
        return FormatTransparencyLabel(settings.transparency);
    case ParameterId::gradient:
        return BooleanText(settings.gradient);
    case ParameterId::floor:
        return BooleanText(settings.floor);
    default:
        return {};
    }
}

COLORREF InitialPropertyColor(ParameterId parameter, const RenderSettings& settings)
{
    if (FindPropertyEntry(parameter).editor != PropertyEditor::color)
        return 0;
    // Only the three colour-editor entries get this far, and all of them are COLORREF fields, so
    // std::get finds its alternative.
    const auto field = std::get<COLORREF RenderSettings::*>(GetRenderParameter(parameter).field);
    return settings.*field & 0xFFFFFFu;
}

bool InitiallyEnabled(ParameterId parameter, const RenderSettings& settings)
{
    switch (parameter) {
    case ParameterId::modelColor:
    case ParameterId::transparency:
        // Glass, clear glass, gold and silver bring their own colour.
        return settings.material < MATERIAL_GLASS;
    // This matches ApplyGradient: the bottom colour takes changes only while the gradient is on.
    case ParameterId::backColor2:
        return settings.gradient != 0;
    default:
        return true;
    }
}
