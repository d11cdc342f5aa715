#include "app/cli/OutputCommand.h"

#include "app/cli/HeadlessRender.h"
#include "render/PngWriter.h"
#include "settings/RenderSettings.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace
{

constexpr int kMaxPictureSide = 16384;

const char* const kOptionHelp =
    "Usage: triglance FILE --output OUT.bmp|OUT.png [OPTIONS]\n"
    "Renders FILE headless with the stored rendering parameters, the options\n"
    "below laid over them (the stored parameters are never changed).\n"
    "  --size WIDTHxHEIGHT     picture size in pixels (default 800x600, 1 to 16384)\n"
    "  --axis x|y|z            the model axis that stands upright\n"
    "  --angle DEG             turn about that axis, whole degrees (-360 to 360)\n"
    "  --scale F               display scale (above 0, at most 100)\n"
    "  --material NAME|CODE    plastic, painted, matte, metal, glass, gold, silver,\n"
    "                          or a code: 0-5, 101, 102\n"
    "  --color RRGGBB          model colour\n"
    "  --transparency PCT      0 (opaque) to 100\n"
    "  --background RRGGBB     background colour (top of the gradient)\n"
    "  --gradient RRGGBB|off   bottom colour of the gradient, or a flat background\n"
    "  --floor on|off          floor shadow and reflection\n"
    "  --help                  show this help\n"
    "Exit status: 0 written; 1 the model has no facets; 2 bad options, unreadable\n"
    "input or unwritable output.\n";

struct OutputOptions {
    std::string input;
    std::string output;
    int width = 800;
    int height = 600;
    std::optional<int> axis;
    std::optional<int> angle;
    std::optional<double> scale;
    std::optional<int> material;
    std::optional<COLORREF> color;
    std::optional<int> transparency;
    std::optional<COLORREF> background;
    std::optional<int> gradient; // 0 off, 1 on with gradientColor
    COLORREF gradientColor = 0;
    std::optional<int> floor;
    bool help = false;
};

bool ParseInt(const char* text, long low, long high, int& value)
{
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseColor(const char* text, COLORREF& color)
{
    if (std::strlen(text) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    const unsigned long rgb = std::strtoul(text, nullptr, 16);
    color = MakeColorRef((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

bool ParseSize(const char* text, int& width, int& height)
{
    const char* x = std::strchr(text, 'x');
    if (x == nullptr)
        return false;
    const std::string first(text, x);
    return ParseInt(first.c_str(), 1, kMaxPictureSide, width) &&
           ParseInt(x + 1, 1, kMaxPictureSide, height);
}

bool ParseMaterial(const char* text, int& material)
{
    static const struct {
        const char* name;
        int code;
    } names[] = {{"plastic", MATERIAL_PLASTIC}, {"painted", MATERIAL_PAINTED},
                 {"matte", MATERIAL_MATTE},     {"metal", MATERIAL_METAL},
                 {"glass", MATERIAL_GLASS},     {"gold", MATERIAL_GOLD},
                 {"silver", MATERIAL_SILVER}};
    for (const auto& entry : names)
        if (std::strcmp(text, entry.name) == 0) {
            material = entry.code;
            return true;
        }
    int code = 0;
    if (!ParseInt(text, 0, 102, code))
        return false;
    if ((code >= 0 && code <= 5) || code == MATERIAL_GOLD || code == MATERIAL_SILVER) {
        material = code;
        return true;
    }
    return false;
}

bool ParseOnOff(const char* text, int& value)
{
    if (std::strcmp(text, "on") == 0)
        value = 1;
    else if (std::strcmp(text, "off") == 0)
        value = 0;
    else
        return false;
    return true;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    return true;
}

bool Refuse(const char* option, const char* value)
{
    std::fprintf(stderr, "triglance: bad value for %s: '%s' (see --output --help)\n", option,
                 value == nullptr ? "" : value);
    return false;
}

// Applies one option with its value; false after reporting a bad value.
bool ApplyOption(OutputOptions& options, const char* name, const char* value)
{
    int number = 0;
    COLORREF color = 0;
    const std::string option = name;
    if (option == "--output") {
        if (!EndsWith(value, ".bmp") && !EndsWith(value, ".png"))
            return Refuse(name, value);
        options.output = value;
    } else if (option == "--size") {
        if (!ParseSize(value, options.width, options.height))
            return Refuse(name, value);
    } else if (option == "--axis") {
        const std::string axis = value;
        if (axis != "x" && axis != "y" && axis != "z")
            return Refuse(name, value);
        options.axis = axis[0] - 'x';
    } else if (option == "--angle") {
        if (!ParseInt(value, -360, 360, number))
            return Refuse(name, value);
        options.angle = number;
    } else if (option == "--scale") {
        char* end = nullptr;
        const double scale = std::strtod(value, &end);
        if (*value == '\0' || *end != '\0' || !std::isfinite(scale) || scale <= 0.0 ||
            scale > 100.0)
            return Refuse(name, value);
        options.scale = scale;
    } else if (option == "--material") {
        if (!ParseMaterial(value, number))
            return Refuse(name, value);
        options.material = number;
    } else if (option == "--color") {
        if (!ParseColor(value, color))
            return Refuse(name, value);
        options.color = color;
    } else if (option == "--transparency") {
        if (!ParseInt(value, 0, 100, number))
            return Refuse(name, value);
        options.transparency = number;
    } else if (option == "--background") {
        if (!ParseColor(value, color))
            return Refuse(name, value);
        options.background = color;
    } else if (option == "--gradient") {
        if (std::strcmp(value, "off") == 0) {
            options.gradient = 0;
        } else if (ParseColor(value, options.gradientColor)) {
            options.gradient = 1;
        } else {
            return Refuse(name, value);
        }
    } else if (option == "--floor") {
        if (!ParseOnOff(value, number))
            return Refuse(name, value);
        options.floor = number;
    } else {
        std::fprintf(stderr, "triglance: unknown option %s (see --output --help)\n", name);
        return false;
    }
    return true;
}

bool ParseOptions(int argc, char** argv, OutputOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
            return true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--", 2) != 0) {
            if (!options.input.empty()) {
                std::fprintf(stderr, "triglance: more than one model given: %s\n", arg);
                return false;
            }
            options.input = arg;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "triglance: %s needs a value\n", arg);
            return false;
        }
        if (!ApplyOption(options, arg, argv[i + 1]))
            return false;
        ++i;
    }
    if (options.input.empty() || options.output.empty()) {
        std::fputs("triglance: usage: triglance FILE --output OUT.bmp|OUT.png [OPTIONS]\n", stderr);
        return false;
    }
    return true;
}

void LayOver(const OutputOptions& options, RenderSettings& settings)
{
    if (options.axis)
        settings.verticalAxis = *options.axis;
    if (options.angle)
        settings.axisAngle = *options.angle;
    if (options.scale)
        settings.displayScale = *options.scale;
    if (options.material) {
        settings.material = *options.material;
        ApplyMaterialPreset(settings);
    }
    // Given explicitly, colour and transparency win over a material's preset.
    if (options.color)
        settings.modelColor = *options.color;
    if (options.transparency)
        settings.transparency = *options.transparency;
    if (options.background)
        settings.backColor = *options.background;
    if (options.gradient) {
        settings.gradient = *options.gradient;
        if (*options.gradient != 0)
            settings.backColor2 = options.gradientColor;
    }
    if (options.floor)
        settings.floor = *options.floor;
}

} // namespace

int RunOutputCommand(int argc, char** argv)
{
    OutputOptions options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    if (options.help) {
        std::fputs(kOptionHelp, stdout);
        return 0;
    }

    RenderSettings settings;
    ReadRenderSettingsFromRegistry(settings);
    LayOver(options, settings);
    const HeadlessPicture picture =
        RenderModelFile(options.input.c_str(), settings, options.width, options.height);
    if (picture.status != HeadlessPicture::Status::rendered)
        return ReportHeadlessFailure(picture);
    const COPGLImageData* image = picture.image.get();
    const bool written = EndsWith(options.output, ".png")
                             ? WritePngFile(options.output.c_str(), *image)
                             : image->SaveBmp(options.output.c_str());
    if (!written) {
        std::fprintf(stderr, "triglance: cannot write %s\n", options.output.c_str());
        return 2;
    }
    return 0;
}
