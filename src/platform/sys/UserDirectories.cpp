/*
 * Finds the user's home folder from a non-empty $HOME, falling back to the password entry of the
 * real user ID, and builds XDG base folders from an XDG variable or from that home folder.
 */
#include "platform/sys/UserDirectories.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::filesystem::path HomeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir != '\0')
        return entry->pw_dir;
    return {};
}

std::filesystem::path XdgBaseDirectory(const char* variable, const char* underHome)
{
    const char* value = std::getenv(variable);
    // Only a value starting with a slash counts; an empty or relative one falls back to the home
    // folder.
    if (value != nullptr && *value == '/')
        return value;
    std::filesystem::path home = HomeDirectory();
    if (home.empty())
        return {};
    return home / underHome;
}
