// The renderer's scene: a list of elements (faces and lines) it owns through
// pointers. Elements are never shared between lists; removing destroys them.
#pragma once

#include "scene/COPGLElement.h"
#include "scene/COPGLFace.h"

#include <memory>
#include <vector>

class ElementDrawState;

class COPGLElementList : public CObject
{
    DECLARE_SERIAL(COPGLElementList)
  public:
    COPGLElementList() = default;
    COPGLElementList(const COPGLElementList&) = delete;
    COPGLElementList& operator=(const COPGLElementList&) = delete;

    // Appends a copy of each of the n faces; the caller keeps its array.
    void AddFaces(int n, const COPGLFace* faces);
    // Appends face itself, no copy; the list owns it from here. A null face
    // adds nothing.
    void AddFace(std::unique_ptr<COPGLFace> face);
    // The same for any element (a line).
    void AddElement(std::unique_ptr<COPGLElement> element);
    // Destroys every element and frees the array.
    void RemoveAll();

    int count() const { return static_cast<int>(elements.size()); }

    // The box around every point of every face and line; false, leaving
    // minimum and maximum untouched, when there is no point.
    bool GetBounds(float minimum[3], float maximum[3]) const;

    // Drawn by the renderer. DrawFaces appends transparent faces to collected
    // (room for count pointers, *counter set by the caller) instead of drawing
    // them when collected is given.
    void DrawFaces(ElementDrawState& state, COPGLFace** collected, int* counter);
    void DrawLines();

    void Serialize(CArchive& ar) override;

    // In drawing order; the Add calls never add a null one.
    std::vector<std::unique_ptr<COPGLElement>> elements;
};
