// The ten persisted rendering parameters, the material codes and their presets, and the
// readers and one-value writers over the per-user store. A RenderSettings is a plain value
// owned by whoever reads it; the only lasting copy of the values is the store itself.
#pragma once

#include "platform/Types.h"
#include "platform/sys/Failure.h"

#include <span>
#include <string_view>
#include <variant>

constexpr int MATERIAL_PLASTIC = 0;
constexpr int MATERIAL_PAINTED = 1;
constexpr int MATERIAL_MATTE = 2;
constexpr int MATERIAL_METAL = 3;
constexpr int MATERIAL_GLASS = 4;
constexpr int MATERIAL_GLASS_CLEAR = 5;
constexpr int MATERIAL_GOLD = 101;
constexpr int MATERIAL_SILVER = 102;

struct RenderSettings {
    int verticalAxis = 2;      // 0 X, 1 Y, 2 Z
    int axisAngle = 240;       // degrees about the vertical axis
    double displayScale = 1.0; // stored as percent
    int material = MATERIAL_MATTE;
    COLORREF modelColor = 0xC8C8C8;
    int transparency = 0; // percent, 0 opaque
    COLORREF backColor = 0xFFCCCC;
    int gradient = 1; // non-zero: gradient from backColor to backColor2
    COLORREF backColor2 = 0xFFFFFF;
    int floor = 1; // non-zero: floor with shadow and reflection
};

// Names one of the ten parameters (RenderParameters.h).
enum class ParameterId;
// A parameter's value as the record holds it: an int, a colour or, for the display scale, a
// factor.
using ParameterValue = std::variant<int, COLORREF, double>;

// Section and value names in the store.
inline constexpr std::string_view SETTINGS_SECTION_ETC = "ETC";
inline constexpr std::string_view SETTINGS_SECTION_COLOR = "COLOR";

// The materials the pane offers, in list order (clear glass is not offered).
std::span<const int> OfferedMaterials();

// The pane's name of a material code (UTF-8), or an empty view for a code without a name.
std::string_view MaterialName(int material);

// Sets modelColor and transparency for glass, clear glass, gold and silver; other codes keep
// the record as it is.
void ApplyMaterialPreset(RenderSettings& settings);

// Reads through the profile functions: a missing or unreadable value gives its default.
void LoadRenderSettings(RenderSettings& settings);

// Reads the store afresh, keeping the caller's value for anything missing; when the store
// exists but cannot be read at all the record is left untouched and no preset is applied.
void ReadRenderSettingsFromRegistry(RenderSettings& settings);
// The same; false, with why in *failure when given, when the store is there but unreadable.
bool ReadRenderSettingsFromRegistry(RenderSettings& settings, Failure* failure);

// Writes one value at once, in the stored form of its parameter (RenderParameters.h says where
// each lives); a failed write leaves the store as it was, and a factor whose percent does not
// fit in 32 bits is not written.
void Save(ParameterId id, ParameterValue value);
// Save for each parameter.
void SaveAxis(int axis);
void SaveAngle(int angle);
void SaveScale(double scale);
void SaveMaterial(int material);
void SaveModelColor(COLORREF color);
void SaveTransparency(int transparency);
void SaveBackColor(COLORREF color);
void SaveGradient(int gradient);
void SaveBackColor2(COLORREF color);
void SaveFloor(int floor);
