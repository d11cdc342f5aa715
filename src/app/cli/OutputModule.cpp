// Entry point of the headless rendering module (loaded by the program for --output).
#include "app/cli/OutputCommand.h"

extern "C" __attribute__((visibility("default"))) int triglance_output_main(int argc, char** argv)
{
    return RunOutputCommand(argc, argv);
}
