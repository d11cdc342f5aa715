#include "app/InfoCommand.h"

#include <cstdio>

int RunInfoCommand(const char* path)
{
    std::fprintf(stderr, "%s: --info is not built yet\n", path);
    return 2;
}
