// Triangle faces drawn in parts: a part's corners are filled into one buffer just before the
// part is drawn and the buffer is filled again for the next, so nothing per corner outlives a
// draw. A model of ten million facets would otherwise keep 720 MB of corners for the screen.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class COPGLFace;
class ElementDrawState;

// Triangles in one part: the software rasteriser keeps every triangle of a draw binned until it
// is flushed (a million triangles in one draw held about 100 MB of bins), and a part's corners
// take 4.5 MB.
constexpr std::size_t kPartTriangles = std::size_t{1} << 16;
// Parts for a renderer that should hold fewer bins at once: a quarter of the bins, flushed four
// times as often, which costs about a fifth more time for a picture of many parts.
constexpr std::size_t kLeanPartTriangles = std::size_t{1} << 14;

// Draws face (IsTriangleFace) from corners of normal and position (multiplied by the state's
// positionScale), in parts, with the vertex array enabled by the caller; leaves the current
// normal at the last triangle's. False when there was no memory for a part's corners (nothing
// drawn).
bool DrawTriangleParts(const COPGLFace& face, ElementDrawState& state);

// Draws face's first limit triangles from positions alone (what the shadow needs), in parts of
// at most partTriangles, filled into buffer and multiplied by positionScale; stops between
// parts once abandon is set. False when there was no memory for the buffer.
bool DrawTrianglePositions(const COPGLFace& face, std::vector<float>& buffer,
                           std::size_t partTriangles, const std::atomic<bool>* abandon = nullptr,
                           std::size_t limit = SIZE_MAX, float positionScale = 1.0f);

// Takes back the errors the current context has queued, so that the next check sees its own.
void ClearGLErrors();
