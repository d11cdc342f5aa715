// What the parameter grid holds: its four groups in order, the data value that names each
// property, the parameter it edits and its kind of editor, the options of the list properties
// and what each property shows for the settings the grid is built from. Labels and
// descriptions come from the parameter table (RenderParameters.h).
#pragma once

#include "platform/Types.h"
#include "settings/RenderParameters.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The data value of each property, grouped by tens per group; groups carry 0.
enum PropertyData : int {
    PROP_NONE = 0,
    PROP_AXIS = 1,
    PROP_ANGLE = 2,
    PROP_SCALE = 3,
    PROP_MATERIAL = 11,
    PROP_COLOR = 12,
    PROP_TRANSP = 13,
    PROP_BACK = 21,
    PROP_GRAD = 22,
    PROP_BACK2 = 23,
    PROP_FLOOR = 31,
};

enum class PropertyEditor {
    list,    // one of fixed texts, none typed
    color,   // a palette and the colour dialog
    boolean, // "True" or "False"
};

// The texts of a boolean property.
inline constexpr std::string_view kTrueText = "True";
inline constexpr std::string_view kFalseText = "False";

struct PropertyEntry {
    int data;
    ParameterId parameter;
    PropertyEditor editor;
};

struct PropertyGroup {
    std::string_view name;
    std::span<const PropertyEntry> properties;
};

std::span<const PropertyGroup> PropertyGroups();
// The entry with this data value, or null.
const PropertyEntry* FindPropertyEntry(int data);
// The property's label and description, from the parameter table.
std::string_view PropertyLabel(const PropertyEntry& entry);
std::string_view PropertyDescription(const PropertyEntry& entry);

// The texts a list property offers, in order; empty for the other properties.
std::vector<std::string> PropertyOptions(int data);
// What a list or boolean property shows for settings; empty for a colour property.
std::string InitialPropertyText(int data, const RenderSettings& settings);
// What a colour property shows for settings: red, green and blue (the top byte dropped).
COLORREF InitialPropertyColor(int data, const RenderSettings& settings);
// Whether the property takes changes when the grid is built from settings.
bool InitiallyEnabled(int data, const RenderSettings& settings);
