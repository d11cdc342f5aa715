/*
 * Reads and writes a polyline: the element fields, then its line type as four bytes, then its
 * points as an archived object.
 */
#include "scene/COPGLLine.h"

#include <memory>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(COPGLLine, COPGLElement, VERSIONABLE_SCHEMA | 1)

int COPGLLine::GetElementType() const
{
    return OPGL_TYPE_LINE;
}

void COPGLLine::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        COPGLElement::Serialize(ar);
        ar << std::int32_t(lineType);
        ar.WriteObject(&points);
        return;
    }
    // Everything is read aside first so that a failure leaves this line as it was.
    COPGLElement element;
    element.Serialize(ar);
    std::int32_t loadedType;
    ar >> loadedType;
    std::unique_ptr<COPGLVertex3D> loadedPoints = ar.ReadObjectOf<COPGLVertex3D>();
    tag = element.tag;
    color = element.color;
    materialCode = element.materialCode;
    reserved = element.reserved;
    // The type is kept unchecked; a value outside the four line types loads but is not drawn.
    lineType = loadedType;
    points.coords.swap(loadedPoints->coords);
}
