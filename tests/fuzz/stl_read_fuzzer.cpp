// Feeds arbitrary bytes to the STL reader the way the document loads a file: read, then weld.
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader reopens its path, so the input lives in an in-memory file with a path.
    const FuzzInputFile input(data, size);
    if (input.path().empty())
        return 0;
    zuReadSTL reader;
    Failure failure;
    if (LoadModelLikeDocument(input.path().c_str(), reader, &failure)) {
        const zuMesh& mesh = reader.Mesh();
        if (mesh.FacetCount() != reader.facetCount || mesh.VertexCount() != reader.vertexCount)
            __builtin_trap();
        const int32_t* index = mesh.Indices();
        for (size_t i = 0; i < 3 * static_cast<size_t>(mesh.FacetCount()); ++i)
            if (index[i] < 0 || index[i] >= mesh.VertexCount())
                __builtin_trap();
    }
    return 0;
}
