/*
 * Reads and writes an element's tag, colour word, material code and reserved field, each as four
 * bytes, in that order.
 */
#include "scene/COPGLElement.h"

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(COPGLElement, CObject, VERSIONABLE_SCHEMA | 1)

int COPGLElement::GetElementType() const
{
    return OPGL_TYPE_ELEMENT;
}

void COPGLElement::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << std::int32_t(tag) << color << std::int32_t(materialCode) << std::int32_t(reserved);
        return;
    }
    // The fields change only after the whole record has been read.
    std::int32_t loadedTag, loadedMaterial, loadedReserved;
    std::uint32_t loadedColor;
    ar >> loadedTag >> loadedColor >> loadedMaterial >> loadedReserved;
    tag = loadedTag;
    color = loadedColor;
    materialCode = loadedMaterial;
    reserved = loadedReserved;
}
