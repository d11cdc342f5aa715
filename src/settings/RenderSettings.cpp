/*
 * Holds the material code and name tables, and moves the rendering parameters between a
 * RenderSettings record and the profile store by walking the RenderParameters table. Both readers
 * convert each stored int with AssignStored and only then call ApplyMaterialPreset, so a preset
 * material's colour and transparency win over whatever the store held for them. Each write goes
 * through Save, which turns one value into its stored form with StoredForm before writing it.
 */
#include "settings/RenderSettings.h"

#include "platform/ProfileStore.h"
#include "settings/RenderParameters.h"
#include "settings/UiText.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{

struct MaterialEntry {
    int code;
    std::string_view name;
};

// MATERIAL_GLASS_CLEAR has no entry, so MaterialName gives an empty view for it.
constexpr std::array<MaterialEntry, 7> kMaterialNames = {{
    {MATERIAL_PLASTIC, UiText("プラスティック面")},
    {MATERIAL_PAINTED, UiText("塗装面")},
    {MATERIAL_MATTE, UiText("つや消し")},
    {MATERIAL_METAL, UiText("金属面")},
    {MATERIAL_GLASS, UiText("ガラス")},
    {MATERIAL_GOLD, UiText("金メッキ")},
    {MATERIAL_SILVER, UiText("銀メッキ")},
}};

constexpr std::array<int, 7> kOfferedMaterials = {
    MATERIAL_PLASTIC, MATERIAL_PAINTED, MATERIAL_MATTE, MATERIAL_METAL,
    MATERIAL_GLASS,   MATERIAL_GOLD,    MATERIAL_SILVER};

} // namespace

std::span<const int> OfferedMaterials()
{
    return kOfferedMaterials;
}

std::string_view MaterialName(int material)
{
    // A linear search over seven entries; the first entry with a matching code wins.
    for (const MaterialEntry& entry : kMaterialNames) {
        if (entry.code == material)
            return entry.name;
    }
    return {};
}

void ApplyMaterialPreset(RenderSettings& settings)
{
    // Runs after the stored values are assigned. For example, MATERIAL_GLASS with a stored
    // transparency of 20 ends at 70.
    switch (settings.material) {
    case MATERIAL_GLASS:
        settings.modelColor = 0xFCFCFC;
        settings.transparency = 70;
        break;
    case MATERIAL_GLASS_CLEAR:
        settings.modelColor = 0xFCFCFC;
        settings.transparency = 90;
        break;
    case MATERIAL_GOLD:
        settings.modelColor = 0x1E9ECC;
        settings.transparency = 0;
        break;
    case MATERIAL_SILVER:
        settings.modelColor = 0xE6EDF0;
        settings.transparency = 0;
        break;
    default:
        break;
    }
}

void LoadRenderSettings(RenderSettings& settings)
{
    const ProfileStore store;
    // StoredDefault is passed as the fallback, so a missing value comes back already in stored
    // form and takes the same AssignStored path as a stored one.
    for (const RenderParameter& parameter : RenderParameters())
        AssignStored(
            parameter, settings,
            store.GetProfileInt(parameter.section, parameter.key, StoredDefault(parameter)));
    // Must follow the loop, because the material itself is one of the values just read.
    ApplyMaterialPreset(settings);
}

void ReadRenderSettingsFromRegistry(RenderSettings& settings)
{
    // Any failure reason is discarded; only the record's contents tell the outcome.
    ReadRenderSettingsFromRegistry(settings, nullptr);
}

bool ReadRenderSettingsFromRegistry(RenderSettings& settings, Failure* failure)
{
    const std::optional<ProfileStore::Snapshot> snapshot = ProfileStore().Read(failure);
    // Returns before any assignment, so a partly read store never mixes into the record.
    if (!snapshot)
        return false;
    for (const RenderParameter& parameter : RenderParameters()) {
        // A value absent from the snapshot is skipped, leaving the caller's field as it was.
        if (auto stored = snapshot->ReadInt(parameter.section, parameter.key))
            AssignStored(parameter, settings, *stored);
    }
    ApplyMaterialPreset(settings);
    return true;
}

void Save(ParameterId id, ParameterValue value)
{
    // Looks up the section and key for the parameter.
    const RenderParameter& parameter = GetRenderParameter(id);
    if (const std::optional<std::int32_t> stored = StoredForm(parameter, value))
        // A failed write is dropped on purpose: the store keeps its previous value.
        (void)ProfileStore().WriteProfileInt(parameter.section, parameter.key, *stored);
}

void SaveAxis(int axis)
{
    // The wrapper's parameter type picks the ParameterValue alternative: int here, COLORREF for
    // colours, double for the scale.
    Save(ParameterId::axis, axis);
}

void SaveAngle(int angle)
{
    Save(ParameterId::angle, angle);
}

void SaveScale(double scale)
{
    Save(ParameterId::scale, scale);
}

void SaveMaterial(int material)
{
    Save(ParameterId::material, material);
}

void SaveModelColor(COLORREF color)
{
    Save(ParameterId::modelColor, color);
}

void SaveTransparency(int transparency)
{
    Save(ParameterId::transparency, transparency);
}

void SaveBackColor(COLORREF color)
{
    Save(ParameterId::backColor, color);
}

void SaveGradient(int gradient)
{
    Save(ParameterId::gradient, gradient);
}

void SaveBackColor2(COLORREF color)
{
    Save(ParameterId::backColor2, color);
}

void SaveFloor(int floor)
{
    Save(ParameterId::floor, floor);
}
