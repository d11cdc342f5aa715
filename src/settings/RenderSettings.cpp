#include "settings/RenderSettings.h"

#include "platform/ProfileStore.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{

struct MaterialEntry {
    int code;
    std::string_view name;
};

constexpr std::array<MaterialEntry, 7> kMaterialNames = {{
    {MATERIAL_PLASTIC, "プラスティック面"},
    {MATERIAL_PAINTED, "塗装面"},
    {MATERIAL_MATTE, "つや消し"},
    {MATERIAL_METAL, "金属面"},
    {MATERIAL_GLASS, "ガラス"},
    {MATERIAL_GOLD, "金メッキ"},
    {MATERIAL_SILVER, "銀メッキ"},
}};

constexpr std::array<int, 7> kOfferedMaterials = {
    MATERIAL_PLASTIC, MATERIAL_PAINTED, MATERIAL_MATTE, MATERIAL_METAL,
    MATERIAL_GLASS,   MATERIAL_GOLD,    MATERIAL_SILVER};

constexpr int kDefaultScalePercent = 100;

// The percent is a 32-bit pattern read as unsigned, so a stored -100 is a huge factor.
double ScaleFromPercent(std::int32_t stored)
{
    return static_cast<double>(static_cast<std::uint32_t>(stored)) / 100.0;
}

COLORREF ColorFromStored(std::int32_t stored)
{
    return static_cast<COLORREF>(stored);
}

void WriteSetting(std::string_view section, std::string_view entry, int value)
{
    // A failed write is dropped on purpose: the store keeps its previous value.
    (void)ProfileStore().WriteProfileInt(section, entry, value);
}

} // namespace

std::span<const int> OfferedMaterials()
{
    return kOfferedMaterials;
}

std::string_view MaterialName(int material)
{
    for (const MaterialEntry& entry : kMaterialNames) {
        if (entry.code == material)
            return entry.name;
    }
    return {};
}

void ApplyMaterialPreset(RenderSettings& settings)
{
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
    const RenderSettings defaults;
    const auto etc = SETTINGS_SECTION_ETC;
    const auto color = SETTINGS_SECTION_COLOR;
    settings.verticalAxis = store.GetProfileInt(etc, "AXIS", defaults.verticalAxis);
    settings.axisAngle = store.GetProfileInt(etc, "ANGLE", defaults.axisAngle);
    settings.displayScale =
        ScaleFromPercent(store.GetProfileInt(etc, "SCALE", kDefaultScalePercent));
    settings.material = store.GetProfileInt(color, "MATERIAL", defaults.material);
    settings.modelColor =
        ColorFromStored(store.GetProfileInt(color, "COLOR", static_cast<int>(defaults.modelColor)));
    settings.transparency = store.GetProfileInt(color, "TRANSP", defaults.transparency);
    settings.backColor =
        ColorFromStored(store.GetProfileInt(color, "BACK", static_cast<int>(defaults.backColor)));
    settings.backColor2 =
        ColorFromStored(store.GetProfileInt(color, "BACK2", static_cast<int>(defaults.backColor2)));
    settings.gradient = store.GetProfileInt(color, "GRAD", defaults.gradient);
    settings.floor = store.GetProfileInt(color, "FLOOR", defaults.floor);
    ApplyMaterialPreset(settings);
}

void ReadRenderSettingsFromRegistry(RenderSettings& settings)
{
    const std::optional<ProfileStore::Snapshot> snapshot = ProfileStore().Read();
    if (!snapshot)
        return;
    const auto etc = SETTINGS_SECTION_ETC;
    const auto color = SETTINGS_SECTION_COLOR;
    if (auto value = snapshot->ReadInt(etc, "AXIS"))
        settings.verticalAxis = *value;
    if (auto value = snapshot->ReadInt(etc, "ANGLE"))
        settings.axisAngle = *value;
    if (auto value = snapshot->ReadInt(etc, "SCALE"))
        settings.displayScale = ScaleFromPercent(*value);
    if (auto value = snapshot->ReadInt(color, "MATERIAL"))
        settings.material = *value;
    if (auto value = snapshot->ReadInt(color, "COLOR"))
        settings.modelColor = ColorFromStored(*value);
    if (auto value = snapshot->ReadInt(color, "TRANSP"))
        settings.transparency = *value;
    if (auto value = snapshot->ReadInt(color, "BACK"))
        settings.backColor = ColorFromStored(*value);
    if (auto value = snapshot->ReadInt(color, "BACK2"))
        settings.backColor2 = ColorFromStored(*value);
    if (auto value = snapshot->ReadInt(color, "GRAD"))
        settings.gradient = *value;
    if (auto value = snapshot->ReadInt(color, "FLOOR"))
        settings.floor = *value;
    ApplyMaterialPreset(settings);
}

void SaveAxis(int axis)
{
    WriteSetting(SETTINGS_SECTION_ETC, "AXIS", axis);
}

void SaveAngle(int angle)
{
    WriteSetting(SETTINGS_SECTION_ETC, "ANGLE", angle);
}

void SaveScale(double scale)
{
    const double percent = std::trunc(scale * 100.0);
    // Converting a NaN or an out-of-range double to int is undefined; such a factor is not
    // stored at all.
    if (!(percent >= static_cast<double>(INT32_MIN) && percent <= static_cast<double>(INT32_MAX)))
        return;
    WriteSetting(SETTINGS_SECTION_ETC, "SCALE", static_cast<int>(percent));
}

void SaveMaterial(int material)
{
    WriteSetting(SETTINGS_SECTION_COLOR, "MATERIAL", material);
}

void SaveModelColor(COLORREF color)
{
    WriteSetting(SETTINGS_SECTION_COLOR, "COLOR", static_cast<int>(color));
}

void SaveTransparency(int transparency)
{
    WriteSetting(SETTINGS_SECTION_COLOR, "TRANSP", transparency);
}

void SaveBackColor(COLORREF color)
{
    WriteSetting(SETTINGS_SECTION_COLOR, "BACK", static_cast<int>(color));
}

void SaveGradient(int gradient)
{
    WriteSetting(SETTINGS_SECTION_COLOR, "GRAD", gradient);
}

void SaveBackColor2(COLORREF color)
{
    WriteSetting(SETTINGS_SECTION_COLOR, "BACK2", static_cast<int>(color));
}

void SaveFloor(int floor)
{
    WriteSetting(SETTINGS_SECTION_COLOR, "FLOOR", floor);
}
