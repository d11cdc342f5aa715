// Feeds arbitrary bytes to the STL reader the way the document loads a file: read, then weld.
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "stl/LoadModelLikeDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader reopens its path, so the input lives in an in-memory file with a path.
    const FuzzInputFile input(data, size);
    if (input.path().empty())
        return 0;
    zuReadSTL reader;
    Failure failure;
    if (LoadModelLikeDocument(input.path().c_str(), reader, &failure)) {
        for (int f = 0; f < reader.facetCount; ++f)
            for (int c = 0; c < 3; ++c)
                if (reader.facets[f].vertexIndex[c] < 0 ||
                    reader.facets[f].vertexIndex[c] >= reader.vertexCount)
                    __builtin_trap();
    }
    return 0;
}
