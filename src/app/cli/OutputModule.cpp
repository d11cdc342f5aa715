// Entry points of the headless module (loaded by the program for --output and --send-picture).
#include "app/cli/OutputCommand.h"
#include "app/cli/SendPictureCommand.h"

extern "C" __attribute__((visibility("default"))) int triglance_output_main(int argc, char** argv)
{
    return RunOutputCommand(argc, argv);
}

extern "C" __attribute__((visibility("default"))) int triglance_sendpicture_main(int argc,
                                                                                 char** argv)
{
    return RunSendPictureCommand(argc, argv);
}
