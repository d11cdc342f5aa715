#include "app/HugePages.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

constexpr const char* kTunable = "glibc.malloc.hugetlb";
// The software rasteriser frees and takes again tens of megabytes of bins for every part of a
// large draw: kept for reuse, they cost no fresh page faults (a tenth of a large render).
constexpr const char* kKeepFreed = ":glibc.malloc.trim_threshold=67108864";

} // namespace

void RestartWithHugePages(char** argv)
{
    const char* old = std::getenv("GLIBC_TUNABLES");
    // Also what stops a second restart: the new process finds the setting.
    if (old != nullptr && std::strstr(old, kTunable) != nullptr)
        return;
    std::string tunables = old != nullptr && *old != '\0' ? std::string(old) + ":" : std::string();
    tunables += kTunable;
    tunables += "=1";
    tunables += kKeepFreed;
    if (::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // No new start: go on as before, and leave children the environment they would have had.
    if (old != nullptr)
        ::setenv("GLIBC_TUNABLES", old, 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}
