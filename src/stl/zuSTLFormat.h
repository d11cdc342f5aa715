// Format detection for STL files: whether a file starts like an ASCII solid, and whether its
// size and header counts match the binary layout (a chain of header, count and records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct zuBinaryLayout {
    bool matches = false; // every image fits and at least one has a record
    int64_t records = 0;  // records present in the file along the chain, for pre-sizing
};

// True when the first bytes read "solid": exactly "solid"/"SOLID", or after an optional
// UTF-8 byte-order mark and ASCII white space the word in any letter case.
bool zuStartsWithSolid(const unsigned char* head, size_t length);

// Walks file (of fileSize bytes) as binary images from the start. Reads through pread on the
// file's descriptor, so the stream position is left alone.
zuBinaryLayout zuScanBinaryLayout(std::FILE* file, int64_t fileSize);
