// Entry points of the headless module (loaded by the program for --output, --thumbnail and
// --send-picture).
#include "app/cli/OutputCommand.h"
#include "app/cli/SendPictureCommand.h"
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

extern "C" __attribute__((visibility("default"))) int triglance_sendpicture_main(int argc,
                                                                                 char** argv)
{
    return RunSendPictureCommand(argc, argv);
}
