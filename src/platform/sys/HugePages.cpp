#include "platform/sys/HugePages.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kTunable = "glibc.malloc.hugetlb";
// The software rasteriser frees and takes again tens of megabytes of bins for every part of a
// large draw: kept for reuse, they cost no fresh page faults (a tenth of a large render).
constexpr const char* kKeepFreed = ":glibc.malloc.trim_threshold=67108864";
// Carries the caller's GLIBC_TUNABLES across the new start: "-" when it had none, else "=" and
// the value. Its presence also tells the new process that it is the new start.
constexpr const char* kCallerTunables = "TRIGLANCE_CALLER_GLIBC_TUNABLES";

void RestoreTunables(const char* old)
{
    if (old != nullptr)
        ::setenv(kTunables, old, 1);
    else
        ::unsetenv(kTunables);
}

} // namespace

void RestartWithHugePages(char** argv)
{
    if (const char* caller = std::getenv(kCallerTunables)) {
        // The new start: glibc has read its choice, and every program started from here on
        // gets the environment the caller gave.
        const std::string saved = caller;
        RestoreTunables(saved[0] == '=' ? saved.c_str() + 1 : nullptr);
        ::unsetenv(kCallerTunables);
        return;
    }
    const char* old = std::getenv(kTunables);
    // The caller made the choice itself.
    if (old != nullptr && std::strstr(old, kTunable) != nullptr)
        return;
    // Built by appending: GCC 12 warns falsely about prepending to a temporary string.
    std::string saved = old != nullptr ? "=" : "-";
    if (old != nullptr)
        saved += old;
    std::string tunables = old != nullptr && *old != '\0' ? std::string(old) + ":" : std::string();
    tunables += kTunable;
    tunables += "=1";
    tunables += kKeepFreed;
    if (::setenv(kCallerTunables, saved.c_str(), 1) != 0)
        return;
    if (::setenv(kTunables, tunables.c_str(), 1) == 0)
        ::execv("/proc/self/exe", argv);
    // No new start: go on as before, and leave children the environment they would have had.
    RestoreTunables(old != nullptr ? saved.c_str() + 1 : nullptr);
    ::unsetenv(kCallerTunables);
}
