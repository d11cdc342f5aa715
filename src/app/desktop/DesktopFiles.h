// The texts that tell a freedesktop desktop about the program: its desktop entry (open STL
// files with it), the STL type for the shared MIME database, and the thumbnailer entry for file
// managers. Each entry names the executable by its absolute path, quoted so that any path works.
#pragma once

#include <string>
#include <string_view>

// Where each text lives below a data folder (such as ~/.local/share or /usr/share).
inline constexpr const char* kDesktopEntryFile = "applications/triglance.desktop";
inline constexpr const char* kMimePackageFile = "mime/packages/triglance.xml";
inline constexpr const char* kThumbnailerFile = "thumbnailers/triglance.thumbnailer";

// The icon the entry names ("Icon=triglance"), in each size of the icon theme every desktop
// falls back to; below a data folder in kIconThemeFolder, as below the program's own.
inline constexpr const char* kIconThemeFolder = "icons/hicolor";
inline constexpr const char* kIconFiles[] = {
    "16x16/apps/triglance.png",   "24x24/apps/triglance.png",   "32x32/apps/triglance.png",
    "48x48/apps/triglance.png",   "64x64/apps/triglance.png",   "128x128/apps/triglance.png",
    "256x256/apps/triglance.png", "scalable/apps/triglance.svg"};

// True when executable can be written into an entry: an absolute path of valid UTF-8 without
// control characters (a key file line can hold nothing else). Otherwise false with the reason.
bool IsRegistrablePath(std::string_view executable, std::string* reason);

// One Exec argument as the desktop entry rules want it, escapes for a key file value included:
// quoted when it holds a reserved character, "%" doubled.
std::string QuoteExecArgument(std::string_view argument);

// A key file value of type string: backslashes doubled.
std::string EscapeKeyFileString(std::string_view value);

// The line an entry for executable starts its program with, for the desktop entry and for
// the thumbnailer; a stored entry holding that very line points at executable.
std::string DesktopEntryExecLine(std::string_view executable);
std::string ThumbnailerExecLine(std::string_view executable);

// The whole texts (executable: an absolute path accepted by IsRegistrablePath).
std::string DesktopEntryText(std::string_view executable);
std::string MimePackageText();
std::string ThumbnailerText(std::string_view executable);
