// The user's own folders: home, and the base folders of the XDG base directory rules.
#pragma once

#include <filesystem>

// $HOME, else the password database's entry; empty when neither names one.
std::filesystem::path HomeDirectory();

// $variable when it holds an absolute path (a relative one is invalid and ignored), else
// underHome inside the home folder; empty when there is no home folder either.
// XdgBaseDirectory("XDG_DATA_HOME", ".local/share") is the user's data folder.
std::filesystem::path XdgBaseDirectory(const char* variable, const char* underHome);
