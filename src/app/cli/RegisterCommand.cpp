/*
 * Refreshes or removes the desktop registration, prints each changed path, and returns 2 with the
 * reason when the report failed, else 0.
 */
#include "app/cli/RegisterCommand.h"

#include "app/desktop/DesktopRegistration.h"

#include <cstdio>

int RunRegisterCommand(bool unregister)
{
    const RegistrationReport report =
        unregister ? RemoveDesktopRegistration() : RefreshDesktopRegistration();
    for (const std::string& path : report.changed)
        std::printf("%s %s\n", unregister ? "removed" : "wrote", path.c_str());
    // Changed paths are printed before this check, so any that changed still show when the report
    // failed.
    if (!report.ok) {
        std::fprintf(stderr, "triglance: cannot %s: %s\n", unregister ? "unregister" : "register",
                     report.reason.c_str());
        return 2;
    }
    if (report.changed.empty())
        std::puts(unregister ? "not registered" : "already registered");
    return 0;
}
