// A drawable polyline: a line type and its points. Owns its points.
#pragma once

#include "scene/COPGLElement.h"
#include "scene/COPGLVertex3D.h"

// Line types; any other value is never drawn.
constexpr int OPGL_LINE_SEGMENTS = 0;
constexpr int OPGL_LINE_STRIP = 1;
constexpr int OPGL_LINE_LOOP = 2;
constexpr int OPGL_LINE_FILLED = 3;

class COPGLLine : public COPGLElement
{
    DECLARE_SERIAL(COPGLLine)
  public:
    COPGLLine() = default;
    COPGLLine(const COPGLLine& other) = default;
    COPGLLine& operator=(const COPGLLine& other) = default;

    int GetElementType() const override;

    void Serialize(CArchive& ar) override;

    int lineType = 0;
    COPGLVertex3D points;
};
