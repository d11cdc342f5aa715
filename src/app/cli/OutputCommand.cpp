/*
 * Parses the output command line into the model, output name, size and one text per rendering
 * parameter, checking each value as it is read. Only then are the stored settings read, the given
 * texts laid over them in table order, and the whole passed to the headless renderer. Help is
 * answered before any check; a rejected command line returns 2; the picture format follows the
 * output's extension.
 */
#include "app/cli/OutputCommand.h"

#include "app/cli/CommandFailure.h"
#include "app/cli/HeadlessRender.h"
#include "platform/GLWindowPort.h"
#include "settings/RenderParameters.h"
#include "settings/RenderSettings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace
{

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
// Where an option's description starts in the help.
constexpr std::size_t kHelpColumn = 26;

struct OutputOptions {
    std::string input;
    std::string output;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    // The text given for each rendering parameter, by ParameterId.
    std::array<std::optional<std::string>, kRenderParameterCount> given;
    // Set when --help or -h appears before any "--"; ParseOptions then returns at once without
    // checking anything else.
    bool help = false;
};

void PrintOption(std::string_view option, std::string_view hint, std::string_view help)
{
    std::string line = "  ";
    line += option;
    line += ' ';
    line += hint;
    // Pads to the help column, or adds one space when option and hint already reach it: "  --size
    // WIDTHxHEIGHT" is 21 characters and is padded to 26.
    line.resize(std::max(line.size() + 1, kHelpColumn), ' ');
    for (char c : help) {
        line += c;
        // Each line break in the help is followed by the column's indent, so continuation lines
        // sit under the first.
        if (c == '\n')
            line.append(kHelpColumn, ' ');
    }
    std::printf("%s\n", line.c_str());
}

void PrintHelp()
{
    std::printf("Usage: triglance FILE --output OUT.bmp|OUT.png [OPTIONS]\n"
                "Renders FILE headless with the stored rendering parameters, the options\n"
                "below laid over them (the stored parameters are never changed).\n");
    PrintOption("--size", "WIDTHxHEIGHT",
                "picture size in pixels (default 800x600, 1 to " + std::to_string(kMaxBitmapSide) +
                    ");\n"
                    "a BMP's rows are a multiple of 4 pixels, at least 4: the width\n"
                    "is cut by 1 or 2 or widened by 1 (801 gives 800, 803 gives 804);\n"
                    "a PNG keeps the size as given");
    // Parameters without option text cannot be set from the command line and are left out.
    for (const RenderParameter& parameter : RenderParameters())
        if (!parameter.option.empty())
            PrintOption(parameter.option, parameter.valueHint, parameter.help);
    PrintOption("--help", "", "show this help");
    std::printf("Exit status: 0 written; 1 the model has no facets; 2 bad options, unreadable\n"
                "input, unwritable output or not enough memory.\n");
}

bool ParseSide(const std::string& text, int& side)
{
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // The text must be all digits after strtol's optional leading space and sign, and within 1 to
    // kMaxBitmapSide: "800" gives 800, "80a" and "-5" fail.
    if (text.empty() || errno != 0 || *end != '\0' || parsed < 1 || parsed > kMaxBitmapSide)
        return false;
    side = static_cast<int>(parsed);
    return true;
}

bool ParseSize(const char* text, int& width, int& height)
{
    // Splits at the first 'x': "640x480" gives 640 and 480, while "640x480x2" fails because
    // "480x2" has trailing text.
    const char* x = std::strchr(text, 'x');
    return x != nullptr && ParseSide(std::string(text, x), width) && ParseSide(x + 1, height);
}

// Compares case-insensitively against a lower-case suffix, so "OUT.PNG" ends with ".png".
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

// Always false, so callers can write either "return Refuse(...)" or "ok || Refuse(...)".
bool Refuse(const char* option, const char* value)
{
    std::fprintf(stderr, "triglance: bad value for %s: '%s' (see --output --help)\n", option,
                 value == nullptr ? "" : value);
    return false;
}

// Takes one option with its value; false after reporting a bad value.
bool ApplyOption(OutputOptions& options, const char* name, const char* value)
{
    const std::string option = name;
    if (option == "--output") {
        // The extension alone picks the format in RunOutputCommand, so only .bmp and .png, in any
        // case, are accepted.
        if (!EndsWith(value, ".bmp") && !EndsWith(value, ".png"))
            return Refuse(name, value);
        options.output = value;
        return true;
    }
    if (option == "--size")
        return ParseSize(value, options.width, options.height) || Refuse(name, value);
    const RenderParameter* parameter = FindRenderParameterByOption(option);
    if (parameter == nullptr) {
        std::fprintf(stderr, "triglance: unknown option %s (see --output --help)\n", name);
        return false;
    }
    // Checked now, laid over the stored parameters once they are read.
    RenderSettings scratch;
    // Only the verdict is used; scratch is discarded.
    if (!ReadOptionText(*parameter, value, scratch))
        return Refuse(name, value);
    // A repeated option overwrites the earlier text, so its last occurrence wins.
    options.given[static_cast<std::size_t>(parameter->id)] = value;
    return true;
}

// Two passes: the first looks only before "--" for help, the second takes the model and the
// option-value pairs.
bool ParseOptions(int argc, char** argv, OutputOptions& options)
{
    // "--" ends the options: what follows is the model, whatever its name.
    int end = 1;
    while (end < argc && std::strcmp(argv[end], "--") != 0)
        ++end;
    // Help is found before any value is checked, so "--size bad --help" still prints help.
    for (int i = 1; i < end; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
            return true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (i == end)
            continue;
        // Everything after "--", and anything before it not starting with "--", is a model: "a.stl
        // --output o.png -- -b.stl" names two and is refused.
        if (i > end || std::strncmp(arg, "--", 2) != 0) {
            if (!options.input.empty()) {
                std::fprintf(stderr, "triglance: more than one model given: %s\n", arg);
                return false;
            }
            options.input = arg;
            continue;
        }
        // A value must lie before "--": in "--size -- m.stl" the option has none, since end is its
        // next index.
        if (i + 1 >= end) {
            std::fprintf(stderr, "triglance: %s needs a value\n", arg);
            return false;
        }
        if (!ApplyOption(options, arg, argv[i + 1]))
            return false;
        ++i;
    }
    if (options.input.empty() || options.output.empty()) {
        std::fputs("triglance: usage: triglance FILE --output OUT.bmp|OUT.png [OPTIONS]\n"
                   "(or triglance --output OUT.png [OPTIONS] -- FILE)\n",
                   stderr);
        return false;
    }
    return true;
}

// In the table's order, so a material's preset comes before a colour or transparency given
// with it, which then win.
void LayOver(const OutputOptions& options, RenderSettings& settings)
{
    // The results are not checked, since each text already passed the same reading in ApplyOption.
    for (const RenderParameter& parameter : RenderParameters())
        if (const auto& text = options.given[static_cast<std::size_t>(parameter.id)])
            ReadOptionText(parameter, *text, settings);
}

} // namespace

int RunOutputCommand(int argc, char** argv)
{
    OutputOptions options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    if (options.help) {
        PrintHelp();
        return 0;
    }

    // Settings are read only after the command line is accepted, so usage errors and help never
    // touch the store.
    RenderSettings settings = ReadStoredSettingsOrDefaults();
    LayOver(options, settings);
    // A name ending in .png in any case renders PNG; anything else that passed --output ends in
    // .bmp.
    return RenderModelToFile(options.input, settings, options.width, options.height, options.output,
                             EndsWith(options.output, ".png") ? PictureFormat::png
                                                              : PictureFormat::bmp);
}
