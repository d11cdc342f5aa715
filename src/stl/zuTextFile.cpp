#include "stl/zuTextFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{

// Longest piece of a physical line one ReadLine delivers: the buffer also holds the
// appended space and the terminating NUL.
constexpr size_t kMaxPiece = zuTextFile::kLineBufferSize - 2;
// Reading in large blocks keeps the per-line cost to a scan and a short copy.
constexpr size_t kMaxReadBlock = size_t{1} << 20;
constexpr size_t kMinReadBlock = size_t{1} << 16;

constexpr std::array<bool, 256> MakeSpecial()
{
    std::array<bool, 256> special{};
    for (unsigned char c : {'\n', '\r', '\0', '/'})
        special[c] = true;
    return special;
}

constexpr std::array<bool, 256> kSpecial = MakeSpecial();

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

bool zuTextFile::Open(const char* filePath)
{
    std::FILE* opened = std::fopen(filePath, "r");
    if (!opened)
        return false;
    Adopt(opened, filePath);
    return true;
}

void zuTextFile::Adopt(std::FILE* opened, const char* filePath)
{
    Close();
    file = opened;
    path = filePath;
    // Small files get a small buffer; large ones read in 1 MiB blocks.
    size_t block = kMaxReadBlock;
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode))
        block = std::clamp(static_cast<size_t>(status.st_size) + 1, kMinReadBlock, kMaxReadBlock);
    readBufferSize = block + kLineBufferSize;
    readBuffer.reset();
    readStart = readEnd = 0;
    endOfFile = readError = false;
    lineCount = 0;
    consumed = 0;
    readErrorNumber = 0;
}

void zuTextFile::Close()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

bool zuTextFile::Fill()
{
    if (!readBuffer)
        readBuffer = std::make_unique_for_overwrite<char[]>(readBufferSize);
    if (readStart > 0) {
        std::memmove(readBuffer.get(), readBuffer.get() + readStart, readEnd - readStart);
        readEnd -= readStart;
        readStart = 0;
    }
    while (!endOfFile && readEnd < readBufferSize) {
        const size_t got =
            std::fread(readBuffer.get() + readEnd, 1, readBufferSize - readEnd, file);
        readEnd += got;
        if (got == 0) {
            readError = std::ferror(file) != 0;
            readErrorNumber = readError ? errno : 0;
            endOfFile = true;
        }
    }
    return readEnd > readStart;
}

int zuTextFile::ReadLine()
{
    if (!file || readError)
        return -1;
    if (!lineBuffer)
        lineBuffer = std::make_unique_for_overwrite<char[]>(kLineBufferSize);
    // Keep one byte beyond the longest piece in view, to tell a lone CR from CR LF.
    if (readEnd - readStart <= kMaxPiece && !endOfFile)
        Fill();
    if (readError || readStart == readEnd)
        return -1;

    const char* p = readBuffer.get() + readStart;
    const size_t available = readEnd - readStart;
    const size_t limit = available < kMaxPiece ? available : kMaxPiece;
    size_t end = limit;
    size_t nul = limit;
    size_t comment = limit;
    for (size_t i = 0; i < limit; ++i) {
        const char c = p[i];
        if (!kSpecial[static_cast<unsigned char>(c)])
            continue;
        if (c == '\n') {
            end = i + 1;
            break;
        }
        if (c == '\r') {
            // CR LF is one line end; a lone CR (old Mac files) ends the line by itself.
            end = (i + 1 < limit && p[i + 1] == '\n') ? i + 2 : i + 1;
            break;
        }
        if (c == '\0') {
            if (nul == limit)
                nul = i;
        } else if (comment == limit && i + 1 < limit && p[i + 1] == '/') {
            comment = i;
        }
    }

    size_t length = nul < end ? nul : end;
    if (length > 0 && IsLineEnd(p[length - 1])) {
        --length;
        if (length > 0 && IsLineEnd(p[length - 1]))
            --length;
    }
    if (comment + 1 < length)
        length = comment;

    char* line = lineBuffer.get();
    std::memcpy(line, p, length);
    line[length] = ' ';
    line[length + 1] = '\0';
    readStart += end;
    consumed += static_cast<long long>(end);
    ++lineCount;
    return static_cast<int>(length + 1);
}
