// triglance-desktop-files: writes the desktop entry, MIME package and thumbnailer for an
// installed program; the install step runs it with the folder to fill and the path the
// program will have.
//   triglance-desktop-files DATA_FOLDER EXECUTABLE
#include "app/desktop/DesktopRegistration.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: triglance-desktop-files DATA_FOLDER EXECUTABLE\n", stderr);
        return 2;
    }
    const RegistrationReport report = WriteDesktopFiles(argv[1], argv[2], true);
    if (!report.ok) {
        std::fprintf(stderr, "triglance-desktop-files: %s\n", report.reason.c_str());
        return 2;
    }
    return 0;
}
