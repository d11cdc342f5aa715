// zuTextFile: an ASCII STL file read line by line through a 40,960-byte line buffer, with
// comments and line ends cleaned up. It owns its file and buffers and closes the file itself.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class zuTextFile
{
  public:
    static constexpr int kLineBufferSize = 40960;

    zuTextFile() = default;
    zuTextFile(const zuTextFile&) = delete;
    zuTextFile& operator=(const zuTextFile&) = delete;
    ~zuTextFile() { Close(); }

    // Opens path (UTF-8) for reading as text; false when it cannot be opened.
    bool Open(const char* path);
    // Reads file, opened on path, from its current position; the text file owns it from now.
    void Adopt(std::FILE* file, const char* path);

    // Reads the next line into Line() and returns its length after clean-up (line end and
    // "//" comment removed, one space appended); -1 at end of file or on a read error.
    int ReadLine();

    void Close();

    // The last line read, NUL-terminated; valid until the next ReadLine.
    const char* Line() const { return lineBuffer.get(); }
    int LineCount() const { return lineCount; }
    const std::string& Path() const { return path; }
    // Bytes consumed from the file so far.
    long long Consumed() const { return consumed; }
    // errno of the read that failed, 0 when none did.
    int ReadErrorNumber() const { return readErrorNumber; }

  private:
    bool Fill();

    std::FILE* file = nullptr;
    std::string path;
    std::unique_ptr<char[]> lineBuffer;
    std::unique_ptr<char[]> readBuffer;
    size_t readBufferSize = 0;
    size_t readStart = 0;
    size_t readEnd = 0;
    bool endOfFile = false;
    bool readError = false;
    int readErrorNumber = 0;
    int lineCount = 0;
    long long consumed = 0;
};
