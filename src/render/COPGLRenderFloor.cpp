// The floor passes of a frame: the mirrored model read back as an overlay, and the background
// with the model's soft shadow.
#include "render/COPGLRender.h"

#include "render/COPGLImageData.h"
#include "render/ElementDrawing.h"
#include "render/FloorMath.h"
#include "render/PixelSpace.h"
#include "render/ShadowPicture.h"
#include "render/ShadowPictureWorker.h"
#include "render/TriangleParts.h"
#include "scene/COPGLFace.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace
{

// The pass name given to NoteShortage when the shadow cannot be made.
constexpr const char* kShadowPass = "the floor shadow";

// Upper-left 3x3 of a column-major 4x4, column-major.
void UpperLeft3x3(const double m[16], double a[9])
{
    // Each element moves from stride 4 to stride 3, so a[3] takes m[4] and a[8] takes m[10].
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            a[3 * c + r] = m[4 * c + r];
        }
    }
}

} // namespace

// The plane is derived from the stored box, which is in drawing units, so it matches the scaled
// geometry.
void COPGLRender::GetFloorPlane(double normal[3], double point[3]) const
{
    FloorPlaneFromBounds(floorAxis, windowInfo.boundsMin, windowInfo.boundsMax, normal, point);
}

// Draws the model mirrored in the floor into the back buffer, clearing it first, and reads the
// result back. It returns null when the floor is off, facing away, the viewport is empty or the
// line of sight misses the plane. A failed allocation is noted as a shortage.
std::unique_ptr<COPGLImageData> COPGLRender::RenderReflection()
{
    const int w = windowInfo.viewportWidth;
    const int h = windowInfo.viewportHeight;
    // Returns before any GL state has been touched.
    if (floorOn == 0) {
        return nullptr;
    }
    double n[3], p[3];
    GetFloorPlane(n, p);

    const double* m = windowInfo.modelViewMatrix;
    double a[9];
    UpperLeft3x3(m, a);

    // The mirrored scene is lit by the mirror image of the real light.
    double light[3] = {lightPosition[0], lightPosition[1], lightPosition[2]};
    const double eyeLight[3] = {light[0], light[1], light[2]};
    // The light is taken back through the rotation part of the model-view, so it can be mirrored
    // in the floor plane, which is given in model coordinates.
    InverseTransformDirection(a, eyeLight, light);
    const double nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (nn > kFloorDegenerate) {
        // Reflects the light across the plane's normal: normal (0,0,1) and light (1,2,3) give s =
        // 6 and a light of (1,2,-3). The guard skips a normal of near-zero length.
        const double s = 2.0 * (light[0] * n[0] + light[1] * n[1] + light[2] * n[2]) / nn;
        for (int i = 0; i < 3; ++i) {
            light[i] -= s * n[i];
        }
    }
    const float mirroredLight[4] = {static_cast<float>(light[0]), static_cast<float>(light[1]),
                                    static_cast<float>(light[2]), 0.0f};
    // This mirrored light stays set if the pass returns early below. RenderFrame loads the real
    // light again before it draws the model.
    glLightfv(GL_LIGHT0, GL_POSITION, mirroredLight);

    if (!windowInfo.IsFloorVisible(floorAxis)) {
        return nullptr;
    }
    // No picture to read back from an empty viewport.
    if (w <= 0 || h <= 0) {
        return nullptr;
    }

    const double eyeFar[3] = {0.0, 0.0, windowInfo.viewDistance};
    const double eyeOrigin[3] = {0.0, 0.0, 0.0};
    double e1[3] = {eyeFar[0], eyeFar[1], eyeFar[2]};
    double e2[3] = {0.0, 0.0, 0.0};
    InverseTransformPoint(m, eyeFar, e1);
    InverseTransformPoint(m, eyeOrigin, e2);
    double hit[3];
    // The line runs from the eye to a point viewDistance along the eye's z axis, both taken into
    // model space; with no crossing there is nothing to mirror.
    if (!IntersectLinePlane(e1, e2, n, p, hit)) {
        return nullptr;
    }

    double mirror[16];
    MakeReflectionMatrix(n, p, mirror);
    glPushMatrix();
    glMultMatrixd(mirror);
    // Mirroring reverses the winding, so front faces are clockwise here.
    glFrontFace(GL_CW);

    // The whole buffer is cleared to opaque black. This content exists only to be read back; the
    // real frame is drawn over it afterwards.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);

    std::vector<COPGLFace*> transparent;
    bool ordered = DrawOpaqueFaces(drawState, DrawnFaces(), transparent);
    // The transparent pass runs even when the opaque pass reports false, and the && keeps a false
    // from either one.
    ordered = DrawTransparentFaces(drawState, transparent, a) && ordered;

    glFrontFace(GL_CCW);
    glDisable(GL_LIGHTING);
    glPopMatrix();

    auto image = std::unique_ptr<COPGLImageData>(new (std::nothrow) COPGLImageData);
    // Without a buffer nothing is read, and RenderFrame goes on without a reflection.
    if (!image || !image->Allocate(w, h, 1) || !image->HasPixels()) {
        NoteShortage("the floor reflection");
        return nullptr;
    }
    if (!ordered)
        NoteShortage("the transparent faces");
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image->pixels);
    // Covers all w times h RGBA pixels that were just read.
    ApplyReflectionAlpha(image->pixels, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    return image;
}

