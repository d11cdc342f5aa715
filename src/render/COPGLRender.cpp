/*
 * Implements the renderer's context lifecycle and the replacing of its scene. CreateContext sets
 * the window's pixel format on a drawable it releases at once, then creates the single context and
 * gives it its starting state on a second drawable. After that, each use is bracketed by
 * MakeCurrent(true) and MakeCurrent(false), and hDC is held only between the two. SetCoarseModel
 * and CopySceneFrom empty and refill face lists, so both wait for the shadow worker first; the
 * destructor destroys the worker before anything else.
 */
#include "render/COPGLRender.h"

#include "render/ShadowPictureWorker.h"
#include "scene/COPGLLine.h"

#include <algorithm>
#include <iterator>

#include <GL/gl.h>

IMPLEMENT_SERIAL(COPGLRender, CObject, VERSIONABLE_SCHEMA | 1)

COPGLRender::COPGLRender() = default;

COPGLRender::~COPGLRender()
{
    // The worker may still read the faces.
    shadowWorker.reset();
    // The context is unbound before it is destroyed, and hDC is released only when a frame left it
    // held.
    GLMakeCurrent(nullptr, nullptr);
    hGLRC.reset();
    if (hDC != nullptr && hWnd != nullptr)
        hWnd->ReleaseDrawable(hDC);
    faceList.RemoveAll();
    lineList.RemoveAll();
    coarseFaceList.RemoveAll();
    viewInfo.Reset();
    windowInfo.Reset();
    hWnd = nullptr;
    hDC = nullptr;
}

void COPGLRender::SetCoarseModel(std::shared_ptr<const zuMesh> mesh)
{
    FinishShadowWork();
    coarseFaceList.RemoveAll();
    const COPGLFace* model = nullptr;
    // Only the first face found gives the coarse face its colour and material; null entries and
    // lines are skipped.
    for (const std::unique_ptr<COPGLElement>& element : faceList.elements) {
        if (element != nullptr && element->GetElementType() == OPGL_TYPE_FACE) {
            model = static_cast<const COPGLFace*>(element.get());
            break;
        }
    }
    // The coarse list is already empty here, so a null mesh or a scene without faces leaves
    // DrawnFaces falling back to faceList.
    if (!mesh || model == nullptr)
        return;
    auto face = std::make_unique<COPGLFace>();
    face->color = model->color;
    face->materialCode = model->materialCode;
    face->mesh = std::move(mesh);
    coarseFaceList.AddFace(std::move(face));
}

std::unique_ptr<COPGLRender> COPGLRender::CloneScene() const
{
    auto clone = std::make_unique<COPGLRender>();
    clone->CopySceneFrom(*this);
    return clone;
}

void COPGLRender::CopySceneFrom(const COPGLRender& other)
{
    FinishShadowWork();
    faceList.RemoveAll();
    lineList.RemoveAll();
    coarseFaceList.RemoveAll();
    // Faces are added with AddFaces, sharing their meshes as CloneScene promises. Lines are copied
    // by value, and elements of any other type are not copied.
    const auto copyList = [](const COPGLElementList& from, COPGLElementList& to) {
        for (const std::unique_ptr<COPGLElement>& held : from.elements) {
            const COPGLElement* element = held.get();
            if (element == nullptr)
                continue;
            if (element->GetElementType() == OPGL_TYPE_FACE)
                to.AddFaces(1, static_cast<const COPGLFace*>(element));
            else if (const auto* line = dynamic_cast<const COPGLLine*>(element))
                to.AddElement(std::make_unique<COPGLLine>(*line));
        }
    };
    copyList(other.faceList, faceList);
    copyList(other.lineList, lineList);
    copyList(other.coarseFaceList, coarseFaceList);
    drawCoarse = other.drawCoarse;
    edgeOverlay = other.edgeOverlay;
    viewInfo = other.viewInfo;
    windowInfo = other.windowInfo;
    floorAxis = other.floorAxis;
    floorOn = other.floorOn;
    std::copy(std::begin(other.lightPosition), std::end(other.lightPosition), lightPosition);
    std::copy(std::begin(other.backgroundTop), std::end(other.backgroundTop), backgroundTop);
    std::copy(std::begin(other.backgroundBottom), std::end(other.backgroundBottom),
              backgroundBottom);
    // Only batching and images are taken from drawState; the rest, such as currentTexture, which
    // CreateContext resets for a new context, stays as it was.
    drawState.batched = other.drawState.batched;
    drawState.images = other.drawState.images;
}

bool COPGLRender::CreateContext(GLWindowPort* window)
{
    if (window == nullptr)
        return false;
    GLDrawable* probe = window->GetDrawable();
    if (probe == nullptr)
        return false;
    const bool formatSet = probe->SetPixelFormat(kWindowPixelFormat);
    window->ReleaseDrawable(probe);
    if (!formatSet)
        return false;

    hWnd = window;
    hDC = window->GetDrawable();
    bool created = false;
    // An existing context is kept, so nothing is created and false is returned, while hWnd already
    // points at the given window.
    if (hDC != nullptr && !hGLRC) {
        std::unique_ptr<GLContext> context = hDC->CreateContext();
        if (context) {
            hGLRC = std::move(context);
            // A new context has no texture bound, so the cached binding is reset.
            drawState.currentTexture = 0;
            if (GLMakeCurrent(hDC, hGLRC.get())) {
                glGetString(GL_VERSION);
                InitGLState(true);
                GLMakeCurrent(nullptr, nullptr);
            }
            // The context counts as created even when it could not be made current for
            // InitGLState.
            created = true;
        }
    }
    if (hDC != nullptr)
        window->ReleaseDrawable(hDC);
    // The drawable is held only during a frame, so it is given back and cleared whatever happened
    // above.
    hDC = nullptr;
    return created;
}

void COPGLRender::InitGLState(bool doubleBuffered)
{
    glDepthRange(0.0, 1.0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (doubleBuffered)
        glDrawBuffer(GL_BACK);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Rows of any width unpack without padding, matching the unpadded rows of COPGLImageData.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(1.0f, 1.0f);
    glClearDepth(1.0);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const float specular[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 60);
}

int COPGLRender::MakeCurrent(bool acquire)
{
    if (acquire) {
        // A set hDC means the drawable is already held, so a second acquire returns 0 instead of
        // nesting.
        if (hWnd == nullptr || !hGLRC || hDC != nullptr)
            return 0;
        hDC = hWnd->GetDrawable();
        if (hDC == nullptr)
            return 0;
        if (GLMakeCurrent(hDC, hGLRC.get()))
            return 1;
        // Holding on to the drawable after a failed bind would lock every
        // later frame and offscreen render out for good.
        hWnd->ReleaseDrawable(hDC);
        hDC = nullptr;
        return 0;
    }
    // A release without a held drawable returns 0 and unbinds nothing.
    if (hDC == nullptr)
        return 0;
    GLMakeCurrent(nullptr, nullptr);
    if (hWnd != nullptr)
        hWnd->ReleaseDrawable(hDC);
    hDC = nullptr;
    return 1;
}
