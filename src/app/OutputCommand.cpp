/*
 * Answers --output with a note on stderr that it is not built yet, and exit status 2.
 */
#include "app/OutputCommand.h"

#include <cstdio>

int RunOutputCommand(int, char**)
{
    std::fputs("--output is not built yet\n", stderr);
    return 2;
}