// Returns false when there is no floor, the floor faces away or the viewport is empty. The light
// is scaled by kShadowLightDistance and treated as a point (w = 1), taken into model space.
// Collecting the casters can throw bad_alloc, which callers catch.
bool COPGLRender::MakeShadowJob(ShadowJob& job) const
{
    const int w = windowInfo.viewportWidth;
    const int h = windowInfo.viewportHeight;
    if (floorAxis == 0 || !windowInfo.IsFloorVisible(floorAxis)) {
        return false;
    }
    // Nothing to read back and reduce from an empty viewport.
    if (w <= 0 || h <= 0) {
        return false;
    }
    const double* m = windowInfo.modelViewMatrix;
    const double eyeLight[3] = {static_cast<double>(lightPosition[0] * kShadowLightDistance),
                                static_cast<double>(lightPosition[1] * kShadowLightDistance),
                                static_cast<double>(lightPosition[2] * kShadowLightDistance)};
    double light[4] = {eyeLight[0], eyeLight[1], eyeLight[2], 1.0};
    InverseTransformPoint(m, eyeLight, light);

    double n[3], p[3];
    GetFloorPlane(n, p);
    // The plane as a, b, c, d with d equal to minus p·n: normal (0,0,1) through (0,0,-2) gives d =
    // 2.
    const double plane[4] = {n[0], n[1], n[2], -(p[0] * n[0] + p[1] * n[1] + p[2] * n[2])};
    MakeShadowMatrix(plane, light, job.shadowMatrix);
    job.positionScale = static_cast<float>(windowInfo.drawingScale);
    job.width = w;
    job.height = h;
    std::copy(backgroundTop, backgroundTop + 3, job.backgroundTop);
    std::copy(backgroundBottom, backgroundBottom + 3, job.backgroundBottom);
    CollectCasters(job);
    return true;
}

// Keeps pointers to faces owned by the drawn list, skipping null and non-face elements, so that
// list must outlive any use of the job.
void COPGLRender::CollectCasters(ShadowJob& job) const
{
    job.casters.clear();
    const COPGLElementList& faces = DrawnFaces();
    for (const std::unique_ptr<COPGLElement>& element : faces.elements) {
        if (element != nullptr && element->GetElementType() == OPGL_TYPE_FACE)
            job.casters.push_back(static_cast<const COPGLFace*>(element.get()));
    }
}

// Creates the worker on first need. If creation fails, useShadowWorker is cleared, so later frames
// do not try again.
bool COPGLRender::HoldShadowWorker()
{
    if (!shadowWorker) {
        shadowWorker = ShadowPictureWorker::Create();
        // Without a second core or thread the shadow stays on this thread for good.
        if (!shadowWorker)
            useShadowWorker = false;
    }
    return shadowWorker != nullptr;
}

// An empty list of casters counts as drawable.
bool COPGLRender::WorkerDrawsCasters(const ShadowJob& job)
{
    // The worker draws faces of triangles only, from their positions.
    for (const COPGLFace* face : job.casters)
        if (!face->IsTriangleFace())
            return false;
    return true;
}

