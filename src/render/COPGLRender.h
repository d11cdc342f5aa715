// The renderer: owns the scene (face and line lists), the camera, the window
// and projection state, the OpenGL context of the view's window and the floor
// settings. The view owns exactly one; every captured image belongs to the
// caller that asked for it.
#pragma once

#include "platform/CObject.h"
#include "platform/GLWindowPort.h"
#include "platform/sys/Failure.h"
#include "render/COPGLViewInfo.h"
#include "render/COPGLWindowInfo.h"
#include "render/EdgeOverlay.h"
#include "render/ElementDrawing.h"
#include "scene/COPGLElementList.h"

#include <functional>
#include <memory>
#include <vector>

class COPGLImageData;
class ShadowPictureWorker;
struct ReducedPicture;
struct ShadowJob;

class COPGLRender : public CObject
{
    DECLARE_SERIAL(COPGLRender)
  public:
    COPGLRender();
    ~COPGLRender() override;
    COPGLRender(const COPGLRender&) = delete;
    COPGLRender& operator=(const COPGLRender&) = delete;

    // Context and lifecycle.
    // Sets the window's pixel format and creates the context; false when any
    // step fails or a context already exists (the first one is kept).
    bool CreateContext(GLWindowPort* window);
    // The fixed-function state every context of ours starts with.
    void InitGLState(bool doubleBuffered);
    // acquire: take the window's drawable and make the context current;
    // release: undo that. Nonzero when something was acquired or released;
    // a caller releases only after its own acquire returned nonzero.
    int MakeCurrent(bool acquire);

    // Camera.
    bool GetSceneBounds(float minimum[3], float maximum[3]);
    bool FitAndDraw(double displayScale, bool present);
    // The camera of FitAndDraw: the whole scene in view at displayScale.
    void FitCamera(double displayScale);
    bool ApplyProjection();
    bool ApplyModelView(double* outMatrix = nullptr);
    // After the model-view matrix, for drawing lines from the scene's own points (in file
    // units): the scale its box was taken at (COPGLWindowInfo::drawingScale). Faces take it
    // as their corners are filled (ElementDrawState::positionScale), where it leaves their
    // normals alone.
    void ApplyDrawingScale() const;

    // Frames.
    // A presented frame's picture at the viewport size it was drawn at (RGBA, bottom row
    // first); empty when none is kept.
    struct KeptPicture {
        std::vector<unsigned char> pixels;
        int width = 0;
        int height = 0;
    };
    void RenderFrame();
    // Draws a frame and shows it; keeps its picture in keep when given (emptied when there is
    // no memory for it).
    void Present(KeptPicture* keep = nullptr);
    // Shows a kept picture again in place of a frame; false when it does not fit the viewport
    // or no context can be made current.
    bool PresentKept(const KeptPicture& picture);
    void DrawBackground();

    // Floor passes.
    // The mirrored model as an RGBA image of the viewport's size, or nullptr.
    std::unique_ptr<COPGLImageData> RenderReflection();
    // True when the background with the floor shadow was drawn.
    bool DrawFloorShadow();
    // Whether frames with the reflection draw the shadow's picture on a second thread
    // meanwhile (off by default). The pictures are the same either way.
    void SetShadowWorker(bool enabled);
    // Models from this many facets are worth the worker: below, its context (memory for the
    // rasteriser's bins and code, some 12 MB, and the time to start it) costs more than the
    // time it saves.
    static constexpr long kShadowWorkerFacets = 250000;
    // Gets the worker ready for the faces now in the list (its context, buffers and drawing
    // code) while the window is still coming up; the list must not change until
    // FinishShadowWork returns.
    void PrepareShadowWorker();
    // Waits until the worker no longer reads the faces; call before changing the list.
    void FinishShadowWork();
    // Whether the last frame's shadow picture came from the worker.
    bool ShadowFromWorker() const { return shadowFromWorker; }
    void GetFloorPlane(double normal[3], double point[3]) const;

    // Capture. Both return a new image, or nullptr with the reason in *failure (when given):
    // among others, not enough memory for the picture or for a pass of its frame.
    std::unique_ptr<COPGLImageData> CaptureImage(int width, int height, Failure* failure = nullptr);
    std::unique_ptr<COPGLImageData> RenderOffscreen(int width, int height, double displayScale,
                                                    Failure* failure = nullptr);

