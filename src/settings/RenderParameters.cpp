/*
 * Holds the single table of rendering parameters and the operations that read it. Each entry
 * points to its RenderSettings field through a variant, so parsing, storing and comparing dispatch
 * on the field's type (colour, double factor or int) with std::visit and get_if rather than case
 * by case. Command-line text goes through ReadOptionText, which uses an entry's own reader when it
 * has one and otherwise ReadByDescription with the entry's words, number range and codes.
 * StoredForm packs each value into 32 bits, the factor as a percent, and AssignStored reverses
 * that.
 */
#include "settings/RenderParameters.h"

#include "settings/UiText.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace
{

// StoredDefault takes each default from this record, so the defaults are whatever a
// default-constructed RenderSettings holds.
constexpr RenderSettings kDefaults{};

constexpr ParameterWord kAxisWords[] = {{"x", 0}, {"y", 1}, {"z", 2}};
constexpr ParameterWord kMaterialWords[] = {
    {"plastic", MATERIAL_PLASTIC}, {"painted", MATERIAL_PAINTED}, {"matte", MATERIAL_MATTE},
    {"metal", MATERIAL_METAL},     {"glass", MATERIAL_GLASS},     {"gold", MATERIAL_GOLD},
    {"silver", MATERIAL_SILVER}};
// These are the numbers the command line accepts for a material; a number inside 0..102 that is
// not in this list is refused, and clear glass can be given only by its code.
constexpr int kMaterialCodes[] = {MATERIAL_PLASTIC, MATERIAL_PAINTED, MATERIAL_MATTE,
                                  MATERIAL_METAL,   MATERIAL_GLASS,   MATERIAL_GLASS_CLEAR,
                                  MATERIAL_GOLD,    MATERIAL_SILVER};
constexpr ParameterWord kOnOffWords[] = {{"off", 0}, {"on", 1}};
// This is the gradient's only word, because a colour switches the gradient on through
// ReadGradient; "on" is therefore not accepted.
constexpr ParameterWord kOffWord[] = {{"off", 0}};

// Decimal, the whole text, within the range; the same rules strtol gives a command line.
bool ReadWholeNumber(const std::string& text, const NumberRange& range, int& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // strtol skips leading white space and accepts a sign, so " +5" passes; trailing text such as
    // "5x" leaves end short of the terminator and fails. errno catches a number too large for a
    // long, and for the angle "361" fails the range.
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < range.low || parsed > range.high)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ReadFactor(const std::string& text, const NumberRange& range, double& value)
{
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // With the scale's low end excluded, "0" is refused while "0.5" and "100" are taken; "inf" and
    // "nan" fail isfinite.
    if (text.empty() || *end != '\0' || !std::isfinite(parsed) || parsed > range.high ||
        parsed < range.low || (!range.lowIncluded && parsed == range.low))
        return false;
    value = parsed;
    return true;
}

// RRGGBB, six hexadecimal digits.
bool ReadColor(const std::string& text, COLORREF& color)
{
    if (text.size() != 6)
        return false;
    // strtoul on its own would accept a sign or leading space, so every one of the six characters
    // must first be a hex digit; "FF8000" then gives red FF, green 80 and blue 00.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    const unsigned long rgb = std::strtoul(text.c_str(), nullptr, 16);
    color = MakeColorRef((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

bool ReadInt(const RenderParameter& parameter, const std::string& text, int& value)
{
    // Words are tried before numbers. For the material, "metal" maps through its word, "101"
    // passes the 0..102 range and then the code list, and "50" passes the range but not the list.
    // A parameter with no numbers, such as the axis, takes only its words, so "1" is refused.
    for (const ParameterWord& word : parameter.words)
        if (text == word.word) {
            value = word.value;
            return true;
        }
    int number = 0;
    if (!parameter.numbers || !ReadWholeNumber(text, *parameter.numbers, number))
        return false;
    if (!parameter.codes.empty()) {
        bool listed = false;
        for (int code : parameter.codes)
            listed = listed || code == number;
        if (!listed)
            return false;
    }
    value = number;
    return true;
}

bool ReadByDescription(const RenderParameter& parameter, std::string_view view,
                       RenderSettings& settings)
{
    const std::string text(view);
    // The colour and double alternatives are tried first; a field that is neither must be the int
    // one, so the final std::get cannot miss. Nothing is written until the whole text has been
    // read, so a refused value leaves the record unchanged.
    if (auto field = std::get_if<COLORREF RenderSettings::*>(&parameter.field)) {
        COLORREF color = 0;
        if (!ReadColor(text, color))
            return false;
        settings.** field = color;
        return true;
    }
    if (auto field = std::get_if<double RenderSettings::*>(&parameter.field)) {
        double factor = 0.0;
        if (!parameter.numbers || !ReadFactor(text, *parameter.numbers, factor))
            return false;
        settings.** field = factor;
        return true;
    }
    int value = 0;
    if (!ReadInt(parameter, text, value))
        return false;
    settings.*std::get<int RenderSettings::*>(parameter.field) = value;
    return true;
}

// A material named on the command line brings its preset; a colour or transparency given too
// comes later in the table and wins.
bool ReadMaterial(const RenderParameter& parameter, std::string_view text, RenderSettings& settings)
{
    if (!ReadByDescription(parameter, text, settings))
        return false;
    ApplyMaterialPreset(settings);
    return true;
}

// "off" for a flat background, or the gradient's bottom colour, which switches it on.
bool ReadGradient(const RenderParameter& parameter, std::string_view text, RenderSettings& settings)
{
    // "off" reads through the word and leaves the bottom colour as it was; only a text that fails
    // as a word is read as RRGGBB, and failing both writes nothing.
    if (ReadByDescription(parameter, text, settings))
        return true;
    COLORREF color = 0;
    if (!ReadColor(std::string(text), color))
        return false;
    settings.backColor2 = color;
    settings.gradient = 1;
    return true;
}

constexpr std::string_view kEtc = SETTINGS_SECTION_ETC;
constexpr std::string_view kColor = SETTINGS_SECTION_COLOR;

// Members an entry leaves out keep their defaults: without an option the command line cannot name
// the parameter, and without numbers it takes only its words or a colour.
constexpr std::array<RenderParameter, kRenderParameterCount> kParameters = {{
    {.id = ParameterId::axis,
     .section = kEtc,
     .key = "AXIS",
     .field = &RenderSettings::verticalAxis,
     .option = "--axis",
     .valueHint = "x|y|z",
     .help = "the model axis that stands upright",
     .words = kAxisWords,
     .label = UiText("縦 軸"),
     .description =
         UiText("縦方向に固定する軸を選択します。\n次のうちのどれかです : X軸、Y軸、Z軸"),
     .orients = true},
    {.id = ParameterId::angle,
     .section = kEtc,
     .key = "ANGLE",
     .field = &RenderSettings::axisAngle,
     .option = "--angle",
     .valueHint = "DEG",
     .help = "turn about that axis, whole degrees (-360 to 360)",
     .numbers = NumberRange{-360, 360},
     .label = UiText("軸回転角度"),
     .description = UiText("ビュー方向を決定させるため、縦軸を回転させる角度を選択します。"),
     .orients = true},
    {.id = ParameterId::scale,
     .section = kEtc,
     .key = "SCALE",
     .field = &RenderSettings::displayScale,
     .option = "--scale",
     .valueHint = "F",
     .help = "display scale (above 0, at most 100)",
     .numbers = NumberRange{0, 100, false},
     .label = UiText("表示スケール"),
     .description = UiText("モデルの表示の大きさを表示スケールにより調節します。"),
     .orients = true},
    {.id = ParameterId::material,
     .section = kColor,
     .key = "MATERIAL",
     .field = &RenderSettings::material,
     .option = "--material",
     .valueHint = "NAME|CODE",
     .help = "plastic, painted, matte, metal, glass, gold, silver,\n"
             "or a code: 0-5, 101, 102",
     .words = kMaterialWords,
     .numbers = NumberRange{0, 102},
     .codes = kMaterialCodes,
     .readText = ReadMaterial,
     .label = UiText("表面仕上げ"),
     .description = UiText("モデル材質を指定します。ガラス、金銀メッキは色を指示できません。")},
    {.id = ParameterId::modelColor,
     .section = kColor,
     .key = "COLOR",
     .field = &RenderSettings::modelColor,
     .option = "--color",
     .valueHint = "RRGGBB",
     .help = "model colour",
     .label = UiText("モデルの色"),
     .description = UiText("モデル色を指定します。\nガラス、金銀メッキ時は色を指示できません。")},
    {.id = ParameterId::transparency,
     .section = kColor,
     .key = "TRANSP",
     .field = &RenderSettings::transparency,
     .option = "--transparency",
     .valueHint = "PCT",
     .help = "0 (opaque) to 100",
     .numbers = NumberRange{0, 100},
     .label = UiText("透明度"),
     .description = UiText("色の透明度を指定します。ガラス、金銀メッキ時は指示できません。")},
    {.id = ParameterId::backColor,
     .section = kColor,
     .key = "BACK",
     .field = &RenderSettings::backColor,
     .option = "--background",
     .valueHint = "RRGGBB",
     .help = "background colour (top of the gradient)",
     .label = UiText("色"),
     .description = UiText("背景色を指定します。")},
    // Given on the command line with the gradient.
    {.id = ParameterId::backColor2,
     .section = kColor,
     .key = "BACK2",
     .field = &RenderSettings::backColor2,
     .label = UiText("グラデーション色"),
     .description = UiText("グラデーション色を指定します。")},
    {.id = ParameterId::gradient,
     .section = kColor,
     .key = "GRAD",
     .field = &RenderSettings::gradient,
     .option = "--gradient",
     .valueHint = "RRGGBB|off",
     .help = "bottom colour of the gradient, or a flat background",
     .words = kOffWord,
     .readText = ReadGradient,
     .label = UiText("グラデーション"),
     .description = UiText("背景にグラデーション設定が可能です。")},
    {.id = ParameterId::floor,
     .section = kColor,
     .key = "FLOOR",
     .field = &RenderSettings::floor,
     .option = "--floor",
     .valueHint = "on|off",
     .help = "floor shadow and reflection",
     .words = kOnOffWords,
     .label = UiText("Floor Shadow & Reflection"),
     .description = UiText("床鏡面反射を設定することが可能です。")},
}};

constexpr bool InIdOrder()
{
    // Compares each entry's position with its id, so a reordered table fails to build.
    for (std::size_t i = 0; i < kRenderParameterCount; ++i)
        if (static_cast<std::size_t>(kParameters[i].id) != i)
            return false;
    return true;
}
static_assert(InIdOrder(), "GetRenderParameter indexes the table by id");

} // namespace

std::span<const RenderParameter> RenderParameters()
{
    return kParameters;
}

const RenderParameter& GetRenderParameter(ParameterId id)
{
    // Indexes the table directly, which is valid for every enumerator because the table holds one
    // entry per id, in id order.
    return kParameters[static_cast<std::size_t>(id)];
}

const RenderParameter* FindRenderParameterByOption(std::string_view option)
{
    for (const RenderParameter& parameter : kParameters)
        if (!parameter.option.empty() && parameter.option == option)
            return &parameter;
    return nullptr;
}

std::optional<std::int32_t> StoredForm(const RenderParameter& parameter, ParameterValue value)
{
    const bool factor = std::holds_alternative<double RenderSettings::*>(parameter.field);
    // For a non-factor field, an int or a COLORREF passes through as its bit pattern. Anything
    // else, whether a double given or any value for the factor field, is scaled and truncated
    // toward zero: a scale of 1.5 becomes 150, 2.345 becomes 234, and a double 3.9 for an int
    // field becomes 3.
    return std::visit(
        [factor](auto given) -> std::optional<std::int32_t> {
            using Given = decltype(given);
            if constexpr (std::is_same_v<Given, COLORREF>) {
                if (!factor)
                    return static_cast<std::int32_t>(given);
            } else if constexpr (std::is_same_v<Given, int>) {
                if (!factor)
                    return given;
            }
            const double number = std::trunc(static_cast<double>(given) * (factor ? 100.0 : 1.0));
            // Converting a NaN or an out-of-range double to int is undefined.
            if (!(number >= static_cast<double>(INT32_MIN) &&
                  number <= static_cast<double>(INT32_MAX)))
                return std::nullopt;
            return static_cast<std::int32_t>(number);
        },
        value);
}

bool SameOrientation(const RenderSettings& a, const RenderSettings& b)
{
    // Only entries marked orients take part, namely the axis, the angle and the scale; the scale
    // is compared as a double with ==, so two values that differ by rounding count as different
    // orientations.
    for (const RenderParameter& parameter : kParameters) {
        if (!parameter.orients)
            continue;
        const bool same =
            std::visit([&](auto field) { return a.*field == b.*field; }, parameter.field);
        if (!same)
            return false;
    }
    return true;
}

std::int32_t StoredDefault(const RenderParameter& parameter)
{
    return std::visit(
        [&parameter](auto field) {
            // A default with no stored form falls back to 0.
            return StoredForm(parameter, ParameterValue(kDefaults.*field)).value_or(0);
        },
        parameter.field);
}

void AssignStored(const RenderParameter& parameter, RenderSettings& settings, std::int32_t stored)
{
    // A stored 150 becomes a scale of 1.5; every other field takes the value cast to its own type.
    std::visit(
        [&](auto field) {
            using Value = std::remove_reference_t<decltype(settings.*field)>;
            if constexpr (std::is_same_v<Value, double>)
                // The percent is a 32-bit pattern read as unsigned, so a stored -100 is a huge
                // factor.
                settings.*field = static_cast<double>(static_cast<std::uint32_t>(stored)) / 100.0;
            else
                settings.*field = static_cast<Value>(stored);
        },
        parameter.field);
}

bool ReadOptionText(const RenderParameter& parameter, std::string_view text,
                    RenderSettings& settings)
{
    // The material and the gradient supply readers for their side effects, the preset and the
    // switch; every other parameter is read by its description.
    return parameter.readText ? parameter.readText(parameter, text, settings)
                              : ReadByDescription(parameter, text, settings);
}
