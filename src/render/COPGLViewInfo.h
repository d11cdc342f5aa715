// The renderer's camera: the model point looked at, the model's rotation, an
// eye-space offset and a zoom, and the view's own zoom and pan over them. A plain
// record owned by COPGLRender.
#pragma once

#include "platform/CObject.h"

class COPGLViewInfo : public CObject
{
    DECLARE_SERIAL(COPGLViewInfo)
  public:
    COPGLViewInfo();
    ~COPGLViewInfo() override = default;
    void Serialize(CArchive& ar) override;

    // Back to the values of a new record.
    void Reset();

    float center[3];
    float offset[3];
    float zoom;
    // Row-major; row i is the eye-space image of model axis i.
    double rotation[9];
    // The view's own framing, which a fit leaves as it is and the archive does not keep: the
    // fitted picture magnified by zoomFactor and shifted by pan in the view's plane, in half
    // the viewport's height (x to the right, y up).
    double zoomFactor;
    double pan[2];
};
