/*
 * Converts between stored values and the texts the grid shows. The formatters build option labels
 * from indices or values, and the readers pull numbers back out of those texts. The scale table
 * and the angle step are defined here, so ScaleFromIndex, ScaleIndexOf and FormatScaleLabel all
 * share one list. Reading stops at the first character that cannot belong to the number, which
 * lets a label's unit follow its digits.
 */
#include "settings/PropertyValues.h"

#include "settings/RenderSettings.h"
#include "settings/UiText.h"

#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <span>

namespace
{

constexpr std::array<double, 11> kScales = {0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 2.0, 3.0};
constexpr int kAngleSteps = 12;
constexpr int kAngleStep = 30;

std::string_view SkipSpace(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    return text;
}

// The grid's numbers follow one space.
std::string Spaced(std::string_view number)
{
    std::string text = " ";
    text += number;
    return text;
}

} // namespace

std::string FormatAngleLabel(int index)
{
    // Far-off indices would overflow an int when multiplied.
    const std::int64_t degrees =
        index < kAngleSteps ? static_cast<std::int64_t>(index) * kAngleStep : 0;
    return Spaced(std::to_string(degrees)) + "\u00B0";
}

double ScaleFromIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(kScales.size()))
        return 1.0;
    return kScales[static_cast<size_t>(index)];
}

int ScaleIndexOf(double scale)
{
    for (int i = 0; i < static_cast<int>(kScales.size()); ++i) {
        // Compared within 0.01 rather than exactly: 1.005 finds index 2 (1.0), while 1.25 finds
        // nothing and gives 0.
        if (std::fabs(ScaleFromIndex(i) - scale) < 0.01)
            return i;
    }
    return 0;
}

std::string FormatScaleLabel(int index)
{
    // to_chars never uses the locale's decimal comma.
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, ScaleFromIndex(index), std::chars_format::fixed, 1);
    return Spaced(std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

int MaterialCodeFromIndex(int index)
{
    const std::span<const int> offered = OfferedMaterials();
    if (index < 0 || index >= static_cast<int>(offered.size()))
        return MATERIAL_PLASTIC;
    return offered[static_cast<size_t>(index)];
}

std::string FormatAxisLabel(int axis)
{
    constexpr std::string_view kAxes[] = {UiText("X軸"), UiText("Y軸"), UiText("Z軸")};
    if (axis < 0 || axis >= static_cast<int>(std::size(kAxes)))
        return {};
    return Spaced(kAxes[axis]) + " ";
}

std::string FormatTransparencyLabel(int transparency)
{
    return Spaced(std::to_string(transparency)) + std::string(UiText("％"));
}

int ReadLeadingInt(std::string_view text)
{
    text = SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Past the int range the digits only push further out: stop counting there.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (c - '0');
    }
    // The magnitude can reach INT_MAX + 1, so "-2147483648" lands exactly on INT_MIN, and
    // "99999999999" clamps to INT_MAX below.
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double ReadLeadingDouble(std::string_view text)
{
    text = SkipSpace(text);
    // from_chars accepts a leading minus but not a plus, so the plus is dropped here and " +1.5"
    // reads as 1.5.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    // from_chars, unlike strtod, ignores the locale's decimal comma. A number beyond the
    // range of a double counts as none.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A text with no number at the front, the empty text included, also gives 0.0.
    return result.ec == std::errc() ? value : 0.0;
}

int ParseTransparencyProp(std::string_view text)
{
    // The percent sign after the digits ends the read.
    return ReadLeadingInt(text);
}
