// The renderer's window and projection state: viewport size, perspective
// figures, the last scene bounds and the last frame's model-view matrix.
// A plain record owned by COPGLRender.
#pragma once

#include "platform/CObject.h"

class COPGLWindowInfo : public CObject
{
    DECLARE_SERIAL(COPGLWindowInfo)
  public:
    COPGLWindowInfo();
    ~COPGLWindowInfo() override = default;
    void Serialize(CArchive& ar) override;

    // Back to the values of a new record.
    void Reset();

    // The vertical angle in degrees of the perspective at this zoom.
    double GetFovY(double zoom) const;
    // Whether the floor across the model's axis (floorAxis code) faces the
    // viewer by more than a grazing angle in the last frame.
    bool IsFloorVisible(int floorAxis) const;

    int perspective;
    int viewportWidth;
    int viewportHeight;
    float boundsMin[3];
    float boundsMax[3];
    float modelSize;
    float viewDistance;
    float fieldOfView;
    double modelViewMatrix[16];
};
