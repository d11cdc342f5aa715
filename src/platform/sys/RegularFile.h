// Opening a file that is about to be read to its end. Only regular files qualify: a FIFO or a
// device would block the open or never end, and a directory has no bytes of its own. The check
// is made on the opened descriptor, which is opened without blocking, so nothing can hang.
#pragma once

#include <cstdio>
#include <string>

#include "platform/sys/Failure.h"

// Opens path for binary reading. Returns null when it cannot be opened or is not a regular
// file, with the reason in *reason (when given): the system's words, or "not a regular file".
std::FILE* OpenRegularFile(const char* path, std::string* reason);

// The same for a plain descriptor (O_RDONLY | O_CLOEXEC); -1 on failure.
int OpenRegularFileDescriptor(const char* path, std::string* reason);

// The same, with the failure as "cannot read PATH: reason" (errorNumber ENOENT for a missing
// file, 0 for "not a regular file").
std::FILE* OpenRegularFile(const char* path, Failure* failure);
int OpenRegularFileDescriptor(const char* path, Failure* failure);
