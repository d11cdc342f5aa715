// One description of each of the ten rendering parameters: where the store keeps it, its
// default, the values the command line takes for it and its help text, and the label and
// description the parameter pane shows. The store's readers and writers, the command line and
// the pane all read this table; its order is the order the store is read in.
#pragma once

#include "settings/RenderSettings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

enum class ParameterId : int {
    axis,
    angle,
    scale,
    material,
    modelColor,
    transparency,
    backColor,
    backColor2,
    gradient,
    floor,
};
inline constexpr std::size_t kRenderParameterCount = 10;

// A word the command line takes for a value: an axis, a material, on or off.
struct ParameterWord {
    std::string_view word;
    int value;
};

// Numbers the command line takes: low (or above it) to high; whole numbers for an int field.
struct NumberRange {
    double low;
    double high;
    bool lowIncluded = true;
};

struct RenderParameter {
    using Field =
        std::variant<int RenderSettings::*, COLORREF RenderSettings::*, double RenderSettings::*>;

    ParameterId id;
    // The store: section and value name, and the record's field. The default is the field's in
    // a default-constructed RenderSettings; a double is stored as percent.
    std::string_view section;
    std::string_view key;
    Field field;

    // The command line; a parameter without an option of its own is set through another's.
    std::string_view option = {};
    std::string_view valueHint = {};
    std::string_view help = {}; // may run to more lines, separated by '\n'
    std::span<const ParameterWord> words = {};
    std::optional<NumberRange> numbers = {};
    std::span<const int> codes = {}; // when given, the only numbers taken
    // Reads an option's text into the record; null: by words, numbers and codes, or as
    // RRGGBB for a colour.
    bool (*readText)(const RenderParameter& parameter, std::string_view text,
                     RenderSettings& settings) = nullptr;

    // The pane's label and the description it shows under the grid (UTF-8; '\n' breaks a line).
    std::string_view label = {};
    std::string_view description = {};

    // Whether a new value stands the model anew in the view: the orientation and size it
    // gives replace the turn, zoom and pan the person gave the view. The others leave them.
    bool orients = false;
};

std::span<const RenderParameter> RenderParameters();
const RenderParameter& GetRenderParameter(ParameterId id);
// The parameter whose command-line option is option ("--axis"), or null.
const RenderParameter* FindRenderParameterByOption(std::string_view option);

// A value in stored form: a colour as its bit pattern, a factor as percent truncated toward
// zero; nothing for a number that does not fit in 32 bits (or is not a number).
std::optional<std::int32_t> StoredForm(const RenderParameter& parameter, ParameterValue value);
// The default in stored form (the display scale as percent).
std::int32_t StoredDefault(const RenderParameter& parameter);
// Puts a stored 32-bit value into the record: colours as their bit pattern, the scale as an
// unsigned percent divided by 100.
void AssignStored(const RenderParameter& parameter, RenderSettings& settings, std::int32_t stored);
// Whether a and b agree on every parameter that orients the view.
bool SameOrientation(const RenderSettings& a, const RenderSettings& b);
// Reads a command-line value into the record, with what comes with it (a material's preset,
// the gradient switched on by its colour); false, record unchanged, for a value not taken.
bool ReadOptionText(const RenderParameter& parameter, std::string_view text,
                    RenderSettings& settings);
