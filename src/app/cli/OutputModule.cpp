// Entry points of the headless rendering module (loaded by the program for --output and
// --thumbnail).
#include "app/cli/OutputCommand.h"
#include "app/cli/ThumbnailCommand.h"

extern "C" __attribute__((visibility("default"))) int triglance_output_main(int argc, char** argv)
{
    return RunOutputCommand(argc, argv);
}

extern "C" __attribute__((visibility("default"))) int triglance_thumbnail_main(int argc,
                                                                               char** argv)
{
    return RunThumbnailCommand(argc, argv);
}
