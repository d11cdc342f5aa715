#include "settings/PropertyLayout.h"

#include "settings/PropertyValues.h"

#include <array>

namespace
{

constexpr PropertyEntry kViewProperties[] = {
    {PROP_AXIS, ParameterId::axis, PropertyEditor::list},
    {PROP_ANGLE, ParameterId::angle, PropertyEditor::list},
    {PROP_SCALE, ParameterId::scale, PropertyEditor::list},
};
constexpr PropertyEntry kMaterialProperties[] = {
    {PROP_MATERIAL, ParameterId::material, PropertyEditor::list},
    {PROP_COLOR, ParameterId::modelColor, PropertyEditor::color},
    {PROP_TRANSP, ParameterId::transparency, PropertyEditor::list},
};
constexpr PropertyEntry kBackgroundProperties[] = {
    {PROP_BACK, ParameterId::backColor, PropertyEditor::color},
    {PROP_GRAD, ParameterId::gradient, PropertyEditor::boolean},
    {PROP_BACK2, ParameterId::backColor2, PropertyEditor::color},
};
constexpr PropertyEntry kOptionProperties[] = {
    {PROP_FLOOR, ParameterId::floor, PropertyEditor::boolean},
};

constexpr std::array<PropertyGroup, 4> kGroups = {{
    {"ビュー情報", kViewProperties},
    {"モデル材質", kMaterialProperties},
    {"背景色", kBackgroundProperties},
    {"オプション", kOptionProperties},
}};

constexpr int kOfferedAngles = 12;
constexpr int kOfferedScales = 11;
constexpr int kOfferedAxes = 3;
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

const PropertyEntry* FindPropertyEntry(int data)
{
    for (const PropertyGroup& group : kGroups) {
        for (const PropertyEntry& entry : group.properties) {
            if (entry.data == data)
                return &entry;
        }
    }
    return nullptr;
}

std::string_view PropertyLabel(const PropertyEntry& entry)
{
    return GetRenderParameter(entry.parameter).label;
}

std::string_view PropertyDescription(const PropertyEntry& entry)
{
    return GetRenderParameter(entry.parameter).description;
}

std::vector<std::string> PropertyOptions(int data)
{
    std::vector<std::string> options;
    switch (data) {
    case PROP_AXIS:
        for (int axis = 0; axis < kOfferedAxes; ++axis)
            options.push_back(FormatAxisLabel(axis));
        break;
    case PROP_ANGLE:
        for (int i = 0; i < kOfferedAngles; ++i)
            options.push_back(FormatAngleLabel(i));
        break;
    case PROP_SCALE:
        for (int i = 0; i < kOfferedScales; ++i)
            options.push_back(FormatScaleLabel(i));
        break;
    case PROP_MATERIAL:
        for (int i = 0; i < static_cast<int>(OfferedMaterials().size()); ++i)
            options.emplace_back(MaterialName(MaterialCodeFromIndex(i)));
        break;
    case PROP_TRANSP:
        for (int i = 0; i < kOfferedTransparencies; ++i)
            options.push_back(FormatTransparencyLabel(i * kTransparencyStep));
        break;
    default:
        break;
    }
    return options;
}

std::string InitialPropertyText(int data, const RenderSettings& settings)
{
    switch (data) {
    case PROP_AXIS:
        return FormatAxisLabel(settings.verticalAxis);
    case PROP_ANGLE:
        // The division truncates toward zero: 245 shows as 240 and -30 as -30.
        return FormatAngleLabel(settings.axisAngle / 30);
    case PROP_SCALE:
        return FormatScaleLabel(ScaleIndexOf(settings.displayScale));
    case PROP_MATERIAL:
        return std::string(MaterialName(settings.material));
    case PROP_TRANSP:
        return FormatTransparencyLabel(settings.transparency);
    case PROP_GRAD:
        return BooleanText(settings.gradient);
    case PROP_FLOOR:
        return BooleanText(settings.floor);
    default:
        return {};
    }
}

COLORREF InitialPropertyColor(int data, const RenderSettings& settings)
{
    const PropertyEntry* entry = FindPropertyEntry(data);
    if (entry == nullptr || entry->editor != PropertyEditor::color)
        return 0;
    const auto field =
        std::get<COLORREF RenderSettings::*>(GetRenderParameter(entry->parameter).field);
    return settings.*field & 0xFFFFFFu;
}

bool InitiallyEnabled(int data, const RenderSettings& settings)
{
    switch (data) {
    case PROP_COLOR:
    case PROP_TRANSP:
        // Glass, clear glass, gold and silver bring their own colour.
        return settings.material < MATERIAL_GLASS;
    case PROP_BACK2:
        return settings.gradient != 0;
    default:
        return true;
    }
}
