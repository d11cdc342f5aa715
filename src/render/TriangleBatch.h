// Faces made only of triangles, without a normal array, drawn in one call: per corner the
// polygon's normal and the corner's position. The corners are built on a face's first draw
// and kept in its drawCache; where the current context has buffer objects they are written
// straight into one of that context's buffers, so neither we nor the driver hold a copy.
#pragma once

#include <cstdint>

class COPGLFace;

// Whether face can be drawn by DrawTriangleBatch.
bool IsBatchable(const COPGLFace& face);

// Draws face with the vertex array enabled by the caller; leaves the current normal at the
// last polygon's. False when there was no memory for the corners (nothing was drawn).
bool DrawTriangleBatch(const COPGLFace& face);

// A number for face's current geometry: the same as long as the face is unchanged (whoever
// changes a face's geometry resets its drawCache), and never given to another geometry.
// Builds the batch's bookkeeping when missing, which needs no context; 0 when out of memory.
std::uint64_t TriangleBatchSerial(const COPGLFace& face);

// Deletes the buffers of faces gone since the current context last drew.
void ReleaseRetiredBatchBuffers();
