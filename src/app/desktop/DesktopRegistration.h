// Registering the program with the user's desktop: the desktop entry that opens STL files with
// it, the STL type, the thumbnailer and the icon, written into the user's own data folder
// ($XDG_DATA_HOME, else ~/.local/share) and nowhere else, never through a link (see
// DesktopDataFolder). Plain POSIX; no display needed, so the viewer's start-up and the command
// line share it.
#pragma once

#include <string>
#include <vector>

struct RegistrationReport {
    bool ok = true;
    std::vector<std::string> changed; // files written or removed, in order
    std::string reason;               // why not ok
};

// Start-up and `--register`: for the running executable, writes each file that is missing and
// rewrites an entry that starts another program; files that already point here stay untouched.
// The icon comes from the program's own icon folder.
// After a change the desktop's caches are refreshed when their tools are installed. Never
// throws; a failure only fills the report.
RegistrationReport RefreshDesktopRegistration();

// `--unregister`: removes the files and the icon from the user's data folder and refreshes the
// caches.
RegistrationReport RemoveDesktopRegistration();

// The same two for a given data folder and executable, with the icon when iconFolder (an icon
// theme folder of the program's, as ProgramIconFolder finds) is given; the caches are left
// alone. A tool of the build writes the installed copies with WriteDesktopFiles(..., rewrite =
// true), without the icon, which is installed as it is.
RegistrationReport WriteDesktopFiles(const std::string& dataFolder, const std::string& executable,
                                     bool rewrite = false, const std::string& iconFolder = {});
RegistrationReport RemoveDesktopFiles(const std::string& dataFolder);

// The program's own "hicolor" icon theme folder: beside the installed program, else the
// source tree's; empty when neither holds the icon.
std::string ProgramIconFolder();

// The path of the running executable, or empty (with the reason) when the system cannot say
// or the file is gone.
std::string RunningExecutable(std::string* reason);
