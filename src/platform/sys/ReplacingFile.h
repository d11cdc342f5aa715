// Writing a file whole or not at all. The bytes go to a temporary file beside the target, which
// is synced, closed and renamed over the target only once it is complete; the directory is
// synced after. A failure at any step removes the temporary and leaves the target as it was,
// and two writers at once each replace the target with a whole file of their own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>

#include "platform/sys/Failure.h"

class ReplacingFile
{
  public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Removes a temporary that was never committed.
    ~ReplacingFile();

    // Creates the temporary. A target that exists must be a regular file (a link to one is
    // followed) and its permissions carry over; a new target gets newFileMode less the umask.
    bool Open(const std::filesystem::path& target, mode_t newFileMode, Failure* failure);
    // Appends size bytes.
    bool Write(const void* data, std::size_t size, Failure* failure);
    // Puts the temporary in the target's place; false, with the target untouched, on failure.
    bool Commit(Failure* failure);
    // Removes the temporary; the target stays as it was.
    void Abandon();

    bool IsOpen() const { return fd >= 0; }

  private:
    bool Flush(Failure* failure);
    bool FailAndAbandon(Failure* failure, int error);

    std::string subject;     // the target as the caller named it, for messages
    std::string destination; // the file that is replaced
    std::string temporary;
    int fd = -1;
    std::unique_ptr<char[]> buffer;
    std::size_t buffered = 0;
};

// Writes size bytes as the whole new content of target through a ReplacingFile.
bool ReplaceFileContent(const std::filesystem::path& target, const void* data, std::size_t size,
                        mode_t newFileMode, Failure* failure);