// Reads the GL projection and model-view matrices, so it must run after they are loaded for this
// frame. shadowAhead becomes true only once Start has been called; any earlier return leaves
// DrawFloorShadow to draw the shadow on this thread.
void COPGLRender::StartShadowPicture()
{
    shadowAhead = false;
    // Worth it only beside the reflection, which the view draws meanwhile.
    if (!useShadowWorker || floorOn == 0)
        return;
    ShadowJob job;
    try {
        if (!MakeShadowJob(job))
            return;
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!WorkerDrawsCasters(job))
        return;
    if (!HoldShadowWorker())
        return;
    float projection[16], modelView[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    shadowWorker->Start(job, projection, modelView);
    shadowAhead = true;
}

// Does nothing while a picture is in flight. Otherwise it hands the worker a 16 by 16 job built
// from the current casters.
void COPGLRender::PrepareShadowWorker()
{
    if (!useShadowWorker || shadowAhead)
        return;
    ShadowJob job;
    try {
        CollectCasters(job);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (job.casters.empty() || !WorkerDrawsCasters(job) || !HoldShadowWorker())
        return;
    // A small picture: what counts is what it builds on the way.
    job.width = job.height = 16;
    shadowWorker->Prepare(job);
}

// Takes and discards any pending picture, then waits for all other worker work, such as a Prepare.
void COPGLRender::FinishShadowWork()
{
    FinishShadowPicture();
    if (shadowWorker)
        shadowWorker->WaitIdle();
}

// Waits for all worker work before switching. Disabling destroys the worker; enabling leaves it to
// be created by HoldShadowWorker when next needed.
void COPGLRender::SetShadowWorker(bool enabled)
{
    if (enabled == useShadowWorker)
        return;
    FinishShadowWork();
    useShadowWorker = enabled;
    if (!enabled)
        shadowWorker.reset();
}

// Clears shadowAhead before waiting, so a second call returns false without touching the worker.
// With no picture given, the result goes into a local and is dropped.
bool COPGLRender::FinishShadowPicture(ReducedPicture* picture)
{
    if (!shadowAhead)
        return false;
    shadowAhead = false;
    ReducedPicture unused;
    return shadowWorker->Wait(picture != nullptr ? *picture : unused);
}

// Returns false when there is no shadow pass or it failed, and RenderFrame then draws the gradient
// instead. If the worker's picture fails, the shadow is drawn again here.
bool COPGLRender::DrawFloorShadow()
{
    ReducedPicture picture;
    // The picture the worker drew meanwhile, if it could; else it is drawn here.
    shadowFromWorker = FinishShadowPicture(&picture);
    if (shadowFromWorker)
        return LayShadowPicture(picture);
    ShadowJob job;
    try {
        if (!MakeShadowJob(job))
            return false;
    } catch (const std::bad_alloc&) {
        NoteShortage(kShadowPass);
        return false;
    }
    // The drawer receives a const face, but Draw is called on a non-const one.
    const ShadowFaceDrawer draw = [this](const COPGLFace& face) {
        const_cast<COPGLFace&>(face).Draw(drawState, 1, 1);
    };
    if (!RenderShadowPicture(job, draw, picture)) {
        NoteShortage(kShadowPass);
        return false;
    }
    return LayShadowPicture(picture);
}

// Clears to the top background colour and lays the picture as a mipmapped texture over a quad in
// pixel space that covers the viewport. It then turns lighting and depth testing back on and
// clears depth, so the model drawn next is not hidden. It returns true even when building the
// mipmaps fails; that failure is only noted.
bool COPGLRender::LayShadowPicture(const ReducedPicture& picture)
{
    const int w = windowInfo.viewportWidth;
    const int h = windowInfo.viewportHeight;
    glClearColor(backgroundTop[0], backgroundTop[1], backgroundTop[2], 1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, w, h);
    PushPixelSpace(w, h);
    glClear(GL_COLOR_BUFFER_BIT);

    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    // Decal mode lets the texture's colour replace the white quad's colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (gluBuild2DMipmaps(GL_TEXTURE_2D, 4, picture.width, picture.height, GL_RGBA,
                          GL_UNSIGNED_BYTE, picture.pixels.data()) != 0)
        NoteShortage(kShadowPass);
    // The texture no longer holds a material image.
    drawState.currentTexture = 0;

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3i(0, -2, 0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3i(w, -2, 0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3i(w, h + 1, 0);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3i(0, h + 1, 0);
    glEnd();
    glDisable(GL_TEXTURE_2D);

    PopPixelSpace();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    return true;
}
