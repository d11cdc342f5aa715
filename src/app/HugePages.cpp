#include "app/HugePages.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

constexpr const char* kTunable = "glibc.malloc.hugetlb";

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
    if (::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // No new start: go on as before, and leave children the environment they would have had.
    if (old != nullptr)
        ::setenv("GLIBC_TUNABLES", old, 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}