    COPGLElementList faceList;
    COPGLElementList lineList;
    // Coarse copies of the faces, drawn in their place while drawCoarse is set (for the pictures
    // of a big model turning); the camera's fit and the floor always follow faceList.
    COPGLElementList coarseFaceList;
    bool drawCoarse = false;
    // The faces frames draw now.
    COPGLElementList& DrawnFaces()
    {
        return drawCoarse && coarseFaceList.count() > 0 ? coarseFaceList : faceList;
    }
    const COPGLElementList& DrawnFaces() const
    {
        return drawCoarse && coarseFaceList.count() > 0 ? coarseFaceList : faceList;
    }
    // Replaces the coarse faces by one face drawing mesh with the colour and material of the
    // first face (none: no coarse faces).
    void SetCoarseModel(std::shared_ptr<const zuMesh> mesh);
    // Lines over the model along its flagged edges and creases, for the model of faceList and
    // its coarse copies; the scene's rebuild lets the lines go.
    EdgeOverlay edgeOverlay;

    // A renderer with this one's scene (faces sharing their meshes), camera, window and floor
    // state, light, background and drawing state, but without a window or context: the same
    // frame drawn offscreen elsewhere, on another thread if need be. Throws std::bad_alloc.
    std::unique_ptr<COPGLRender> CloneScene() const;
    // Puts other's scene, camera, window and floor state, light, background and drawing state in
    // place of this one's (this renderer keeps its window, context and shadow worker).
    void CopySceneFrom(const COPGLRender& other);
    COPGLViewInfo viewInfo;
    COPGLWindowInfo windowInfo;
    GLWindowPort* hWnd = nullptr; // not owned
    GLDrawable* hDC = nullptr;    // held only while a frame is drawn
    std::unique_ptr<GLContext> hGLRC;
    int floorAxis = 1;
    int floorOn = 1;
    // The floor across the model's axis code (0 none, 1 Z, 2 Y, 3 X): the one place that keeps
    // floorOn in step with floorAxis.
    void SetFloorCode(int code)
    {
        floorAxis = code;
        floorOn = code != 0 ? 1 : 0;
    }
    // Position of light 0 in eye coordinates (directional: w is 0).
    float lightPosition[4] = {0.35f, 0.4f, 1.0f, 0.0f};
    // Top edge of the background (and the clear colour), and its bottom edge, RGBA.
    float backgroundTop[4] = {0.85f, 0.85f, 1.0f, 1.0f};
    float backgroundBottom[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The texture, material images, batching and part buffer of this renderer's drawing.
    ElementDrawState drawState;
    // What the last frame first could not get memory for (a pass it drew without), or null.
    const char* frameShortage = nullptr;
    void NoteShortage(const char* what)
    {
        if (frameShortage == nullptr)
            frameShortage = what;
    }

  private:
    // Makes the window's context current, calls draw and shows the back buffer; false when
    // no context could be made current (nothing drawn).
    bool DrawOnWindow(const std::function<void()>& draw);
    // Reads the frame just drawn, before it is shown.
    void KeepBackBuffer(KeptPicture& keep) const;
    // The shadow pass: what to draw, handing it to the worker, and laying its picture.
    bool MakeShadowJob(ShadowJob& job) const;
    // The faces of the list, in order, as the job's casters.
    void CollectCasters(ShadowJob& job) const;
    // Starts the worker when there is none yet; false when none can be had.
    bool HoldShadowWorker();
    // Whether the worker can draw every caster of job.
    static bool WorkerDrawsCasters(const ShadowJob& job);
    void StartShadowPicture();
    // Waits for a picture started by StartShadowPicture; false when none was started or the
    // worker could not draw it.
    bool FinishShadowPicture(ReducedPicture* picture = nullptr);
    bool LayShadowPicture(const ReducedPicture& picture);

    bool useShadowWorker = false;
    bool shadowAhead = false;
    bool shadowFromWorker = false;
    std::unique_ptr<ShadowPictureWorker> shadowWorker;
};
