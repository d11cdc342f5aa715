#include "stl/zuSTLFormat.h"

#include <cstring>
#include <unistd.h>

namespace
{

bool IsAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

unsigned char Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

int32_t LittleEndianInt32(const unsigned char* p)
{
    const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(u);
}

} // namespace

bool zuStartsWithSolid(const unsigned char* head, size_t length)
{
    if (length >= 5 && (std::memcmp(head, "solid", 5) == 0 || std::memcmp(head, "SOLID", 5) == 0))
        return true;
    size_t i = 0;
    if (length >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        i = 3;
    while (i < length && IsAsciiSpace(head[i]))
        ++i;
    static const char word[] = "solid";
    for (size_t k = 0; k < 5; ++k, ++i)
        if (i >= length || Lower(head[i]) != static_cast<unsigned char>(word[k]))
            return false;
    return true;
}

zuBinaryLayout zuScanBinaryLayout(std::FILE* file, int64_t fileSize)
{
    zuBinaryLayout layout;
    const int fd = fileno(file);
    if (fd < 0 || fileSize < 84)
        return layout;
    bool anyRecords = false;
    int64_t offset = 0;
    while (fileSize - offset >= 84) {
        unsigned char count[4];
        if (pread(fd, count, 4, static_cast<off_t>(offset + 80)) != 4)
            return zuBinaryLayout{};
        const int32_t n = LittleEndianInt32(count);
        const int64_t wanted = n > 0 ? n : 0;
        const int64_t present = (fileSize - offset - 84) / 50;
        if (wanted > present) {
            // The chain breaks here: what remains is still read, record by record.
            layout.records += present;
            layout.matches = false;
            return layout;
        }
        layout.records += wanted;
        anyRecords = anyRecords || wanted > 0;
        offset += 84 + 50 * wanted;
    }
    layout.matches = anyRecords;
    return layout;
}
