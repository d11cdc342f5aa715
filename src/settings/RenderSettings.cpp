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

template <int RenderSettings::*Field> void AssignInt(RenderSettings& settings, std::int32_t stored)
{
    settings.*Field = stored;
}

template <COLORREF RenderSettings::*Field>
void AssignColor(RenderSettings& settings, std::int32_t stored)
{
    settings.*Field = ColorFromStored(stored);
}

void AssignScale(RenderSettings& settings, std::int32_t stored)
{
    settings.displayScale = ScaleFromPercent(stored);
}

// One persisted value: where it lives, its default in stored form, and how the stored
// integer lands in the record.
struct StoredValue {
    std::string_view section;
    std::string_view name;
    int storedDefault;
    void (*assign)(RenderSettings&, std::int32_t);
};

constexpr RenderSettings kDefaults{};

// Both readers walk this in order; BACK2 is read before GRAD.
constexpr std::array<StoredValue, 10> kStoredValues = {{
    {SETTINGS_SECTION_ETC, "AXIS", kDefaults.verticalAxis,
     AssignInt<&RenderSettings::verticalAxis>},
    {SETTINGS_SECTION_ETC, "ANGLE", kDefaults.axisAngle, AssignInt<&RenderSettings::axisAngle>},
    {SETTINGS_SECTION_ETC, "SCALE", kDefaultScalePercent, AssignScale},
    {SETTINGS_SECTION_COLOR, "MATERIAL", kDefaults.material, AssignInt<&RenderSettings::material>},
    {SETTINGS_SECTION_COLOR, "COLOR", static_cast<int>(kDefaults.modelColor),
     AssignColor<&RenderSettings::modelColor>},
    {SETTINGS_SECTION_COLOR, "TRANSP", kDefaults.transparency,
     AssignInt<&RenderSettings::transparency>},
    {SETTINGS_SECTION_COLOR, "BACK", static_cast<int>(kDefaults.backColor),
     AssignColor<&RenderSettings::backColor>},
    {SETTINGS_SECTION_COLOR, "BACK2", static_cast<int>(kDefaults.backColor2),
     AssignColor<&RenderSettings::backColor2>},
    {SETTINGS_SECTION_COLOR, "GRAD", kDefaults.gradient, AssignInt<&RenderSettings::gradient>},
    {SETTINGS_SECTION_COLOR, "FLOOR", kDefaults.floor, AssignInt<&RenderSettings::floor>},
}};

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
    for (const StoredValue& value : kStoredValues)
        value.assign(settings, store.GetProfileInt(value.section, value.name, value.storedDefault));
    ApplyMaterialPreset(settings);
}

void ReadRenderSettingsFromRegistry(RenderSettings& settings)
{
    const std::optional<ProfileStore::Snapshot> snapshot = ProfileStore().Read();
    if (!snapshot)
        return;
    for (const StoredValue& value : kStoredValues) {
        if (auto stored = snapshot->ReadInt(value.section, value.name))
            value.assign(settings, *stored);
    }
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
