// What the parameter grid holds: its four groups in order, the parameter each property edits
// (which names the property) and its kind of editor, the options of the list properties
// and what each property shows for the settings the grid is built from. Labels and
// descriptions come from the parameter table (RenderParameters.h).
#pragma once

#include "platform/Types.h"
#include "settings/RenderParameters.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class PropertyEditor {
    list,    // one of fixed texts, none typed
    color,   // a palette and the colour dialog
    boolean, // "True" or "False"
};

// The texts of a boolean property.
inline constexpr std::string_view kTrueText = "True";
inline constexpr std::string_view kFalseText = "False";

struct PropertyEntry {
    ParameterId parameter;
    PropertyEditor editor;
};

struct PropertyGroup {
    std::string_view name;
    std::span<const PropertyEntry> properties;
};

std::span<const PropertyGroup> PropertyGroups();
// The entry of this parameter.
const PropertyEntry& FindPropertyEntry(ParameterId parameter);
// The property's label and description, from the parameter table.
std::string_view PropertyLabel(const PropertyEntry& entry);
std::string_view PropertyDescription(const PropertyEntry& entry);

// The texts a list property offers, in order; empty for the other properties.
std::vector<std::string> PropertyOptions(ParameterId parameter);
// What a list or boolean property shows for settings; empty for a colour property.
std::string InitialPropertyText(ParameterId parameter, const RenderSettings& settings);
// What a colour property shows for settings: red, green and blue (the top byte dropped).
COLORREF InitialPropertyColor(ParameterId parameter, const RenderSettings& settings);
// Whether the property takes changes when the grid is built from settings.
bool InitiallyEnabled(ParameterId parameter, const RenderSettings& settings);
