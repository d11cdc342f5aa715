// triglance: the STL viewer, and its headless commands.
//   triglance FILE                 open FILE in the viewer
//   triglance --info [--json] FILE print what the reader makes of FILE and its figures
//   triglance FILE --output OUT    render FILE into a BMP or PNG picture
//   triglance --send-picture PNG   stream a picture into a running view
//   triglance --list-views         list the running views
//   triglance --thumbnail SIZE [--open-edges] [--edges] FILE OUT.png
//                                  a square thumbnail for file managers
//   triglance --register | --unregister       the desktop entry in the user's data folder
// "--" ends the options: a FILE after it may begin with '-'.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/ModuleLoader.h"
#include "app/cli/InfoCommand.h"
#include "app/cli/ListViewsCommand.h"
#include "app/cli/RegisterCommand.h"
#include "app/cli/ViewerArguments.h"
#include "platform/sys/HugePages.h"

namespace
{

void PrintUsage(std::FILE* to)
{
    std::fputs(
        "Usage:\n"
        "  triglance [FILE]                 open FILE (an STL model) in the viewer\n"
        "  triglance --info [--json] FILE   print format, facet and vertex counts and bounds of\n"
        "                                   FILE, then its size, shells, area, volume and the\n"
        "                                   edges that keep it from being closed; with --json as\n"
        "                                   one JSON object\n"
        "  triglance FILE --output OUT [OPTIONS]\n"
        "                                   render FILE headless into OUT (.bmp or .png);\n"
        "                                   see 'triglance --output --help' for the options\n"
        "  triglance --send-picture PICTURE.png [--view PID]\n"
        "                                   stream PICTURE into the running view (the only one,\n"
        "                                   or the one of process PID)\n"
        "  triglance --list-views           list the running views: process id and socket\n"
        "  triglance --thumbnail SIZE [--open-edges] [--edges] FILE OUT.png\n"
        "                                   render FILE headless into a SIZE x SIZE PNG, as\n"
        "                                   file managers ask for thumbnails; --open-edges and\n"
        "                                   --edges draw lines over the model's open edges\n"
        "                                   and creases, as with --output\n"
        "  triglance --register             add the viewer to the desktop's programs for STL\n"
        "                                   files (the user's own entry; also done at start-up)\n"
        "  triglance --unregister           remove that entry again\n"
        "  triglance --help                 show this help\n"
        "'--' ends the options: a FILE after it may begin with '-' (triglance -- -part.stl).\n",
        to);
}

// An option among the options, which end at "--".
bool HasArg(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

int NotUnderstood(const std::string& problem)
{
    std::fprintf(stderr, "triglance: %s; see 'triglance --help'\n", problem.c_str());
    return 2;
}

// A command that takes nothing after it.
int RefuseExtra(char** argv)
{
    return NotUnderstood("'" + std::string(argv[2]) + "' is not understood after " + argv[1]);
}

} // namespace

int main(int argc, char** argv)
{
    const char* command = argc >= 2 ? argv[1] : "";
    if (std::strcmp(command, "--thumbnail") == 0) {
        RestartWithHugePages(argv);
        return RunModule("triglance-headless.so", "triglance_thumbnail_main", argc, argv);
    }
    if (std::strcmp(command, "--register") == 0 || std::strcmp(command, "--unregister") == 0) {
        if (argc != 2)
            return RefuseExtra(argv);
        return RunRegisterCommand(std::strcmp(command, "--unregister") == 0);
    }
    if (HasArg(argc, argv, "--output")) {
        RestartWithHugePages(argv);
        return RunModule("triglance-headless.so", "triglance_output_main", argc, argv);
    }
    if (HasArg(argc, argv, "--send-picture"))
        return RunModule("triglance-headless.so", "triglance_sendpicture_main", argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--list-views") == 0) {
        if (argc != 2)
            return RefuseExtra(argv);
        return RunListViewsCommand();
    }
    if (argc >= 2 && std::strcmp(argv[1], "--info") == 0) {
        // --info FILE or --info --json FILE (--json may also follow FILE); after "--" the
        // next word is FILE even when it begins with '-'.
        const char* path = nullptr;
        bool json = false;
        bool names = false;
        for (int i = 2; i < argc; ++i) {
            if (!names && !path && std::strcmp(argv[i], "--") == 0) {
                names = true;
            } else if (!names && !json && std::strcmp(argv[i], "--json") == 0) {
                json = true;
            } else if (!path) {
                path = argv[i];
            } else {
                return NotUnderstood("'" + std::string(argv[i]) +
                                     "' is not understood: --info reads one FILE");
            }
        }
        if (!path)
            return NotUnderstood("--info needs a FILE");
        return RunInfoCommand(path, json ? InfoFormat::json : InfoFormat::text);
    }
    if (HasArg(argc, argv, "--help") || HasArg(argc, argv, "-h")) {
        PrintUsage(stdout);
        return 0;
    }
    const ViewerArguments viewer =
        ParseViewerArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!viewer.problem.empty())
        return NotUnderstood(viewer.problem);
    RestartWithHugePages(argv);
    return RunModule("triglance-viewer.so", "triglance_viewer_main", argc, argv);
}
