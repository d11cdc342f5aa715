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
    // The scene's box in drawing units: its file's units times drawingScale (DrawingScale.h),
    // which is 1 but for models far beyond any real size. The scale is worked out with the
    // box and not kept in archives: a box read from one is in file units.
    float boundsMin[3];
    float boundsMax[3];
    double drawingScale;
    float modelSize;
    float viewDistance;
    float fieldOfView;
    double modelViewMatrix[16];
};
