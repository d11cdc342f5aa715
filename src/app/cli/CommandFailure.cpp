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

Failure ModelReadFailure(const std::string& path, const std::string& error)
{
    const std::string prefix = path + ": ";
    const bool named = error.compare(0, prefix.size(), prefix) == 0;
    return Failure{"read", path, named ? error.substr(prefix.size()) : error, 0};
}
