// The base of everything a renderer's element list holds: a colour word and a
// material code. Lists own their elements and tell kinds apart by
// GetElementType.
#pragma once

#include <cstdint>

#include "platform/CObject.h"

// What GetElementType returns.
constexpr int OPGL_TYPE_ELEMENT = 10;
constexpr int OPGL_TYPE_LINE = 11;
constexpr int OPGL_TYPE_FACE = 12;

// Black, line width 1, no stipple.
constexpr std::uint32_t OPGL_DEFAULT_LINE_COLOR = 0x01000000u;

class COPGLElement : public CObject
{
    DECLARE_SERIAL(COPGLElement)
  public:
    COPGLElement() = default;

    virtual int GetElementType() const;

    void Serialize(CArchive& ar) override;

    int tag = 0;
    // 0x00BBGGRR; the top byte is a face's transparency, or a line's width
    // (bits 24-27) and stipple index (bits 28-31).
    std::uint32_t color = OPGL_DEFAULT_LINE_COLOR;
    int materialCode = 0;
    int reserved = 0;
};
