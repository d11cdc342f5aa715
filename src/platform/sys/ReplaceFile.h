// Replacing a file whole: the new content goes into a fresh file beside the old one, which is
// synced and renamed over it, so that a reader finds either the old file or the complete new
// one, never a part of either. Plain POSIX.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Calls write with the path of a new, empty file beside path; when it returns true, the file is
// synced and renamed over path. A new file gets mode less the umask, a replaced one keeps the
// old file's permissions. False, with the reason in *reason (when given), when write fails or
// the system refuses a step; the new file is removed then and path stays as it was. A path that
// names something other than a regular file or a link (a device, a FIFO, a folder) is refused
// untouched.
bool ReplaceFileVia(const std::string& path, mode_t mode,
                    const std::function<bool(const std::string& newFile)>& write,
                    std::string* reason);

// The same with the whole content given.
bool ReplaceFileWithText(const std::string& path, std::string_view content, mode_t mode,
                         std::string* reason);
