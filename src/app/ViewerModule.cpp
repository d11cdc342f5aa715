// Entry point of the viewer module (loaded by the program when no headless command is given).
#include "app/ViewerMain.h"

extern "C" __attribute__((visibility("default"))) int triglance_viewer_main(int argc, char** argv)
{
    return RunViewer(argc, argv);
}
