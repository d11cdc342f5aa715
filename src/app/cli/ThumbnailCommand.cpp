#include "app/cli/ThumbnailCommand.h"

#include "app/cli/HeadlessRender.h"
#include "settings/RenderSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// File managers ask for 128 to 1024; anything larger is a mistake, not a thumbnail.
constexpr long kMaxThumbnailSide = 4096;

const char* const kUsage =
    "Usage: triglance --thumbnail SIZE [--] FILE OUT.png\n"
    "Renders FILE headless with the stored rendering parameters into OUT, a square PNG of\n"
    "SIZE x SIZE pixels (1 to 4096), as file managers ask for thumbnails. OUT is replaced\n"
    "only by a complete picture.\n"
    "Exit status: 0 written; 1 the model has no facets; 2 bad arguments, unreadable input\n"
    "or unwritable output.\n";

bool ParseSide(const char* text, int& side)
{
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > kMaxThumbnailSide)
        return false;
    side = static_cast<int>(value);
    return true;
}

} // namespace

int RunThumbnailCommand(int argc, char** argv)
{
    // SIZE FILE OUT, after an optional "--" that lets FILE or OUT begin with '-'.
    std::vector<const char*> operands;
    bool options = true;
    for (int i = 2; i < argc; ++i) {
        if (options && std::strcmp(argv[i], "--") == 0) {
            options = false;
            continue;
        }
        if (options && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        operands.push_back(argv[i]);
    }
    if (operands.size() != 3) {
        if (operands.size() > 3)
            std::fprintf(stderr, "triglance: '%s' is not understood here\n", operands[3]);
        std::fputs(kUsage, stderr);
        return 2;
    }
    int side = 0;
    if (!ParseSide(operands[0], side)) {
        std::fprintf(stderr, "triglance: bad thumbnail size '%s' (1 to %ld)\n", operands[0],
                     kMaxThumbnailSide);
        return 2;
    }
    // The view a user sees first is wider than tall; its square middle keeps the model as
    // large as the window shows it and fills the square cells file managers lay out.
    return RenderModelToFile(operands[1], ReadStoredSettingsOrDefaults(), side, side, operands[2],
                             PictureFormat::png);
}
