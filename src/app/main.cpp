// triglance: the STL viewer, and its headless commands.
//   triglance FILE                 open FILE in the viewer
//   triglance --info FILE          print what the reader makes of FILE
//   triglance FILE --output OUT    render FILE into a BMP or PNG picture
//   triglance --send-picture PNG   stream a picture into a running view
//   triglance --list-views         list the running views
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ModuleLoader.h"
#include "app/cli/InfoCommand.h"
#include "app/cli/ListViewsCommand.h"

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
        "  triglance --send-picture PICTURE.png [--view PID]\n"
        "                                   stream PICTURE into the running view (the only one,\n"
        "                                   or the one of process PID)\n"
        "  triglance --list-views           list the running views: process id and socket\n"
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
        return RunModule("triglance-headless.so", "triglance_output_main", argc, argv);
    if (HasArg(argc, argv, "--send-picture"))
        return RunModule("triglance-headless.so", "triglance_sendpicture_main", argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--list-views") == 0) {
        if (argc != 2) {
            PrintUsage(stderr);
            return 2;
        }
        return RunListViewsCommand();
    }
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
    // The viewer window comes with the GUI; until then say how to use the
    // headless commands.
    PrintUsage(stderr);
    return 2;
}
