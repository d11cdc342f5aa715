// triglance: the STL viewer, and its headless commands.
//   triglance FILE                 open FILE in the viewer
//   triglance --info FILE          print what the reader makes of FILE
//   triglance FILE --output OUT    render FILE into a BMP or PNG picture
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ViewerMain.h"
#include "app/cli/InfoCommand.h"
#include "app/cli/OutputCommand.h"

namespace
{

void PrintUsage(std::FILE* to)
{
    std::fputs(
        "Usage:\n"
        "  triglance [FILE]                 open FILE (an STL model) in the viewer\n"
        "  triglance --info FILE            print format, facet and vertex counts and bounds of "
        "FILE\n"
        "  triglance FILE --output OUT [OPTIONS]\n"
        "                                   render FILE headless into OUT (.bmp or .png);\n"
        "                                   see 'triglance --output --help' for the options\n"
        "  triglance --help                 show this help\n",
        to);
}

bool HasArg(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (HasArg(argc, argv, "--output"))
        return RunOutputCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--info") == 0) {
        if (argc != 3) {
            PrintUsage(stderr);
            return 2;
        }
        return RunInfoCommand(argv[2]);
    }
    if (HasArg(argc, argv, "--help") || HasArg(argc, argv, "-h")) {
        PrintUsage(stdout);
        return 0;
    }
    return RunViewer(argc, argv);
}
