// Loading an STL file the way the viewer's document does: open, read, weld. Used by the
// headless commands and the document so that all of them see the same model.
#pragma once

#include <string>

#include "stl/zuReadSTL.h"

// The weld tolerance the document asks for, in file units.
constexpr double kDocumentWeldTolerance = 0.001;

// Opens path in binary mode, reads it into reader and, when more than three vertices were
// read, welds with reader.WeldTolerance(kDocumentWeldTolerance). Returns false, with
// "path: reason" in *error (when error is given), when the file cannot be opened, is not a
// regular file, cannot be read to its end, needs more memory than there is or was stopped
// by the reader's progress callback (the reader then holds a part); a file
// without facets still returns true with reader.facetCount == 0. When flippedFacets is given,
// it receives how many facets the reader turned to follow their file normal (see
// zuMesh::FlippedFacets).
bool LoadModelLikeDocument(const char* path, zuReadSTL& reader, std::string* error,
                           int* flippedFacets = nullptr);
