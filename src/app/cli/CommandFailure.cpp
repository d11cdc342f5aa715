/*
 * Both functions print the failure's message to standard error; ReportFailure returns the given
 * status so a command can return it directly.
 */
#include "app/cli/CommandFailure.h"

#include <cstdio>

int ReportFailure(const Failure& failure, int status)
{
    std::fprintf(stderr, "triglance: %s\n", failure.Message().c_str());
    return status;
}

void ReportWarning(const Failure& failure, const char* consequence)
{
    std::fprintf(stderr, "triglance: warning: %s; %s\n", failure.Message().c_str(), consequence);
}
