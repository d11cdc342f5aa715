// Loading an STL file the way the viewer's document does: open, read, weld. Used by the
// headless commands and the document so that all of them see the same model.
#pragma once

#include <functional>
#include <string>

#include "platform/sys/Failure.h"
#include "stl/zuReadSTL.h"

// The weld tolerance the document asks for, in file units.
constexpr double kDocumentWeldTolerance = 0.001;

// Opens path in binary mode, reads it into reader and, when more than three vertices were
// read, welds with reader.WeldTolerance(kDocumentWeldTolerance). Returns false, with "cannot
// read PATH: reason" in *failure (when given), when the file cannot be opened, is not a
// regular file, cannot be read to its end, needs more memory than there is or was stopped
// by the reader's progress callback (the reader then holds a part); a file without facets
// still returns true with reader.facetCount == 0. A binary file whose records are fewer or
// more than its header promises is read as far as it goes, with "the header promises N
// facets, the file holds M" in *note (when given; empty otherwise).
// afterRead, when given, is called with the reader between the read and the weld (the viewer
// shows a coarse picture of the facets as read meanwhile); the reader must stay as it is.
// When flippedFacets is given, it receives how many facets the reader turned to follow their
// file normal (see zuMesh::FlippedFacets).
bool LoadModelLikeDocument(const char* path, zuReadSTL& reader, Failure* failure,
                           std::string* note = nullptr,
                           const std::function<void(const zuReadSTL&)>& afterRead = {},
                           int* flippedFacets = nullptr);

// The note for a binary file of fileSize bytes whose first header promises promised facets
// (as the header's unsigned count); empty when the two agree. A count of 0 promises nothing:
// writers that cannot go back to fill it in leave it so.
std::string HeaderCountNote(long long promised, long long fileSize);
