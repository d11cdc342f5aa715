// What the bench tools read of their own process: memory figures from /proc/self/status and
// the processor time used so far.
#pragma once

#include <cstring>
#include <fstream>
#include <string>

#include <sys/resource.h>

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:"), -1 when it is not there.
inline long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// Processor time of the whole process so far, user and system, in seconds.
inline double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * t.tv_usec; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
